#pragma once
// A fixture for screen tests against a stand-in server of their own (header only: used by the
// test folders that link the UI layers): a fresh data folder, the server the app's addresses
// point at, and a shown window whose root is a navigation controller over an empty screen.

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QElapsedTimer>

#include <memory>

class StandInScreenTest : public UiTest
{
protected:
    // A fresh data folder and the server, the app's addresses pointed at it.
    void startStandIn()
    {
        data = std::make_unique<FreshDataFolder>();
        server = std::make_unique<StandInServer>();
        ASSERT_GT(server->start(0), 0);
        pointAppAt(*server);
    }
    // The server stopped, the app's addresses back to the defaults and the data folder gone.
    void stopStandIn()
    {
        server->stop();
        resetAppServers();
        data.reset();
    }
    // The window shown with `nav` as its root.
    void showNavigation()
    {
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        shownWindow();
    }
    // As showNavigation, in a new window sized for the small phone the layouts are drawn for.
    void showSmallPhoneNavigation()
    {
        Screen::setSize(Screen::Small);
        AppWindow::destroy();
        showNavigation();
    }
    // The window put back to the default phone after UiTest::TearDown.
    static void closeSmallPhone()
    {
        Screen::setSize(Screen::Default);
        AppWindow::destroy();
    }
    // Server replies and pictures arrive in real time (pictures up to 5 s); the app's own timers
    // stay on the manual clock.
    static void waitForRepliesAndPictures()
    {
        QElapsedTimer waited;
        waited.start();
        do {
            Dispatch::drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (ImageDownloader::instance().downloadsInFlight() > 0 && waited.elapsed() < 5000);
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    QString picture(const char *name) const { return server->baseUrl() + QStringLiteral("/img/") + QLatin1String(name); }

    std::unique_ptr<FreshDataFolder> data;
    std::unique_ptr<StandInServer> server;
    NavigationController *nav = nullptr;
};
