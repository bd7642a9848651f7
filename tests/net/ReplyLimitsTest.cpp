// The limits of every exchange against a server that misbehaves: reply size (on the decoded
// bytes), total and idle time, redirects, and the cancel at quit. The limits are made small here
// so that each case ends in a moment; the app's defaults are checked on their own.
#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "server/DemoSwitches.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QUrl>

#include <future>
#include <thread>

namespace {

using Failure = HttpResponse::Failure;

constexpr qint64 kSmallLimit = 256 * 1024;

class ReplyLimitsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        HttpTransport::setDefaultIdleTimeoutMs(1000);
        AppConfig::instance().setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QString::number(kSmallLimit));
        AppConfig::instance().setValue(QStringLiteral("PICTURE_REPLY_LIMIT_BYTES"), QString::number(4 * kSmallLimit));
        AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("1500"));
        server().onAction(QStringLiteral("echo"), [](const RecordedRequest &r) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"token", r.form.value("oauth_token")}});
        });
    }
    void TearDown() override
    {
        HttpTransport::setDefaultIdleTimeoutMs(10000);
        HttpTransport::resumeAfterCancel();
        if (m_other)
            m_other->stop();
        ServerTest::TearDown();
    }
    // A second server on another loopback address, standing for a foreign host.
    StandInServer &otherHost()
    {
        if (!m_other) {
            m_other = std::make_unique<StandInServer>();
            if (m_other->start(0, QStringLiteral("127.0.0.2")) < 0)
                m_other->start(0); // no second loopback address: another port is another host too
        }
        return *m_other;
    }
    static HttpRequest form(const QString &url, HttpRequest::Kind kind = HttpRequest::Kind::Json)
    {
        HttpRequest request;
        request.url = url;
        request.body = NetRequestUtils::encodeForm({{"action", "echo"}, {"oauth_token", "secret-token"}});
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
        request.idleTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
        request.kind = kind;
        return request;
    }
    std::unique_ptr<StandInServer> m_other;
};

TEST_F(ReplyLimitsTest, DefaultLimitsAreTheConfiguredOnes)
{
    AppConfig::instance().reset();
    EXPECT_EQ(HttpTransport::replyLimitBytes(HttpRequest::Kind::Json), 16 * 1024 * 1024);
    EXPECT_EQ(HttpTransport::replyLimitBytes(HttpRequest::Kind::Picture), 32 * 1024 * 1024);
    EXPECT_EQ(HttpTransport::replyLimitBytes(HttpRequest::Kind::Video), 1024 * 1024 * 1024);
    EXPECT_EQ(HttpTransport::totalTimeoutMs(), 60000);
    EXPECT_EQ(AppConfig::instance().videoTotalTimeoutMs(), 3600 * 1000);
    // A setting that is no positive number keeps the built-in limit.
    AppConfig::instance().setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QStringLiteral("lots"));
    AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("-5"));
    EXPECT_EQ(HttpTransport::replyLimitBytes(HttpRequest::Kind::Json), 16 * 1024 * 1024);
    EXPECT_EQ(HttpTransport::totalTimeoutMs(), 60000);
}

// Each fault ends the exchange within its limit, as the failure it is, keeping no more than the
// size limit of the body. Where the size is the limit, the time is not: those cases have a minute
// in all and of silence, so that a slow machine cannot end them first (the stand-in writes its
// bomb before the first byte, over a second in a sanitized debug build on two busy processors).
TEST_F(ReplyLimitsTest, FaultsEndWithinTheirLimits)
{
    const QByteArray big(kSmallLimit + 1, 'x');
    const struct {
        const char *name;
        Behaviour behaviour;
        HttpRequest::Kind kind;
        bool ok;
        Failure failure;
    } cases[] = {
        // 1 MB on the wire, 1 GiB unpacked: stops at the limit.
        {"gzip bomb", Behaviour::gzipBomb(), HttpRequest::Kind::Json, false, Failure::TooLarge},
        {"gzip bomb as a picture", Behaviour::gzipBomb(), HttpRequest::Kind::Picture, false, Failure::TooLarge},
        {"body past the limit", Behaviour::fixed(StandInReply::raw(big, "application/octet-stream")),
         HttpRequest::Kind::Json, false, Failure::TooLarge},
        {"the same body as a picture", Behaviour::fixed(StandInReply::raw(big, "application/octet-stream")),
         HttpRequest::Kind::Picture, true, Failure::None},
        // One byte every 100 ms never trips the idle limit; the total limit (1.5 s) ends it.
        {"trickle", Behaviour::trickle(QByteArray(200, ' '), 100), HttpRequest::Kind::Json, false, Failure::TimedOut},
        {"stall", Behaviour::stall(), HttpRequest::Kind::Json, false, Failure::TimedOut},
        {"status 500", Behaviour::status500(), HttpRequest::Kind::Json, true, Failure::None},
        {"not JSON", Behaviour::notJson(), HttpRequest::Kind::Json, true, Failure::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool timed = c.failure == Failure::TimedOut;
        AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), timed ? QStringLiteral("1500") : QStringLiteral("60000"));
        server().setBehaviour(StandInServer::kContentScript, c.behaviour);
        QElapsedTimer clock;
        clock.start();
        HttpRequest request = form(contentScriptUrl(), c.kind);
        if (!timed)
            request.idleTimeoutMs = 60000;
        const HttpResponse response = HttpTransport::perform(request);
        // Ended by the time limit set here, not by the app's own (10 s idle, a minute in all).
        if (timed)
            EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(response.ok, c.ok);
        EXPECT_EQ(response.failure, c.failure);
        EXPECT_LE(response.keptBytes, HttpTransport::replyLimitBytes(c.kind));
        if (!c.ok)
            EXPECT_TRUE(response.body.isEmpty());
    }
}

TEST_F(ReplyLimitsTest, TheStandInBombIsSmallOnTheWireAndUnpacksToAGibibyte)
{
    const QByteArray bomb = DemoSwitches::gzipOfZeros(qint64(1) << 30);
    EXPECT_LT(bomb.size(), 1100 * 1024);
    // The gzip trailer names the unpacked length (mod 2^32): 1 GiB less the rounding.
    const quint32 length = quint32(quint8(bomb.at(bomb.size() - 4))) | quint32(quint8(bomb.at(bomb.size() - 3))) << 8
        | quint32(quint8(bomb.at(bomb.size() - 2))) << 16 | quint32(quint8(bomb.at(bomb.size() - 1))) << 24;
    EXPECT_GT(length, (1u << 30) - 258);
    EXPECT_LE(length, 1u << 30);

    // Under a limit larger than what it unpacks to, the client reads it whole: it is valid gzip.
    AppConfig::instance().setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QString::number(2 * 1024 * 1024));
    server().setBehaviour(StandInServer::kContentScript, Behaviour::gzipBomb(1024 * 1024));
    const HttpResponse response = HttpTransport::perform(form(contentScriptUrl()));
    ASSERT_TRUE(response.ok) << response.error.toStdString();
    EXPECT_EQ(response.body.size(), 1 + 258 * ((1024 * 1024 - 1) / 258));
    EXPECT_EQ(response.body.count('\0'), response.body.size());
}

TEST_F(ReplyLimitsTest, RedirectsNeverCarryTheFormToAnotherHost)
{
    const QString script = QString::fromLatin1(StandInServer::kContentScript);
    const QString foreign = otherHost().baseUrl() + script;
    const struct {
        const char *name;
        QString location;
        int status;
        bool ok;
        bool foreignAsked;   // whether anything reached the other host
        bool localReposted;  // whether the form reached the redirect's target on this host
    } cases[] = {
        {"307 to another host", foreign, 307, false, false, false},
        {"308 to another host", foreign, 308, false, false, false},
        {"302 to another host fetches it without the form", foreign, 302, true, true, false},
        {"303 to another host fetches it without the form", foreign, 303, true, true, false},
        {"307 on the same host re-sends the form", contentScriptUrl(), 307, true, false, true},
        {"redirect to a file", QStringLiteral("file:///etc/passwd"), 307, false, false, false},
        {"redirect to a script", QStringLiteral("javascript:alert(1)"), 302, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        otherHost().clearRequests();
        server().clearRequests();
        server().setBehaviour(QStringLiteral("/moved"), Behaviour::redirect(c.location, c.status));
        const HttpResponse response = HttpTransport::perform(form(server().baseUrl() + QStringLiteral("/moved")));
        EXPECT_EQ(response.ok, c.ok) << response.error.toStdString();
        if (!c.ok)
            EXPECT_EQ(response.failure, Failure::Redirect);
        const auto foreignRequests = otherHost().requests();
        EXPECT_EQ(!foreignRequests.empty(), c.foreignAsked);
        for (const RecordedRequest &r : foreignRequests) {
            EXPECT_EQ(r.method, "GET");
            EXPECT_TRUE(r.body.isEmpty());
            EXPECT_FALSE(r.form.contains("oauth_token"));
        }
        const auto reposted = server().requestsTo(script);
        EXPECT_EQ(!reposted.empty(), c.localReposted);
        for (const RecordedRequest &r : reposted) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.form.value("oauth_token"), "secret-token");
        }
    }
}

TEST(RedirectStep, OnlyHttpNeverDownFromHttpsAndNoBodyToAnotherHost)
{
    const struct {
        const char *from;
        const char *to;
        long status;
        const char *method;
        bool allowed;
        const char *next; // method of the next hop
        bool keepsBody;
        bool keepsHeaders;
    } cases[] = {
        {"https://a.example/x", "http://a.example/y", 302, "GET", false, "", false, false},
        {"https://a.example/x", "http://a.example/y", 307, "POST", false, "", false, false},
        {"http://a.example/x", "https://a.example/y", 301, "GET", true, "GET", false, true},
        {"http://a.example/x", "https://a.example/y", 307, "POST", true, "POST", true, true},
        {"http://a.example:8080/x", "https://a.example/y", 307, "POST", false, "", false, false},
        {"https://a.example/x", "https://a.example/y", 307, "POST", true, "POST", true, true},
        {"https://a.example/x", "https://a.example:8443/y", 307, "POST", false, "", false, false},
        {"https://a.example/x", "https://b.example/y", 308, "POST", false, "", false, false},
        {"https://a.example/x", "https://sub.a.example/y", 307, "POST", false, "", false, false},
        {"https://a.example/x", "https://b.example/y", 302, "POST", true, "GET", false, false},
        {"https://a.example/x", "https://a.example/y", 303, "POST", true, "GET", false, false},
        {"https://a.example/x", "https://b.example/y", 307, "GET", true, "GET", false, false},
        {"http://a.example/x", "file:///etc/passwd", 302, "GET", false, "", false, false},
        {"http://a.example/x", "ftp://a.example/y", 302, "GET", false, "", false, false},
        {"http://a.example/x", "javascript:alert(1)", 302, "GET", false, "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + std::to_string(c.status) + " " + c.method);
        const auto step = HttpTransport::redirectStep(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to)),
                                                      c.status, c.method);
        EXPECT_EQ(step.allowed, c.allowed) << step.why.toStdString();
        if (!c.allowed)
            continue;
        EXPECT_EQ(step.method, QByteArray(c.next));
        EXPECT_EQ(step.keepsBody, c.keepsBody);
        EXPECT_EQ(step.keepsHeaders, c.keepsHeaders);
    }
}

// The quit: every exchange in flight ends at once however long its limits, and later ones do
// not start.
TEST_F(ReplyLimitsTest, CancelEndsHangingExchanges)
{
    AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("60000"));
    HttpTransport::setDefaultIdleTimeoutMs(60000);
    server().setBehaviour(StandInServer::kContentScript, Behaviour::stall());
    const QString url = contentScriptUrl();
    StandInServer &other = otherHost();
    const QString otherUrl = other.baseUrl() + QString::fromLatin1(StandInServer::kContentScript);
    other.setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::trickle(QByteArray(1000, ' '), 50));
    auto hanging = std::async(std::launch::async, [url] { return HttpTransport::perform(form(url)); });
    auto trickling = std::async(std::launch::async, [otherUrl] { return HttpTransport::perform(form(otherUrl)); });
    // Both reached their servers before the quit.
    for (int i = 0; i < 200 && (server().requests().empty() || other.requests().empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(server().requests().empty());
    EXPECT_FALSE(other.requests().empty());

    HttpTransport::cancelAll();
    // Their limits are a minute away: ended before that, as cancelled, only the cancel ended them.
    ASSERT_EQ(hanging.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(trickling.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(hanging.get().failure, Failure::Cancelled);
    EXPECT_EQ(trickling.get().failure, Failure::Cancelled);

    server().clearRequests();
    server().clearBehaviours();
    EXPECT_EQ(HttpTransport::perform(form(url)).failure, Failure::Cancelled);
    EXPECT_TRUE(server().requests().empty());
    HttpTransport::resumeAfterCancel();
    EXPECT_TRUE(HttpTransport::perform(form(url)).ok);
}

}
