// The bridge in the real page engine, against a partner page from the stand-in server.
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/ActivityIndicator.h"
#include "support/PageScripts.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct BridgeRecorder : WebViewDelegate
{
    QList<QUrl> asked;
    QStringList events;
    int finished = 0;
    QString refusePath; // requests whose path holds this are refused
    bool shouldStartLoad(WebView &, const QUrl &url, Navigation) override
    {
        asked.append(url);
        return refusePath.isEmpty() || !url.path().contains(refusePath);
    }
    void didStartLoad(WebView &) override { events << QStringLiteral("start"); }
    void didFinishLoad(WebView &) override
    {
        ++finished;
        events << QStringLiteral("finish");
    }
    void didFailLoad(WebView &, const QString &) override { events << QStringLiteral("fail"); }
};

// Stands in for the desktop's handler of a scheme, to see whether a page got to open it.
class DesktopHandler : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class EngineBridgeTest : public ServerTest
{
};

TEST_F(EngineBridgeTest, PartnerPageReceivesTheUserJsonAndRunsItsHooks)
{
    QWidget container;
    container.resize(375, 667);
    auto *view = new EngineWebView(&container);
    view->setGeometry(0, 20, 375, 603);
    container.show();
    BridgeRecorder screen;
    BridgeCore bridge(*view, &screen);

    // Quotes in a name must reach the page intact.
    const QString userJson = QStringLiteral(
        R"({"uid":"1024","username":"林\"小\"舟","token":"tk","code":"","deviceid":"D5","status":"1"})");
    int voteCalls = 0;
    bridge.registerHandler(QStringLiteral("getUserInfoForVote"), [&](const QJsonValue &, const BridgeCore::Reply &reply) {
        ++voteCalls;
        reply(userJson);
    });
    QStringList shared;
    bridge.registerHandler(QStringLiteral("shareHandler"), [&](const QJsonValue &data, const BridgeCore::Reply &reply) {
        shared << data.toString();
        reply(QJsonValue(QJsonValue::Undefined));
    });
    QObject receiver;
    QStringList urls;
    NotificationCenter::instance().addObserver(
        QString::fromLatin1(BridgeCore::kCurrentUrlNotification), &receiver,
        [&](const Notification &n) { urls << n.userInfo.value(QStringLiteral("url")).toString(); }, view);

    // A registered default agent is what pages are asked with.
    const QString agent = QStringLiteral("qel-3.1-Mozilla/5.0 (iPhone; CPU iPhone OS 9.3 like Mac OS X)");
    Preferences::instance().registerDefaults({{QStringLiteral("UserAgent"), agent}});

    const QUrl page(server().baseUrl() + QStringLiteral("/partner/vote.html"));
    view->load(page);
    ASSERT_TRUE(waitForScript(*view, QStringLiteral("page.voteInfo"), userJson));
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("page.onLoadCount")).toInt(), 1);
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("document.getElementById('reader').textContent")).toString(),
              QStringLiteral("林\"小\"舟"));
    EXPECT_EQ(voteCalls, 1);
    ASSERT_TRUE(waitForScript(*view, QStringLiteral("document.getElementById('status').textContent.indexOf('shareHandler') >= 0"), true));
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(shared.first().contains(QStringLiteral("share_des")));
    EXPECT_EQ(urls, QStringList{page.toString()});
    EXPECT_TRUE(screen.asked.contains(page));
    const auto requests = server().requestsTo(QStringLiteral("/partner/vote.html"));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().headers.value(QStringLiteral("user-agent")), agent);

    waitForPagesDrawn(&container);
    EXPECT_TRUE(container.grab().toImage().save(testOutputPath(QStringLiteral("partner-page.png"))));

    // The app calls a handler of the page.
    bridge.callHandler(QStringLiteral("LoginBack"), QStringLiteral(R"({"uid":"","status":"0"})"));
    EXPECT_TRUE(waitForScript(*view, QStringLiteral("page.loginBack"), QStringLiteral(R"({"uid":"","status":"0"})")));

    // Following the page's link: the old page hears onUnLoad first, the new one gets the bridge.
    const int finishedBefore = screen.finished;
    evaluateNow(*view, QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(waitForEngine([&] { return screen.finished > finishedBefore && bridge.pageReady(); }));
    EXPECT_EQ(view->currentUrl().path(), QStringLiteral("/partner/result.html"));
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("sessionStorage.getItem('unloads')")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(waitForScript(*view, QStringLiteral("typeof QiyuBridge"), QStringLiteral("object")));
    EXPECT_EQ(urls.size(), 2);
}

TEST_F(EngineBridgeTest, RequestsThatMustNotLoadAreConsumedWithoutLoadEvents)
{
    QWidget container;
    container.resize(375, 667);
    auto *view = new EngineWebView(&container);
    view->resize(375, 603);
    BridgeRecorder screen;
    BridgeCore bridge(*view, &screen);
    QStringList got;
    bridge.registerHandler(QStringLiteral("downApp"), [&](const QJsonValue &data, const BridgeCore::Reply &) {
        got << data.toString();
    });
    DesktopHandler desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("weixin"), &desktop, "open");
    view->load(QUrl(server().baseUrl() + QStringLiteral("/partner/vote.html")));
    ASSERT_TRUE(waitForEngine([&] { return bridge.pageReady(); }));
    screen.events.clear();
    screen.asked.clear();

    // A page without the web channel keeps its messages in its outbox and pings the private
    // scheme from a frame; stand in such an outbox for the page's own.
    evaluateNow(*view, QStringLiteral(
        "QiyuBridge._fetchQueue = function () {"
        "  window.fetched = (window.fetched || 0) + 1;"
        "  return JSON.stringify([JSON.stringify({handler: 'downApp', data: 'http://127.0.0.1/app',"
        "                                      session: QiyuBridge._session})]);"
        "};"
        "(function () { var f = document.createElement('iframe'); f.style.display = 'none';"
        "  document.body.appendChild(f); f.src = 'qiyubridge://queue'; })();"));
    ASSERT_TRUE(waitForEngine([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("http://127.0.0.1/app")});
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("window.fetched")).toInt(), 1);
    EXPECT_TRUE(screen.asked.isEmpty()) << "the screen never sees the bridge's own requests";

    // Another program's scheme and a link the screen refuses: nothing loads, nothing opens, and
    // for the screen and the bridge no load took place.
    screen.refusePath = QStringLiteral("result");
    evaluateNow(*view, QStringLiteral("location.href = 'weixin://dl/chat'"));
    ASSERT_TRUE(waitForEngine([&] { return screen.asked.size() == 1; }));
    evaluateNow(*view, QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(waitForEngine([&] { return screen.asked.size() == 2; }));
    letEngineRun(500);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(screen.events.isEmpty()) << screen.events.join(u',').toStdString();
    EXPECT_EQ(view->currentUrl().path(), QStringLiteral("/partner/vote.html"));
    EXPECT_TRUE(bridge.pageReady());
    EXPECT_EQ(bridge.loadsInProgress(), 0);
    EXPECT_FALSE(bridge.spinner()->isAnimating());
    QDesktopServices::unsetUrlHandler(QStringLiteral("weixin"));
}

// The engine answers a script still running with an empty result while its page is deleted; a
// screen that goes with its view must not hear of it (it ran a share sheet over a view being
// deleted and corrupted the heap). A script that finishes is answered as before.
TEST_F(EngineBridgeTest, AScriptStillRunningWhenTheViewGoesIsNotAnswered)
{
    QWidget container;
    auto *view = new EngineWebView(&container);
    view->loadHtml(QStringLiteral("<p>page</p>"));
    EXPECT_EQ(evaluateNow(*view, QStringLiteral("6 * 7")).toInt(), 42);

    bool answered = false;
    view->evaluate(QStringLiteral("document.title"), [&answered](const QVariant &) { answered = true; });
    delete view;
    EXPECT_FALSE(answered);
}

} // namespace

#include "EngineBridgeTest.moc"
