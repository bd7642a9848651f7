#pragma once
// Shared set-up of the web page screen tests: a fresh data folder and the stand-in server, the
// manual clock, fake page views, a fake sign-in screen and a recorder for outside addresses.

#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/ImageDownloader.h"
#include "shell/WebPageHooks.h"
#include "support/LargePictures.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QJsonDocument>
#include <QJsonObject>

// The sign-in state as the sign-in screen leaves it.
inline void writeSignIn(const QString &uid, const QString &name, const QString &token)
{
    Preferences &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("UID"), uid);
    prefs.setString(QStringLiteral("UserName"), name);
    prefs.setString(QStringLiteral("token"), token);
}

// Stands in for the sign-in screen: "signs in" by writing the sign-in keys, then closes itself.
class FakeSignIn : public ViewController
{
public:
    void signIn(const QString &uid, const QString &name, const QString &token)
    {
        writeSignIn(uid, name, token);
        dismissViewController(false);
    }
    void cancel() { dismissViewController(false); }
};

class WebPageTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        Scheduler::setCurrent(&clock);
        Animator::clearLog();
        ImageDownloader::instance().reset();
        ShareSheet::clearSentRequests();
        WebView::setFactory([this](QWidget *parent) {
            auto *view = new FakeWebView(parent);
            views << view;
            return view;
        });
        WebPageHooks::setSignInScreenFactory([this]() -> ViewController * {
            signIns << new FakeSignIn;
            return signIns.last();
        });
        WebPageHooks::setMainScreenBuilder([this] { ++mainScreenBuilds; });
        WebPageHooks::setBackGEnterReader([this] { return backGEnter; });
        UrlOpener::setHandler([this](const QUrl &url) { opened << url; });
    }
    void TearDown() override
    {
        Animator::finishAll();
        AppWindow::destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        WebView::setFactory({});
        WebPageHooks::setSignInScreenFactory({});
        WebPageHooks::setMainScreenBuilder({});
        WebPageHooks::setBackGEnterReader({});
        UrlOpener::setHandler({});
        SocialApps::setInstalledCheck({});
        Scheduler::setCurrent(nullptr);
        ServerTest::TearDown();
    }

    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A page of the stand-in server, whose host the app trusts as the group's.
    QUrl groupPage(const QString &path = QStringLiteral("/partner/vote.html")) const
    {
        return QUrl(m_server->baseUrl() + path);
    }
    // A picture far larger than any use of it, served at `path` of the stand-in server; its address.
    static constexpr QSize LargePictureSize{2400, 1600};
    QString serveLargePicture(const QString &path)
    {
        static const QByteArray bytes = LargePictures::encoded(LargePictures::squares(LargePictureSize), "JPEG");
        server().onPath(path, [](const RecordedRequest &) { return LargePictures::pictureReply(bytes, "image/jpeg"); });
        return m_server->baseUrl() + path;
    }
    static QJsonObject parsed(const QJsonValue &reply)
    {
        return QJsonDocument::fromJson(reply.toString().toUtf8()).object();
    }
    // The handlers of the page that the app called, in order.
    static QStringList pageCalls(const FakeWebView *view, const QString &handler)
    {
        QStringList data;
        for (const QJsonObject &m : view->messagesToPage())
            if (m.value(QStringLiteral("handler")).toString() == handler)
                data << m.value(QStringLiteral("data")).toString();
        return data;
    }

    ManualScheduler clock;
    QList<QPointer<FakeWebView>> views;
    QList<FakeSignIn *> signIns;
    QList<QUrl> opened;
    int mainScreenBuilds = 0;
    QString backGEnter;
};
