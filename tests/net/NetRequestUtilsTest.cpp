/*
 * Exercises NetRequestUtils::requestServerByPost end to end against a local test server, and calls
 * ReplyDecoder and the reply-envelope helpers directly. NetRequestTest registers an "echo" action
 * that returns the form it received, so a test can compare what was sent with what the server
 * decoded. Its fix() replaces the content-script reply with a raw body, content type and status.
 * IdleTimeoutTest shortens the transport's process-wide idle limit in SetUp and restores it in
 * TearDown. A failed, refused or unparsable exchange shows up as an empty optional rather than an
 * error.
 */
#include "net/DictionaryToModelParse.h"
#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "net/ReplyDecoder.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Reachability.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace {

class NetRequestTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The echo handler copies every received form field into "form" under statecode 1, so the
        // reply shows the server-side decoded values rather than the client's encoding.
        server().onAction(QStringLiteral("echo"), [](const RecordedRequest &r) {
            QJsonObject form;
            for (auto it = r.form.begin(); it != r.form.end(); ++it)
                form.insert(it.key(), it.value());
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"form", form}});
        });
    }
    // The default form names only the echo action. Tests that called fix() still post it, because
    // the behaviour set on kContentScript answers in place of the echo handler, as
    // BodiesAndCharsets relies on.
    std::optional<QJsonValue> post(const QVariantMap &form = {{"action", "echo"}})
    {
        return NetRequestUtils::requestServerByPost(contentScriptUrl(), form);
    }
    void fix(const QByteArray &body, const QByteArray &contentType, int status = 200)
    {
        server().setBehaviour(StandInServer::kContentScript,
                              Behaviour::fixed(StandInReply::raw(body, contentType, status)));
    }
};

TEST_F(NetRequestTest, FormReachesServerDecodedExactly)
{
    // The title mixes non-ASCII text, a space, '&', '=', '+' and a literal "%20". Each of these
    // would split or alter a field if form encoding failed to escape it, so it must arrive
    // unchanged.
    const QString tricky = QStringLiteral("鹭洲 晨刊 & a=b+c%20");
    const auto reply = post({{"action", "echo"}, {"title", tricky}, {"page", 2}, {"size", 10.5}});
    ASSERT_TRUE(reply);
    const auto reqs = server().requestsFor(QStringLiteral("echo"));
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].form.value("title"), tricky);
    // Non-string values travel as their text: the int 2 arrives as "2" and the double 10.5 as
    // "10.5".
    EXPECT_EQ(reqs[0].form.value("page"), "2");
    EXPECT_EQ(reqs[0].form.value("size"), "10.5");
    EXPECT_EQ(reqs[0].headers.value("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(JsonView(reply)["form"].text("title"), tricky);
}

TEST_F(NetRequestTest, BodiesAndCharsets)
{
    // Each case gives the body, content type and status, whether a value must come back, and what
    // "title" must read. An empty title is expected where the reply has no such key or is not an
    // object.
    struct Case { const char *name; QByteArray body; QByteArray type; int status; bool parses; QString title; };
    const QByteArray chinese = QStringLiteral("{\"statecode\":1,\"title\":\"栖屿\"}").toUtf8();
    QByteArray gbk = "{\"statecode\":1,\"title\":\"";
    gbk += QByteArray::fromHex("c6dcd3ec"); // 栖屿 in GBK
    gbk += "\"}";
    // The cases show several rules. A status of 500 still yields the parsed body. Bytes with no
    // declared charset read as UTF-8 when valid and otherwise as Latin-1, so byte 0xE9 gives 'é'.
    // An unknown charset name does not stop parsing. An empty body or an HTML page gives nothing.
    const Case cases[] = {
        {"lone surrogate", R"({"statecode":1,"title":"a\ud800b"})", "application/json; charset=utf-8", 200, true,
         QStringLiteral("a\uFFFDb")},
        {"not json", "<html>502 Bad Gateway</html>", "text/html", 200, false, {}},
        {"empty body", "", "application/json", 200, false, {}},
        {"status 500 with json", R"({"statecode":0,"title":"err"})", "application/json", 500, true, "err"},
        {"utf-8 without charset", chinese, "application/json", 200, true, QStringLiteral("栖屿")},
        {"latin-1 without charset", "{\"title\":\"caf\xe9\"}", "text/plain", 200, true, QStringLiteral("café")},
        {"gbk declared", gbk, "application/json; charset=GBK", 200, true, QStringLiteral("栖屿")},
        {"unknown charset", "{\"title\":\"x\"}", "application/json; charset=klingon", 200, true, "x"},
        {"top-level list", R"([1,2])", "application/json", 200, true, {}},
        {"bare value", R"("hello")", "application/json", 200, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fix(c.body, c.type, c.status);
        const auto reply = post();
        EXPECT_EQ(bool(reply), c.parses);
        if (reply)
            EXPECT_EQ(JsonView(reply).text("title"), c.title);
    }
}

TEST_F(NetRequestTest, DeepNestingIsRefusedWithoutCrashing)
{
    // The body is 100000 opening brackets with no closing ones; the post must come back empty and
    // the process must survive.
    fix(QByteArray(100000, '['), "application/json");
    EXPECT_FALSE(post());
}

TEST_F(NetRequestTest, RefusedConnectionGivesNothing)
{
    // The URL is taken before stop(), so it still names the server's port after nothing listens
    // there.
    const QString url = contentScriptUrl();
    server().stop();
    EXPECT_FALSE(NetRequestUtils::requestServerByPost(url, {{"action", "echo"}}));
}

TEST_F(NetRequestTest, OnlyHttpAndHttpsAreSpoken)
{
    // Non-HTTP schemes give an empty result without any exchange being attempted, even with an
    // empty form.
    EXPECT_FALSE(NetRequestUtils::requestServerByPost(QStringLiteral("file:///etc/passwd"), {}));
    EXPECT_FALSE(NetRequestUtils::requestServerByPost(QStringLiteral("ftp://127.0.0.1/x"), {}));
}

// The idle limit is 10 s in the app; these tests shorten it to 1 s so they run quickly while
// exercising the same rule: give up when nothing moves, never while bytes keep arriving.
class IdleTimeoutTest : public NetRequestTest
{
protected:
    void SetUp() override
    {
        NetRequestTest::SetUp();
        // Confirms the app default is still 10000 ms before overriding it. The setter is
        // process-wide, which is why TearDown resets it.
        EXPECT_EQ(HttpTransport::defaultIdleTimeoutMs(), 10000);
        HttpTransport::setDefaultIdleTimeoutMs(1000);
    }
    void TearDown() override
    {
        // Resetting before the base TearDown means later tests in the same process see the app's
        // limit even when this test fails.
        HttpTransport::setDefaultIdleTimeoutMs(10000);
        NetRequestTest::TearDown();
    }
};

TEST_F(IdleTimeoutTest, StalledServerGivesNothingAfterTheIdleLimit)
{
    server().setBehaviour(StandInServer::kContentScript, Behaviour::stall());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(post());
    // The lower bound of 900 rather than 1000 leaves slack for timer granularity. The upper bound
    // shows the shortened limit applied.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 10000); // the shortened limit, not the app's own
}

TEST_F(IdleTimeoutTest, TricklingServerIsReadCompletely)
{
    // One byte every 0.4 s for about 3 s: far past the 1 s idle limit in total, never idle.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::trickle(R"({"m":1})", 400));
    // This succeeds only if each arriving byte restarts the idle timer, rather than the timer
    // running from the start of the request.
    const auto reply = post();
    ASSERT_TRUE(reply);
    EXPECT_EQ(JsonView(reply).integer("m"), 1);
}

TEST(ReplyEnvelope, SuccessTest)
{
    struct Case { const char *json; bool success; };
    // statecode counts as success when it is the number 1 or a string that reads as 1. " 1abc"
    // passes, so leading spaces and trailing text are tolerated. 0, "0", 2, null, a missing key
    // and a top-level array all fail.
    const Case cases[] = {
        {R"({"statecode":1})", true},   {R"({"statecode":"1"})", true},
        {R"({"statecode":"0"})", false}, {R"({"statecode":0})", false},
        {R"({"statecode":null})", false}, {R"({})", false},
        {R"({"statecode":2})", false},  {R"({"statecode":" 1abc"})", true},
        {R"([1])", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto v = ReplyDecoder::decode(c.json, "application/json");
        ASSERT_TRUE(v);
        EXPECT_EQ(JsonView(v).succeeded(), c.success);
    }
    // An absent reply is simply not a success.
    EXPECT_FALSE(JsonView(std::optional<QJsonValue>()).succeeded());
}

TEST(ReplyEnvelope, CommenReturnData)
{
    // statecode is kept as text whether the server sent 1 or "1", so both forms compare equal to
    // "1".
    const auto number = DictionaryToModelParse::dictToModel_CommenReturnData(
        ReplyDecoder::decode(R"({"statecode":1,"message":"评论成功"})", "application/json"));
    EXPECT_EQ(number.statecode, "1");
    EXPECT_EQ(number.message, QStringLiteral("评论成功"));
    EXPECT_TRUE(number.succeeded());

    const auto text = DictionaryToModelParse::dictToModel_CommenReturnData(
        ReplyDecoder::decode(R"({"statecode":"0","message":"请先登录"})", "application/json"));
    EXPECT_EQ(text.statecode, "0");
    EXPECT_FALSE(text.succeeded());

    // A missing reply still yields a model, with an empty message and a non-success state.
    const auto none = DictionaryToModelParse::dictToModel_CommenReturnData(std::nullopt);
    EXPECT_FALSE(none.succeeded());
    EXPECT_EQ(none.message, "");
}

TEST_F(NetRequestTest, ReachabilityFollowsTheProbe)
{
    // The default probe sees the loopback server. QIYU_OFFLINE=1 forces offline, and a probe
    // installed with setProbe decides the result; it is cleared afterwards with an empty function
    // so later tests are unaffected.
    EXPECT_TRUE(NetRequestUtils::isConnectionAvailable()); // loopback stand-in server
    qputenv("QIYU_OFFLINE", "1");
    EXPECT_FALSE(NetRequestUtils::isConnectionAvailable());
    qunsetenv("QIYU_OFFLINE");
    Reachability::setProbe([] { return false; });
    EXPECT_FALSE(NetRequestUtils::isConnectionAvailable());
    Reachability::setProbe({});
}

}

namespace {
TEST(ReplyDecoder, SurrogateEscapes)
{
    struct Case { const char *json; QString title; };
    const Case cases[] = {
        {R"({"title":"a\ud800b"})", QStringLiteral("a\uFFFDb")},
        {R"({"title":"\udc00"})", QStringLiteral("\uFFFD")},
        {R"({"title":"\ud83d\ude00"})", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {R"({"title":"\\ud800"})", QStringLiteral("\\ud800")},
        {R"({"title":"\ud800\u0041"})", QStringLiteral("\uFFFDA")},
        {R"({"title":"end\ud800"})", QStringLiteral("end\uFFFD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto v = ReplyDecoder::decode(c.json, "application/json; charset=utf-8");
        ASSERT_TRUE(v);
        EXPECT_EQ(JsonView(v).text("title"), c.title);
    }
}
}

namespace {

// A blocking form post queued on Qt's global pool would hold a thread that painting waits for:
// a debug or test build stops at once and names the place that queued it.
TEST(NetThreadCheckDeathTest, ExchangeOnTheGlobalPoolStopsNamingItsCaller)
{
    // The threadsafe style re-runs the test binary for the death check, so the child process
    // starts with its own global thread pool.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement queues a blocking post on the global pool and drains it. The process must
    // abort with a message that names this file and a line number, which the regex matches.
    EXPECT_DEATH(
        {
            Dispatch::global([] {
                NetRequestUtils::requestServerByPost(QStringLiteral("http://127.0.0.1:9/zorvpush.php"), QVariantMap());
            });
            Dispatch::drain();
        },
        "a server exchange on Qt's global pool, queued by .*NetRequestUtilsTest.cpp:[0-9]+");
}

}
