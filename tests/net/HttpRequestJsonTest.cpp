/*
 * Exercises HttpRequestJson and HttpQueue against the local server that ServerTest runs:
 * reply-text cleaning, callbacks on the main thread, failures and alerts, cancellation, destroyed
 * targets or requests, serial ordering, form posts, canned debug text, self-deleting requests,
 * blocking gets and the pooled queue. SetUp registers the two shared paths. TearDown drains the
 * serial queue with a marker request so that no exchange of one test calls back into the next. A
 * Recorder captures each callback's reply, request pointer and thread, and NetAlert::takeKept
 * collects failure alerts, which are emptied at setup and after each drain so every count starts
 * from zero.
 */
#include "net/HttpQueue.h"
#include "net/HttpRequestJson.h"
#include "net/NetAlert.h"
#include "net/URLStoreManager.h"
#include "platform/core/Scheduler.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using Reply = HttpRequestJson::Reply;

// Renders a reply as compact JSON of its array form, or "<nothing>" when the reply is empty, so
// each case compares one string. QJsonObject keeps its keys sorted, which is why the expected
// texts list "n" before "title" and "summary" before "title".
std::string compact(const Reply &reply)
{
    if (!reply)
        return "<nothing>";
    return QJsonDocument(reply->toArray()).toJson(QJsonDocument::Compact).toStdString();
}

// Each row feeds raw text to parserDataForResponseString. Single quotes become double quotes, a
// key with no value gets an empty string ("{'a':,'b':}" gives [{"a":"","b":""}]), quoted objects
// in a list are unquoted and control characters are stripped. Text that is too short, an empty
// list or non-JSON gives no reply.
TEST(HttpRequestJsonCleaning, LoosensRepliesIntoJson)
{
    struct Case { const char *name; QString text; std::string expected; };
    const Case cases[] = {
        {"single quotes", QStringLiteral("{'title':'栖屿','n':2}"), "[{\"n\":2,\"title\":\"栖屿\"}]"},
        {"empty values", "{'a':,'b':}", R"([{"a":"","b":""}])"},
        {"list kept as list", "[{'a':1},{'a':2}]", R"([{"a":1},{"a":2}])"},
        {"quoted objects unquoted", R"(["{"a":1}","{"b":2}"])", R"([{"a":1},{"b":2}])"},
        {"control characters removed", QStringLiteral("{'a':'x\ty\nz\r\x1b\a\b\f\v'}"), R"([{"a":"xyz"}])"},
        {"too short", "{}", "<nothing>"},
        {"bare number too short", "12", "<nothing>"},
        {"empty list", "[   ]", "<nothing>"},
        {"not json", "<html>502 Bad Gateway</html>", "<nothing>"},
        // Apostrophes inside values become quotes too and break the text.
        {"apostrophe inside a value", "{'name':'O'Brien'}", "<nothing>"},
    };
    for (const Case &c : cases) {
        // All rows share one assertion line, so the trace names the failing case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(HttpRequestJson::parserDataForResponseString(c.text)), c.expected);
    }
}

// Records what a request reported, on which thread, for a target that can be destroyed.
struct Recorder
{
    int calls = 0;
    Reply reply;
    // Only ever compared with a request's address in these tests, which lets it outlive the
    // request it points to.
    HttpRequestJson *request = nullptr;
    // Compared against the application's thread to prove delivery was marshalled back from any
    // network thread.
    bool onMainThread = false;

    // The lambda captures this, so the Recorder must outlive every request that may still call it.
    // Tests therefore reset the fixture member with recorder = {} and keep its address, rather
    // than making a new one.
    HttpRequestJson::Callback callback()
    {
        return [this](const Reply &r, HttpRequestJson *req) {
            ++calls;
            reply = r;
            request = req;
            onMainThread = QThread::currentThread() == qApp->thread();
        };
    }
};

class HttpRequestJsonTest : public ServerTest
{
protected:
    // /old/list answers with a key that has no value, so the cleaned reply shows an empty summary.
    // /old/other answers a short object used by waitForQueue and the ordering test. Both are
    // labelled text/html, so cleaning does not depend on a JSON content type.
    void SetUp() override
    {
        ServerTest::SetUp();
        // Drops alerts left over from earlier tests so each test's alert counts start empty.
        NetAlert::takeKept();
        server().onPath(QStringLiteral("/old/list"), [](const RecordedRequest &) {
            return StandInReply::raw(QStringLiteral("{'title':'鹭洲晨刊','summary':}").toUtf8(), "text/html");
        });
        server().onPath(QStringLiteral("/old/other"), [](const RecordedRequest &) {
            return StandInReply::raw("{'title':'other'}", "text/html");
        });
    }
    void TearDown() override
    {
        // Nothing of this test may still be on the serial queue when the next one starts.
        waitForQueue();
        ServerTest::TearDown();
    }
    QString url(const char *path) const { return m_server->baseUrl() + QLatin1String(path); }
    // An address on a loopback port nothing listens on.
    static QString refusedUrl()
    {
        // Port 0 lets the system pick a free port. Stopping the server at once leaves an address
        // whose port is closed for now, so connecting to it is refused.
        StandInServer closed;
        closed.start(0);
        closed.stop();
        return closed.baseUrl() + QStringLiteral("/old/list");
    }
    static bool waitFinished(const HttpRequestJson &request)
    {
        // Spins the event loop for up to ten seconds until the request reports finished. It
        // returns false on timeout, and callers turn that into a fatal assertion.
        return QTest::qWaitFor([&] { return request.isRequestFinished(); }, 10000);
    }
    // A request queued behind everything else has finished once the queue went past it all.
    void waitForQueue()
    {
        // The marker has no callback and no target, so it only occupies a slot behind everything
        // already queued.
        HttpRequestJson marker(url("/old/other"));
        marker.getDataByCallBackGet({}, nullptr);
        ASSERT_TRUE(waitFinished(marker));
        // Discards any alert the marker or earlier queued failures raised, so the next check
        // starts from none.
        NetAlert::takeKept();
    }

    // Default callback target; it lives for the whole test, so callbacks aimed at it are delivered
    // unless a test cancels them.
    QObject target;
    Recorder recorder;
};

// maxRequestTime starts at 60. The request is not finished right after the call, so the exchange
// is asynchronous. The callback then runs exactly once on the main thread, with the request's own
// pointer and the cleaned body, and the server records one GET.
TEST_F(HttpRequestJsonTest, GetReportsCleanedReplyOnMainThread)
{
    HttpRequestJson request(url("/old/list"));
    EXPECT_EQ(request.maxRequestTime, 60);
    request.getDataByCallBackGet(recorder.callback(), &target);
    EXPECT_FALSE(request.isRequestFinished());
    ASSERT_TRUE(waitFinished(request));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_TRUE(recorder.onMainThread);
    EXPECT_EQ(recorder.request, &request);
    EXPECT_EQ(compact(recorder.reply), "[{\"summary\":\"\",\"title\":\"鹭洲晨刊\"}]");
    ASSERT_EQ(server().requestsTo("/old/list").size(), 1u);
    EXPECT_EQ(server().requestsTo("/old/list")[0].method, "GET");
}

// Non-success statuses and refused connections both give the callback an empty reply, even when a
// 500 body would parse. Rows show an alert only for a refused connection with no callback; a 404
// without a callback raises none.
TEST_F(HttpRequestJsonTest, OutcomesOtherThanSuccess)
{
    server().onPath(QStringLiteral("/old/500"), [](const RecordedRequest &) {
        return StandInReply::raw("{'a':'b'}", "text/html", 500);
    });
    server().onPath(QStringLiteral("/old/404"), [](const RecordedRequest &) {
        return StandInReply::raw("{'a':'b'}", "text/html", 404);
    });
    struct Case { const char *name; QString address; bool withCallback; int calls; int alerts; };
    const Case cases[] = {
        {"status 500 with a parsable body", url("/old/500"), true, 1, 0},
        {"status 404 without a callback", url("/old/404"), false, 0, 0},
        {"connection refused", refusedUrl(), true, 1, 0},
        {"connection refused without a callback", refusedUrl(), false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets counts and the stored reply so each row is judged on its own.
        recorder = {};
        HttpRequestJson request(c.address);
        request.getDataByCallBackGet(c.withCallback ? recorder.callback() : HttpRequestJson::Callback(), &target);
        ASSERT_TRUE(waitFinished(request));
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_FALSE(recorder.reply);
        const auto alerts = NetAlert::takeKept();
        ASSERT_EQ(alerts.size(), c.alerts);
        if (c.alerts)
            EXPECT_EQ(alerts[0], (NetAlert::Alert{"提示", "网络响应失败,请重度", "确定"}));
    }
}

// Cancelling before the delayed reply arrives clears isCallBack. The request still finishes, but
// its callback is skipped, and a cancelled failing request raises no alert either.
TEST_F(HttpRequestJsonTest, CancelledRequestNeverCallsBack)
{
    server().setBehaviour("/old/list", Behaviour::delay(100));
    HttpRequestJson request(url("/old/list"));
    request.getDataByCallBackGet(recorder.callback(), &target);
    request.cancelRequest();
    EXPECT_FALSE(request.isCallBack());
    ASSERT_TRUE(waitFinished(request));
    EXPECT_EQ(recorder.calls, 0);

    // Nor the failure alert.
    HttpRequestJson failing(refusedUrl());
    failing.getDataByCallBackGet({}, &target);
    failing.cancelRequest();
    ASSERT_TRUE(waitFinished(failing));
    EXPECT_TRUE(NetAlert::takeKept().isEmpty());
}

// Destroying the target before the reply suppresses the callback. When the request itself is
// destroyed it can no longer be asked whether it finished, so waitForQueue is used instead to let
// its exchange run out.
TEST_F(HttpRequestJsonTest, DestroyedTargetOrRequestBeforeTheReply)
{
    server().setBehaviour("/old/list", Behaviour::delay(100));
    auto doomed = std::make_unique<QObject>();
    HttpRequestJson request(url("/old/list"));
    request.getDataByCallBackGet(recorder.callback(), doomed.get());
    doomed.reset();
    ASSERT_TRUE(waitFinished(request));
    EXPECT_EQ(recorder.calls, 0);

    // The request object itself goes while its exchange is on the queue.
    auto gone = std::make_unique<HttpRequestJson>(url("/old/list"));
    gone->getDataByCallBackGet(recorder.callback(), &target);
    gone.reset();
    waitForQueue();
    EXPECT_EQ(recorder.calls, 0);

    // A failure for a destroyed target raises no alert either.
    doomed = std::make_unique<QObject>();
    HttpRequestJson failing(refusedUrl());
    failing.getDataByCallBackGet({}, doomed.get());
    doomed.reset();
    ASSERT_TRUE(waitFinished(failing));
    EXPECT_TRUE(NetAlert::takeKept().isEmpty());
}

// The server holds slow back by 150 ms, yet fast still reports after it, so exchanges run one at a
// time in start order. Waiting on fast alone is enough, because slow must have reported first.
TEST_F(HttpRequestJsonTest, RepliesComeInTheOrderRequestsStarted)
{
    server().setBehaviour("/old/list", Behaviour::delay(150));
    QStringList order;
    HttpRequestJson slow(url("/old/list")), fast(url("/old/other"));
    slow.getDataByCallBackGet([&](const Reply &, HttpRequestJson *) { order << "slow"; }, &target);
    fast.getDataByCallBackGet([&](const Reply &, HttpRequestJson *) { order << "fast"; }, &target);
    ASSERT_TRUE(waitFinished(fast));
    EXPECT_EQ(order, QStringList({"slow", "fast"}));
}

// The plain post sends every field as text, so the integer 2 arrives as "2". The upload's file
// name holds quotes and a space, and its 25 bytes include a boundary-like line that must arrive
// unchanged. A file entry with an empty path is left out, so only "image" reaches the server.
TEST_F(HttpRequestJsonTest, FormPostsWithAndWithoutFiles)
{
    server().onPath(QStringLiteral("/old/post"), [](const RecordedRequest &) { return StandInReply::raw("{'ok':1}", "text/html"); });
    HttpRequestJson plain(url("/old/post"));
    plain.getDataByCallBackPost(recorder.callback(), &target, {{"name", QStringLiteral("栖屿 & co")}, {"page", 2}});
    ASSERT_TRUE(waitFinished(plain));
    EXPECT_EQ(compact(recorder.reply), R"([{"ok":1}])");

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("pic \"1\".png"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n--boundary-like\r\n", 25));
    f.close();
    HttpRequestJson upload(url("/old/post"));
    upload.getDataByCallBackPost(recorder.callback(), &target, {{"title", QStringLiteral("晨刊")}},
                                 {{"image", picture}, {"skipped", QString()}});
    ASSERT_TRUE(waitFinished(upload));

    const auto posts = server().requestsTo("/old/post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].form.value("name"), QStringLiteral("栖屿 & co"));
    EXPECT_EQ(posts[0].form.value("page"), "2");
    EXPECT_EQ(posts[1].form.value("title"), QStringLiteral("晨刊"));
    EXPECT_EQ(posts[1].files.keys(), QStringList{"image"});
    EXPECT_EQ(posts[1].files.value("image"), QByteArray("\x89PNG\r\n\x1a\n--boundary-like\r\n", 25));
    EXPECT_EQ(recorder.calls, 2);

    // An unreadable file fails the request instead of sending a part-empty form.
    HttpRequestJson missing(url("/old/post"));
    // The callback still runs, with an empty reply, and no third post reaches the server.
    missing.getDataByCallBackPost(recorder.callback(), &target, {}, {{"image", dir.filePath("absent.png")}});
    ASSERT_TRUE(waitFinished(missing));
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_FALSE(recorder.reply);
    EXPECT_EQ(server().requestsTo("/old/post").size(), 2u);
}

// With isDEBUG set, the request answers testData synchronously through the same cleaning. It has
// finished and called back before getDataByCallBackGet returns, and the server gets no request.
TEST_F(HttpRequestJsonTest, DebugAnswersCannedTextAtOnce)
{
    HttpRequestJson request(url("/old/list"));
    request.isDEBUG = true;
    request.testData = QStringLiteral("{'title':'样例'}");
    request.getDataByCallBackGet(recorder.callback(), &target);
    EXPECT_TRUE(request.isRequestFinished());
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(compact(recorder.reply), "[{\"title\":\"样例\"}]");
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(HttpRequestJsonTest, AutoRequestDeletesItselfAfterItsCallback)
{
    // QPointer turns null when isAuto makes the request delete itself after its callback, so the
    // wait ends only after that deletion.
    QPointer<HttpRequestJson> request = new HttpRequestJson(url("/old/list"));
    request->isAuto = true;
    request->getDataByCallBackGet(recorder.callback(), &target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return request.isNull(); }, 10000));
    EXPECT_EQ(recorder.calls, 1);
}

// getData blocks and returns the cleaned reply. getDataForURL on a 503 returns an empty reply yet
// still leaves the request marked finished.
TEST_F(HttpRequestJsonTest, BlockingGet)
{
    HttpRequestJson request(url("/old/list"));
    EXPECT_EQ(compact(request.getData()), "[{\"summary\":\"\",\"title\":\"鹭洲晨刊\"}]");
    server().setBehaviour("/old/other", Behaviour::fixed(StandInReply::raw("{'a':'b'}", "text/html", 503)));
    EXPECT_FALSE(request.getDataForURL(url("/old/other")));
    EXPECT_TRUE(request.isRequestFinished());
}

// While the first request is busy, a second call gets a distinct object, and
// getRequestFinishedHttpRequest gives null. Once both have finished, configHttp hands back the
// first finished object with its URL replaced, so the queue stays at two.
TEST_F(HttpRequestJsonTest, PoolHandsBackFinishedObjects)
{
    HttpQueue pool;
    server().setBehaviour("/old/list", Behaviour::delay(100));
    HttpRequestJson *first = pool.createRequest(url("/old/list"), recorder.callback(), &target);
    // Busy: a second address gets an object of its own.
    HttpRequestJson *second = pool.createRequest(url("/old/other"), recorder.callback(), &target);
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.getRequestFinishedHttpRequest(), nullptr);
    ASSERT_TRUE(waitFinished(*first));
    ASSERT_TRUE(waitFinished(*second));
    EXPECT_EQ(recorder.calls, 2);

    HttpRequestJson *reused = pool.configHttp(url("/old/new"));
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->requestURL, url("/old/new"));
    EXPECT_EQ(pool.requestQueue().size(), 2);

    // After a cancel of the whole pool nothing in flight calls back, but a reused object does.
    server().clearBehaviours();
    HttpRequestJson *inFlight = pool.createRequest(url("/old/list"), recorder.callback(), &target);
    // Cancelling the pool silences the in-flight request. A later createRequest reuses an object
    // with its callback enabled again, as isCallBack shows, and reports the new reply.
    pool.cancelRequest();
    ASSERT_TRUE(waitFinished(*inFlight));
    EXPECT_EQ(recorder.calls, 2);
    HttpRequestJson *again = pool.createRequest(url("/old/other"), recorder.callback(), &target);
    EXPECT_TRUE(again->isCallBack());
    ASSERT_TRUE(waitFinished(*again));
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_EQ(compact(recorder.reply), R"([{"title":"other"}])");
}

// Requests created without a target still run their own callback, each with its own reply, in
// start order.
TEST_F(HttpRequestJsonTest, PoolRunsTheBlockKeptForAnAddress)
{
    HttpQueue pool;
    QStringList seen;
    HttpRequestJson *list = pool.createRequest(url("/old/list"), [&](const Reply &r, HttpRequestJson *) {
        seen << "list " + QString::fromStdString(compact(r));
    });
    HttpRequestJson *other = pool.createRequest(url("/old/other"), [&](const Reply &r, HttpRequestJson *) {
        seen << "other " + QString::fromStdString(compact(r));
    });
    ASSERT_TRUE(waitFinished(*list));
    ASSERT_TRUE(waitFinished(*other));
    EXPECT_EQ(seen, QStringList({QStringLiteral("list [{\"summary\":\"\",\"title\":\"鹭洲晨刊\"}]"),
                                 QStringLiteral("other [{\"title\":\"other\"}]")}));
}

// Destroying the pool while both requests wait on the delayed path stops both callbacks, including
// the one given no target. waitForQueue gives their exchanges time to have called back if they
// were going to.
TEST_F(HttpRequestJsonTest, PoolDestroyedWithRequestsInFlight)
{
    server().setBehaviour("/old/list", Behaviour::delay(100));
    auto pool = std::make_unique<HttpQueue>();
    pool->createRequest(url("/old/list"), recorder.callback(), &target);
    pool->createRequest(url("/old/list"), [&](const Reply &, HttpRequestJson *) { ++recorder.calls; });
    pool.reset();
    waitForQueue();
    EXPECT_EQ(recorder.calls, 0);
}

// With the ManualScheduler installed, test requests answer after exactly kTestDelayMs, and nothing
// has run one millisecond before. The callback gets a null request pointer and the cleaned text,
// the request whose target was destroyed stays silent, no traffic is sent, and the pool holds an
// entry at testAddress. The scheduler is cleared at the end so later tests use the default.
TEST_F(HttpRequestJsonTest, TestRequestAnswersAfterASecondWithoutTraffic)
{
    ManualScheduler clock;
    Scheduler::setCurrent(&clock);
    HttpQueue pool;
    pool.createTestRequest(QStringLiteral("{'title':'测试'}"), recorder.callback(), &target);
    auto doomed = std::make_unique<QObject>();
    Recorder other;
    pool.createTestRequest(QStringLiteral("{'title':'x'}"), other.callback(), doomed.get());
    doomed.reset();
    clock.advance(HttpQueue::kTestDelayMs - 1);
    EXPECT_EQ(recorder.calls, 0);
    clock.advance(1);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.request, nullptr);
    EXPECT_EQ(compact(recorder.reply), "[{\"title\":\"测试\"}]");
    EXPECT_EQ(other.calls, 0);
    EXPECT_TRUE(server().requests().empty());
    ASSERT_FALSE(pool.requestQueue().isEmpty());
    EXPECT_EQ(pool.requestQueue()[0]->requestURL, HttpQueue::testAddress());
    Scheduler::setCurrent(nullptr);
}

// Indices 1 to 3 and the test address all point at the local server; indices 0 and 4 lie outside
// the table and give empty texts.
TEST_F(HttpRequestJsonTest, SampleAddressesStayOnTheStandInServer)
{
    for (int i : {1, 2, 3})
        EXPECT_TRUE(URLStoreManager::getUrlWithIndex(i).startsWith(m_server->baseUrl() + "/")) << i;
    EXPECT_TRUE(HttpQueue::testAddress().startsWith(m_server->baseUrl()));
    EXPECT_TRUE(URLStoreManager::getUrlWithIndex(0).isEmpty());
    EXPECT_TRUE(URLStoreManager::getUrlWithIndex(4).isEmpty());
}

}
