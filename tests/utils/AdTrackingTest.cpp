#include "platform/core/Dispatch.h"
#include "server/DemoContent.h"
#include "support/TestSupport.h"
#include "utils/ApplicationUtils.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

class AdTrackingTest : public ServerTest
{
protected:
    QString address(const char *path) const { return m_server->baseUrl() + QLatin1String(path); }

    // Polls the server's request log; the tracking post runs on the global queue.
    bool waitForRequest(const QString &path, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (server().requestsTo(path).empty() && t.elapsed() < timeoutMs)
            QThread::msleep(5);
        return !server().requestsTo(path).empty();
    }
};

TEST_F(AdTrackingTest, ReturnsAtOnceAndPostsTheImpressionOnce)
{
    server().setBehaviour(QStringLiteral("/track/imp"), Behaviour::delay(2000));
    QElapsedTimer t;
    t.start();
    ApplicationUtils::requestAdServer(address("/track/imp"), address("/track/clk"));
    EXPECT_LT(t.elapsed(), 200);

    ASSERT_TRUE(waitForRequest(QStringLiteral("/track/imp")));
    server().stop(); // ends the delay instead of waiting it out
    Dispatch::drain();

    const auto hits = server().requestsTo(QStringLiteral("/track/imp"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_TRUE(hits[0].body.isEmpty());
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/track/clk")).empty());
}

TEST_F(AdTrackingTest, ChoiceOfAddress)
{
    struct Case { const char *name; QString impression, click; QString expectedPath; };
    const Case cases[] = {
        {"click when no impression", "", address("/track/clk"), "/track/clk"},
        {"impression alone", address("/track/imp"), "", "/track/imp"},
        {"neither", "", "", ""},
        // Addresses come from server replies: only web addresses are posted, and a refused
        // impression address does not fall back to the click address.
        {"file address", "file:///etc/hosts", address("/track/clk"), ""},
        {"ftp address", "", "ftp://127.0.0.1/track/clk", ""},
        {"not an address", "", "track/clk", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        ApplicationUtils::requestAdServer(c.impression, c.click);
        Dispatch::drain();
        const auto all = server().requests();
        if (c.expectedPath.isEmpty()) {
            EXPECT_TRUE(all.empty());
        } else {
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].path, c.expectedPath);
        }
    }
    EXPECT_EQ(server().content().state(QStringLiteral("trackingHits")).toArray().size(), 2);
}

}
