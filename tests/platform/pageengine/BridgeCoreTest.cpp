#include "platform/core/AppConfig.h"
#include "platform/core/NotificationCenter.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/ActivityIndicator.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The exact hook scripts the bridge must run. Tests find them in view->scripts() by string
// equality, so any change in spacing or the trailing semicolon breaks every count that uses them.
const QString kOnLoad = QStringLiteral("vmobile.onLoad();");
const QString kOnUnLoad = QStringLiteral("vmobile.onUnLoad();");

// The screen behind the bridge: records what the bridge passed on and may refuse requests.
struct ScreenDelegate : WebViewDelegate
{
    // Names of the delegate calls in the order the bridge forwarded them, compared with a full
    // expected sequence in the load test.
    QStringList events;
    QList<QUrl> asked;
    // Number of scripts the view had run when the screen was last asked; -1 means it was never
    // asked. It shows whether onUnLoad ran before the screen decided.
    int scriptsWhenAsked = -1;
    FakeWebView *view = nullptr;
    // Returned from shouldStartLoad; false lets tests check that a refusal reaches the view as a
    // refused navigation.
    bool allow = true;

    bool shouldStartLoad(WebView &, const QUrl &url, Navigation) override
    {
        asked.append(url);
        // Dereferences view, so SetUp must assign it before any navigation reaches the bridge.
        scriptsWhenAsked = int(view->scripts().size());
        events << QStringLiteral("should");
        return allow;
    }
    void didStartLoad(WebView &) override { events << QStringLiteral("start"); }
    void didFinishLoad(WebView &) override { events << QStringLiteral("finish"); }
    void didFailLoad(WebView &, const QString &) override { events << QStringLiteral("fail"); }
};

class BridgeCoreTest : public ::testing::Test
{
protected:
    // Order matters: the view exists and is set on the screen before BridgeCore attaches to it,
    // and the trust setting is in place before any page loads. The view sits 20 points down inside
    // the container, and spinner checks measure against the container's centre, not the view's.
    void SetUp() override
    {
        // The pages these tests play are the group's own.
        AppConfig::instance().setValue(QStringLiteral("TRUSTED_PAGES"), QStringLiteral("http://127.0.0.1"));
        container.resize(375, 667);
        view = new FakeWebView(&container);
        view->setGeometry(0, 20, 375, 603);
        screen.view = view;
        bridge = std::make_unique<BridgeCore>(*view, &screen);
    }

    // Clears the trust setting so no test inherits another test's allow-list.
    void TearDown() override { AppConfig::instance().reset(); }

    // Members are destroyed in reverse order: the bridge goes first, while the screen and the
    // container (which deletes the view as its child) are still alive.
    QWidget container;
    FakeWebView *view = nullptr;
    ScreenDelegate screen;
    std::unique_ptr<BridgeCore> bridge;
};

// One row of the dispatch table, sent as a single page message to the same ready page.
struct HandlerCase
{
    const char *label;
    QString handler;                 // "" sends a message that names no handler
    QJsonValue data;
    // Whether the page asks for an answer by sending a callback id.
    bool wantsReply;
    bool hasReply;                   // a message goes back to the page
    QJsonValue expected;             // its data; Undefined for a reply without data
    QString ran;                     // which app handler ran ("" none)
};

// Three handlers cover the ways an app handler can answer: echoing the data back, never replying,
// and replying with no data.
TEST_F(BridgeCoreTest, HandlerTableAnswersEachKindOfMessage)
{
    QStringList ran;
    QJsonValue lastData;
    bridge->registerHandler(QStringLiteral("echo"), [&](const QJsonValue &data, const BridgeCore::Reply &reply) {
        ran << QStringLiteral("echo");
        lastData = data;
        reply(data);
    });
    bridge->registerHandler(QStringLiteral("silent"), [&](const QJsonValue &, const BridgeCore::Reply &) {
        ran << QStringLiteral("silent");
    });
    bridge->registerHandler(QStringLiteral("empty"), [&](const QJsonValue &, const BridgeCore::Reply &reply) {
        ran << QStringLiteral("empty");
        reply(QJsonValue(QJsonValue::Undefined));
    });
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/page.html")));
    ASSERT_TRUE(bridge->pageReady());

    // The quotes inside the value check that data survives the round trip without extra escaping.
    const QJsonObject object{{QStringLiteral("share_url"), QStringLiteral("http://a/\"x\"")}};
    // Only rows naming a registered handler run app code. The unknown name is answered with an
    // empty object and the nameless message with the acknowledgement. A call without a callback
    // id, or to a handler that never replies, posts nothing.
    const HandlerCase cases[] = {
        {"registered handler gets data, reply goes back", QStringLiteral("echo"), object, true, true, object, QStringLiteral("echo")},
        {"text data passes unchanged", QStringLiteral("echo"), QStringLiteral("{\"a\":1}"), true, true, QStringLiteral("{\"a\":1}"), QStringLiteral("echo")},
        {"no callback id: handler runs, nothing sent", QStringLiteral("echo"), 5, false, false, {}, QStringLiteral("echo")},
        {"handler that never replies", QStringLiteral("silent"), {}, true, false, {}, QStringLiteral("silent")},
        {"reply without data", QStringLiteral("empty"), {}, true, true, QJsonValue(QJsonValue::Undefined), QStringLiteral("empty")},
        {"unknown handler gets an empty object", QStringLiteral("nosuch"), 1, true, true, QJsonObject(), QString()},
        {"no handler name gets the acknowledgement", QString(), QStringLiteral("hi"), true, true, BridgeCore::acknowledgement(), QString()},
    };
    for (const HandlerCase &c : cases) {
        SCOPED_TRACE(c.label);
        ran.clear();
        // Counting messages before and after each row isolates that row's reply from the replies
        // of earlier rows.
        const qsizetype before = view->messagesToPage().size();
        const QString id = view->callAppHandler(c.handler, c.data, c.wantsReply);
        EXPECT_EQ(ran, c.ran.isEmpty() ? QStringList() : QStringList{c.ran});
        EXPECT_EQ(view->messagesToPage().size() - before, c.hasReply ? 1 : 0);
        if (c.hasReply) {
            ASSERT_TRUE(view->hasReplyTo(id));
            EXPECT_EQ(view->replyTo(id), c.expected);
        }
    }
    // The value 5 comes from the row without a callback id. It shows the handler still received
    // its data even though its reply went nowhere.
    EXPECT_EQ(lastData, QJsonValue(5));
}

// Only the app's own documents and the pages on the allow-list are answered: any other page's
// call, to a handler or none, is dropped unanswered, wherever the view started.
TEST_F(BridgeCoreTest, PagesOffTheAllowListAreNotAnswered)
{
    int calls = 0;
    bridge->registerHandler(QStringLiteral("openurl"), [&](const QJsonValue &, const BridgeCore::Reply &reply) {
        ++calls;
        reply(QStringLiteral("done"));
    });
    // ownDocument loads inline HTML under that URL instead of navigating to it.
    struct Case { const char *page; bool ownDocument; bool answered; };
    const Case cases[] = {
        {"http://127.0.0.1/a.html", false, true},
        {"qrc:/pages/", true, true},
        {"http://evil.example/a.html", false, false},
        {"https://127.0.0.1/a.html", false, false},   // another scheme
        {"http://127.0.0.1:8081/a.html", false, false}, // another port
        {"about:blank", false, false},
        {"http://127.0.0.1/b.html", false, true},
    };
    // Each case runs a full start and finish with its own URL, so the bridge injects into that
    // page before the calls are made.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const QUrl page(QString::fromLatin1(c.page));
        if (c.ownDocument)
            view->loadHtml(QStringLiteral("<p>x</p>"), page);
        else
            view->requestNavigation(page);
        view->startLoad();
        view->finishLoad(page);
        ASSERT_TRUE(bridge->pageReady());
        calls = 0;
        const QString named = view->callAppHandler(QStringLiteral("openurl"), QStringLiteral("t@http://x/"));
        const QString unnamed = view->callAppHandler(QString(), QStringLiteral("hi"));
        const QString unknown = view->callAppHandler(QStringLiteral("nosuch"), 1);
        // The named, nameless and unknown calls are answered or dropped together. For a dropped
        // page the handler must not even run.
        EXPECT_EQ(calls, c.answered ? 1 : 0);
        EXPECT_EQ(view->hasReplyTo(named), c.answered);
        EXPECT_EQ(view->hasReplyTo(unnamed), c.answered);
        EXPECT_EQ(view->hasReplyTo(unknown), c.answered);
    }
}

TEST_F(BridgeCoreTest, MalformedMessagesAreIgnored)
{
    int calls = 0;
    bridge->registerHandler(QStringLiteral("h"), [&](const QJsonValue &, const BridgeCore::Reply &) { ++calls; });
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/")));
    // Clearing the scripts means any reply or delivery caused by the two messages would show up
    // below.
    view->clearScripts();
    // The first message answers a response id the app never issued. The second names its handler
    // with a number.
    for (const QJsonObject &m : {QJsonObject{{QStringLiteral("responseId"), QStringLiteral("never-asked")}},
                                 QJsonObject{{QStringLiteral("handler"), 7}, {QStringLiteral("data"), 1}}}) {
        view->sendToApp(m);
    }
    // A number for the handler name reads as no name: the default acknowledgement, no handler.
    EXPECT_EQ(calls, 0);
    // An empty script list means nothing at all went back to the page for either message.
    EXPECT_TRUE(view->scripts().isEmpty());
}

TEST_F(BridgeCoreTest, AppCallsWaitForTheBridgeScriptAndRepliesComeBackOnce)
{
    QList<QJsonValue> answers;
    // Called before any page exists, so the call must wait in a queue until a page holds the
    // bridge.
    bridge->callHandler(QStringLiteral("LoginBack"), QStringLiteral("{\"status\":\"0\"}"),
                        [&](const QJsonValue &v) { answers << v; });
    view->load(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    view->startLoad();
    EXPECT_TRUE(view->messagesToPage().isEmpty()) << "nothing reaches a page without the bridge";

    // Finishing triggers injection. The checks below require the order page script, then onLoad,
    // then delivery of the queued call, exactly once.
    view->finishLoad();
    const QStringList &scripts = view->scripts();
    const qsizetype inject = scripts.indexOf(BridgeCore::pageScript());
    const qsizetype onLoad = scripts.indexOf(kOnLoad);
    ASSERT_GE(inject, 0);
    ASSERT_GT(onLoad, inject);
    ASSERT_EQ(view->messagesToPage().size(), 1);
    EXPECT_TRUE(scripts.last().startsWith(BridgeCore::deliverScriptPrefix())) << "delivered after onLoad";

    const QJsonObject call = view->messagesToPage().first();
    EXPECT_EQ(call.value(QStringLiteral("handler")).toString(), QStringLiteral("LoginBack"));
    EXPECT_EQ(call.value(QStringLiteral("data")).toString(), QStringLiteral("{\"status\":\"0\"}"));
    // The page must send this id back as responseId. Sending the same reply twice checks that the
    // bridge forgets an id after its first answer.
    const QString id = call.value(QStringLiteral("callbackId")).toString();
    ASSERT_FALSE(id.isEmpty());
    const QJsonObject reply{{QStringLiteral("responseId"), id}, {QStringLiteral("responseData"), QStringLiteral("ok")}};
    view->sendToApp(reply);
    view->sendToApp(reply);
    EXPECT_EQ(answers, QList<QJsonValue>{QJsonValue(QStringLiteral("ok"))});
}

TEST_F(BridgeCoreTest, LoadEventsDriveSpinnerCountNotificationAndHooks)
{
    ActivityIndicator *spinner = bridge->spinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->parentWidget(), &container);
    // With a 32-point spinner the container centre (187.5, 333.5) cannot be hit on whole pixels. A
    // top-left of 171 or 172 gives a centre 0.5 off on each axis, 1.0 in total, which is the
    // bound.
    EXPECT_EQ(spinner->size(), QSize(32, 32));
    // Whole pixels: within half a point of the container's centre.
    EXPECT_LE((QRectF(spinner->geometry()).center() - QRectF(0, 0, 375, 667).center()).manhattanLength(), 1.0);
    container.resize(320, 568);
    // startLoad recentres the spinner on the resized container: (160, 284) for 320x568.
    view->startLoad();
    EXPECT_LE((QRectF(spinner->geometry()).center() - QRectF(0, 0, 320, 568).center()).manhattanLength(), 1.0);
    // Ends the load started only for the resize check. The events are then cleared so the sequence
    // checked at the end starts here.
    view->failLoad();
    screen.events.clear();
    EXPECT_EQ(spinner->style(), ActivityIndicator::Style::Gray);

    QObject receiver;
    QStringList urls;
    NotificationCenter::instance().addObserver(QString::fromLatin1(BridgeCore::kCurrentUrlNotification), &receiver,
                                               [&](const Notification &n) {
                                                   EXPECT_EQ(n.sender, view);
                                                   urls << n.userInfo.value(QStringLiteral("url")).toString();
                                               });

    view->load(QUrl(QStringLiteral("http://127.0.0.1/活动.html?a=1")));
    view->startLoad();
    EXPECT_TRUE(spinner->isAnimating());
    // The count reaches 2 because a second start arrives before the first load has finished.
    view->startLoad(); // a second load (a frame) while the first runs
    EXPECT_EQ(bridge->loadsInProgress(), 2);
    // The first finish stops the spinner and posts one URL notification. Injection and onLoad wait
    // until the count falls to zero.
    view->finishLoad();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(view->countScript(kOnLoad), 0) << "a load is still in progress";
    EXPECT_EQ(urls.size(), 1);
    view->finishLoad();
    EXPECT_EQ(bridge->loadsInProgress(), 0);
    EXPECT_EQ(view->countScript(kOnLoad), 1);
    EXPECT_EQ(view->countScript(BridgeCore::pageScript()), 1);
    // Both posts carry the non-ASCII path percent-encoded, with the query kept.
    EXPECT_EQ(urls, QStringList(2, QStringLiteral("http://127.0.0.1/%E6%B4%BB%E5%8A%A8.html?a=1")));

    // The page still holds the bridge: a further finish injects nothing and runs no onLoad.
    view->finishLoad();
    EXPECT_EQ(view->countScript(kOnLoad), 1);
    EXPECT_EQ(bridge->loadsInProgress(), 0) << "an unmatched finish leaves the count at 0";

    // A new page gets the bridge and onLoad again.
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/b.html")));
    EXPECT_EQ(view->countScript(kOnLoad), 2);
    EXPECT_EQ(view->countScript(BridgeCore::pageScript()), 2);
    // Four posts: two for the paired finishes, one for the unmatched finish and one for the visit,
    // so every finish posts.
    EXPECT_EQ(urls.size(), 4);

    // A failed load stops the spinner and posts nothing.
    view->startLoad();
    view->failLoad();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(bridge->loadsInProgress(), 0);
    EXPECT_EQ(urls.size(), 4);
    EXPECT_EQ(view->countScript(kOnLoad), 2);

    // "should" appears only for load and visit, not for a bare startLoad. All three finishes are
    // forwarded, including the unmatched one.
    EXPECT_EQ(screen.events, (QStringList{"should", "start", "start", "finish", "finish", "finish", "should",
                                          "start", "finish", "start", "fail"}));
}

TEST_F(BridgeCoreTest, OnUnLoadRunsBeforeEveryNavigationAndTheScreenDecides)
{
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    view->clearScripts();
    screen.asked.clear();

    // The navigation is allowed, so the screen returns true and the view proceeds.
    EXPECT_TRUE(view->requestNavigation(QUrl(QStringLiteral("http://127.0.0.1/b.html"))));
    EXPECT_EQ(view->scripts(), QStringList{kOnUnLoad});
    EXPECT_EQ(screen.scriptsWhenAsked, 1) << "onUnLoad runs before the screen is asked";
    view->startLoad();
    view->finishLoad();

    screen.allow = false;
    EXPECT_FALSE(view->requestNavigation(QUrl(QStringLiteral("http://127.0.0.1/c.html"))));
    view->goBack();
    view->reload();
    // Four in all: the allowed navigation, the refused one, goBack and reload each run onUnLoad
    // and each ask the screen.
    EXPECT_EQ(view->countScript(kOnUnLoad), 4);
    EXPECT_EQ(screen.asked.size(), 4);
}

TEST_F(BridgeCoreTest, PrivateSchemeRequestsAreConsumedAndTheOutboxDelivered)
{
    QStringList got;
    bridge->registerHandler(QStringLiteral("getUserInfoForVote"), [&](const QJsonValue &, const BridgeCore::Reply &reply) {
        got << QStringLiteral("vote");
        reply(QStringLiteral("{}"));
    });
    bridge->registerHandler(QStringLiteral("downApp"), [&](const QJsonValue &data, const BridgeCore::Reply &) {
        got << data.toString();
    });
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    screen.asked.clear();
    view->clearScripts();

    view->queueInOutbox({{QStringLiteral("handler"), QStringLiteral("getUserInfoForVote")},
                         {QStringLiteral("callbackId"), QStringLiteral("p1")}});
    view->queueInOutbox({{QStringLiteral("handler"), QStringLiteral("downApp")},
                         {QStringLiteral("data"), QStringLiteral("http://x/app")}});
    // Navigating to the private scheme hands over the outbox. The request is consumed (false)
    // without asking the screen, and each queued message is dispatched in order.
    EXPECT_FALSE(view->requestNavigation(QUrl(QStringLiteral("qiyubridge://queue")), WebViewDelegate::Navigation::Other));
    EXPECT_TRUE(screen.asked.isEmpty()) << "the screen never sees the bridge's own requests";
    EXPECT_EQ(got, (QStringList{"vote", "http://x/app"}));
    EXPECT_TRUE(view->hasReplyTo(QStringLiteral("p1")));
    // onUnLoad still ran once for the consumed request.
    EXPECT_EQ(view->countScript(kOnUnLoad), 1);

    // An empty outbox delivers nothing.
    got.clear();
    // The scheme is recognised in capitals too. With nothing queued, no handler runs.
    EXPECT_FALSE(view->requestNavigation(QUrl(QStringLiteral("QIYUBRIDGE://queue"))));
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(BridgeCoreTest, LateScriptAnswersOfAnEarlierPageAreDropped)
{
    // Script results are held until releaseResults. This lets the ready check of page a be
    // answered only after page b has started, and that late answer must neither inject into b nor
    // deliver the queued call.
    view->setHoldResults(true);
    bridge->callHandler(QStringLiteral("LoginBack"), QStringLiteral("x"));
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    // Another page starts before the engine answered the ready check of the first.
    view->load(QUrl(QStringLiteral("http://127.0.0.1/b.html")));
    view->startLoad();
    view->releaseResults();
    EXPECT_EQ(view->countScript(BridgeCore::pageScript()), 0);
    EXPECT_TRUE(view->messagesToPage().isEmpty());

    // Page b's own ready check, released after b finished, injects once and delivers the call
    // queued at the start.
    view->finishLoad();
    view->releaseResults();
    EXPECT_EQ(view->countScript(BridgeCore::pageScript()), 1);
    EXPECT_EQ(view->messagesToPage().size(), 1);

    // An answer arriving after the bridge is gone is dropped without harm.
    view->startLoad();
    view->finishLoad();
    // The bridge goes before the held answer is released, and the script count stays unchanged.
    bridge.reset();
    view->releaseResults();
    EXPECT_EQ(view->countScript(BridgeCore::pageScript()), 1);
}

TEST_F(BridgeCoreTest, CurrentUrlObserversCanListenToOneViewOnly)
{
    FakeWebView other(&container);
    // A second view with its own bridge and no screen, posting the same notification.
    BridgeCore otherBridge(other);
    QObject receiver;
    QStringList mine;
    // The trailing view argument restricts the observer to notifications sent by that view.
    NotificationCenter::instance().addObserver(
        QString::fromLatin1(BridgeCore::kCurrentUrlNotification), &receiver,
        [&](const Notification &n) { mine << n.userInfo.value(QStringLiteral("url")).toString(); }, view);

    other.visit(QUrl(QStringLiteral("http://127.0.0.1/other.html")));
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/mine.html")));
    EXPECT_EQ(mine, QStringList{QStringLiteral("http://127.0.0.1/mine.html")});
}

TEST_F(BridgeCoreTest, AViewHandedToANewBridgeKeepsItWhenTheOldOneGoes)
{
    // A second bridge on the same view takes over its delegate.
    auto second = std::make_unique<BridgeCore>(*view);
    int calls = 0;
    second->registerHandler(QStringLiteral("h"), [&](const QJsonValue &, const BridgeCore::Reply &) { ++calls; });
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    bridge.reset();
    // Destroying the first bridge must leave the second in place as the delegate, still
    // dispatching calls.
    EXPECT_EQ(view->delegate(), second.get());
    view->callAppHandler(QStringLiteral("h"));
    EXPECT_EQ(calls, 1);
    second.reset();
    // Once the last bridge goes, the view is left with no delegate and no message sink.
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_FALSE(view->hasMessageSink());
}

// Each page gets a session of its own with the bridge script; only messages naming the current
// page's session, while the view shows that page's origin, reach the handlers. What a frame, a page
// the bridge never injected into, or a page that has gone sends is dropped.
TEST_F(BridgeCoreTest, OnlyThePageInjectedIntoIsAnswered)
{
    QStringList ran;
    bridge->registerHandler(QStringLiteral("h"), [&](const QJsonValue &data, const BridgeCore::Reply &reply) {
        ran << data.toString();
        reply(QStringLiteral("answer"));
    });
    const QJsonObject call{{QStringLiteral("handler"), QStringLiteral("h")}, {QStringLiteral("callbackId"), QStringLiteral("c")}};
    // A null session leaves the key out. An empty string sends the key with no value, which is the
    // second row below.
    const auto from = [&](const QString &session, const QString &data) {
        QJsonObject m = call;
        m.insert(QStringLiteral("data"), data);
        if (!session.isNull())
            m.insert(QStringLiteral("session"), session);
        return m;
    };

    view->sendToApp(from(QString(), QStringLiteral("before any page")));
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    const QString first = view->session();
    // Each page gets a fresh 32-character session, and the session script runs before the page
    // script.
    ASSERT_EQ(first.size(), 32);
    EXPECT_LT(view->scripts().indexOf(BridgeCore::sessionScript(first)), view->scripts().indexOf(BridgeCore::pageScript()));

    struct Case { const char *label; QString session; bool runs; };
    const Case cases[] = {
        {"no session (a frame, a page without the bridge)", QString(), false},
        {"an empty session", QStringLiteral(""), false},
        {"another session", QStringLiteral("0123456789abcdef0123456789abcdef"), false},
        {"the page's session", first, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ran.clear();
        // sendRawToApp sends the object exactly as built. sendToApp runs a message built without a
        // session at the second page, so it must add the current one.
        view->sendRawToApp(from(c.session, QString::fromLatin1(c.label)));
        EXPECT_EQ(ran.size(), c.runs ? 1 : 0);
    }

    // The next page: the first one's late messages reach nothing, while it loads or after.
    view->load(QUrl(QStringLiteral("http://127.0.0.1/b.html")));
    view->startLoad();
    ran.clear();
    // Page a's session is stale once b starts, both while b loads and after it has finished.
    view->sendRawToApp(from(first, QStringLiteral("late, loading")));
    view->finishLoad();
    view->sendRawToApp(from(first, QStringLiteral("late, loaded")));
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();
    ASSERT_NE(view->session(), first);
    view->sendToApp(from(QString(), QStringLiteral("second page")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("second page")});

    // The view moved to another origin without a load the bridge saw: nothing is answered.
    ran.clear();
    // The view reports another origin with no start the bridge saw. Even messages carrying the
    // current session are then ignored.
    view->finishLoad(QUrl(QStringLiteral("http://other.example/")));
    view->sendToApp(from(QString(), QStringLiteral("other origin")));
    EXPECT_TRUE(ran.isEmpty());
}

// An answer the screen gives late, and calls it queued while a page loaded, go to the page they
// were meant for or nowhere.
TEST_F(BridgeCoreTest, AnswersAndCallsForAPageThatWentAreDropped)
{
    BridgeCore::Reply held;
    bridge->registerHandler(QStringLiteral("getUserInfo"), [&](const QJsonValue &, const BridgeCore::Reply &reply) { held = reply; });
    view->visit(QUrl(QStringLiteral("http://127.0.0.1/a.html")));
    const QString id = view->callAppHandler(QStringLiteral("getUserInfo"));
    ASSERT_TRUE(held);

    // The page leaves before the answer: neither the loading page nor the loaded one gets it.
    view->load(QUrl(QStringLiteral("http://evil.example/b.html")));
    view->startLoad();
    // The held reply is used only after another origin's page has started, so no page receives the
    // answer.
    held(QStringLiteral("{\"token\":\"tk\"}"));
    view->finishLoad();
    EXPECT_FALSE(view->hasReplyTo(id));

    // A call queued while a page loads is dropped when yet another page starts instead.
    view->load(QUrl(QStringLiteral("http://127.0.0.1/c.html")));
    view->startLoad();
    bridge->callHandler(QStringLiteral("LoginBack"), QStringLiteral("dropped"));
    // The call queued during c's load is dropped once c fails and d starts instead.
    view->failLoad(QStringLiteral("stopped"));
    view->load(QUrl(QStringLiteral("http://127.0.0.1/d.html")));
    view->startLoad();
    view->finishLoad();
    EXPECT_TRUE(view->messagesToPage().isEmpty());

    // Queued while a page of the same origin loads: delivered once it holds the bridge.
    view->load(QUrl(QStringLiteral("http://127.0.0.1/e.html")));
    view->startLoad();
    bridge->callHandler(QStringLiteral("LoginBack"), QStringLiteral("delivered"));
    view->finishLoad();
    ASSERT_EQ(view->messagesToPage().size(), 1);
    EXPECT_EQ(view->messagesToPage()[0].value(QStringLiteral("data")).toString(), QStringLiteral("delivered"));

    // Queued for this origin while a page of another loads in its place: dropped.
    view->load(QUrl(QStringLiteral("http://evil.example/f.html")));
    view->startLoad();
    // This call was made while a page of another origin loaded, so it is dropped and the message
    // count stays at 1.
    bridge->callHandler(QStringLiteral("LoginBack"), QStringLiteral("dropped"));
    view->finishLoad();
    EXPECT_EQ(view->messagesToPage().size(), 1);
}

TEST(BridgePageScript, IsCompiledInWithTheChannelClient)
{
    // The page script bundles the channel client, the bridge object, the private scheme and
    // session stamping. sessionOfScript reads a session back only from a session script.
    const QString script = BridgeCore::pageScript();
    EXPECT_TRUE(script.contains(QStringLiteral("QWebChannel = function")));
    EXPECT_TRUE(script.contains(QStringLiteral("window.QiyuBridge = {")));
    EXPECT_TRUE(script.contains(QStringLiteral("qiyubridge://")));
    EXPECT_TRUE(script.contains(QStringLiteral("message.session = session;")));
    const QString session = QStringLiteral("00112233445566778899aabbccddeeff");
    EXPECT_EQ(BridgeCore::sessionOfScript(BridgeCore::sessionScript(session)), session);
    EXPECT_TRUE(BridgeCore::sessionOfScript(script).isEmpty());
}

} // namespace
