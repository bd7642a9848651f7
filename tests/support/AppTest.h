#pragma once
// A fixture for tests of the whole shell (header only: used by the test folders that link it):
// the manual clock, a fresh data folder, the recording services, fake web views and an app
// delegate, as the process entry makes them.

#include "net/NetAlert.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PushService.h"
#include "platform/core/SocialShare.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ADViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "shell/MainTabViewController.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QElapsedTimer>
#include <QImage>

#include <memory>

// The lists of `window` that show their pull-to-refresh words at rest: not loading and no finger
// pulling them, named by the widgets that hold them.
inline QStringList pullWordsInSight(QWidget *window)
{
    QStringList found;
    for (RefreshHeader *header : window->findChildren<RefreshHeader *>()) {
        auto *list = qobject_cast<ScrollView *>(header->parentWidget());
        if (!list || !header->isVisibleTo(window) || header->isRefreshing() || list->isDragging())
            continue;
        QRect seen(header->mapTo(window, QPoint(0, 0)), header->size());
        for (QWidget *p = header->parentWidget(); p && p != window; p = p->parentWidget())
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (seen.height() <= 0 || seen.width() <= 0)
            continue;
        QStringList holders;
        for (QWidget *p = list; p && p != window; p = p->parentWidget())
            if (QLatin1String(p->metaObject()->className()) != QLatin1String("QWidget"))
                holders << QString::fromLatin1(p->metaObject()->className());
        found << QStringLiteral("%1 points of \"%2\" in %3").arg(seen.height()).arg(header->text(), holders.join(u'<'));
    }
    return found;
}

class AppTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = std::make_unique<FreshDataFolder>();
        WebView::setFactory([](QWidget *parent) { return new FakeWebView(parent); });
        Analytics::setCurrent(&analytics);
        PushService::setCurrent(&push);
        SocialShare::setCurrent(&share);
        // The launch advert and the left menu ask the server at once; here nobody answers.
        AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), QStringLiteral("http://127.0.0.1:9"));
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        Dispatch::drain(); // requests still under way finish before the data folder goes
        UiTest::TearDown();
        delegate.reset();
        flushDeletes();
        NetAlert::setPresenter({});
        WebView::setFactory({});
        Analytics::setCurrent(nullptr);
        PushService::setCurrent(nullptr);
        SocialShare::setCurrent(nullptr);
        if (server)
            server->stop();
        server.reset();
        AppConfig::instance().reset();
        data.reset();
    }

    // The stand-in server, for the screens that ask it.
    void startServer()
    {
        server = std::make_unique<StandInServer>();
        ASSERT_GT(server->start(0), 0);
        AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), server->baseUrl());
    }

    void launch(const QVariantMap &options = {}) { delegate->didFinishLaunchingWithOptions(options); }
    // Launch, the 3.1 s launch screen and its 2.0 s fade.
    void launchToMainScreen(const QVariantMap &options = {})
    {
        launch(options);
        clock.advance(ADViewController::NoAdvertMs + ADViewController::FadeMs);
    }
    RvNavigationController *rootNav() const
    {
        return qobject_cast<RvNavigationController *>(delegate->getWindow()->rootViewController());
    }
    QHSliderViewController *slider() const { return QHSliderViewController::sharedSliderController(); }
    MainTabViewController *tabs() const { return qobject_cast<MainTabViewController *>(slider()->MainVC()); }
    FakeWebView *sharedWeb() const { return qobject_cast<FakeWebView *>(delegate->getWebView()); }
    // Server replies and pictures come in real time (up to 5 s for the pictures); the app's own
    // timers stay on the manual clock.
    void settleWithPictures()
    {
        QElapsedTimer waited;
        waited.start();
        do {
            Dispatch::drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (ImageDownloader::instance().downloadsInFlight() > 0 && waited.elapsed() < 5000);
        Dispatch::drain();
    }
    // Replies and pictures in, then a second of the app's time for slides, folding headers and
    // delayed steps, and what that second started.
    void settleScreens()
    {
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
    }
    // A registered screen with these properties pushed on the root stack, as the developer
    // entry pushes one; settled.
    template <class T>
    T *pushRegistered(const QString &className, const QVariantMap &properties = {})
    {
        ViewController *screen = ClassRegistry::create(className);
        if (!screen)
            return nullptr;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            screen->setProperty(it.key().toLatin1().constData(), it.value());
        rootNav()->pushViewController(screen, false);
        settleScreens();
        return qobject_cast<T *>(screen);
    }
    // The window as the reader sees it, saved to the test output folder. A list whose loading
    // has ended slides its pull words away: the shot waits for that (up to a second of the
    // clock), and fails when they are still in sight with no finger pulling.
    QImage shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        QWidget *window = delegate->getWindow();
        for (int waited = 0; waited < 1000 && !pullWordsInSight(window).isEmpty(); waited += 50) {
            clock.advance(50);
            Dispatch::drain();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(pullWordsInSight(window), QStringList()) << name.toStdString();
        const QImage image = window->grab().toImage();
        image.save(testOutputPath(name));
        return image;
    }

    std::unique_ptr<FreshDataFolder> data;
    Analytics analytics;
    PushService push;
    SocialShare share;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<StandInServer> server;
};
