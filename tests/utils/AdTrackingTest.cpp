#include "platform/core/Dispatch.h"
#include "server/DemoContent.h"
#include "support/TestSupport.h"
#include "utils/ApplicationUtils.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

class AdTrackingTest : public ServerTest
{
protected:
    QString address(const char *path) const { return m_server->baseUrl() + QLatin1String(path); }

    // Polls the server's request log; the tracking post runs on the global queue.
    bool waitForRequest(const QString &path, int timeoutMs = 30000)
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
    // The server holds the impression until the test lets it go; a call that waited for the
    // server would find it answered, after a few seconds (short of the idle limit).
    auto gate = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = gate->get_future().share();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    server().onPath(QStringLiteral("/track/imp"), [released, answered](const RecordedRequest &) {
        released.wait_for(std::chrono::seconds(5));
        *answered = true;
        return StandInReply::ok();
    });
    ApplicationUtils::requestAdServer(address("/track/imp"), address("/track/clk"));
    EXPECT_FALSE(*answered);

    ASSERT_TRUE(waitForRequest(QStringLiteral("/track/imp")));
    gate->set_value();
    Dispatch::drain();
    EXPECT_TRUE(*answered);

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
