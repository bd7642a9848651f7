// The picture downloader's bounds against a misbehaving server: the picture size limit on the
// decoded bytes, and the total time limit on the manual clock.
#include "platform/core/AppConfig.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/ImageDownloader.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

class ImageDownloaderLimitsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ImageDownloader::instance().reset();
        Scheduler::setCurrent(&clock);
        AppConfig::instance().setValue(QStringLiteral("PICTURE_REPLY_LIMIT_BYTES"), QString::number(64 * 1024));
        AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("5000"));
    }
    void TearDown() override
    {
        ImageDownloader::instance().reset();
        Scheduler::setCurrent(nullptr);
        ServerTest::TearDown();
    }
    // Loads `path` and waits for the answer; nothing when none came. The downloader's own limits
    // (the manual clock's) are never reached here: only a stuck download takes this long.
    std::optional<QImage> load(const char *path, int waitMs = 30000)
    {
        std::optional<QImage> answer;
        ImageDownloader::instance().load(QUrl(m_server->baseUrl() + QLatin1String(path)),
                                         ImageDownloader::Target::whole(), nullptr,
                                         [&answer](const QImage &image) { answer = image; });
        QElapsedTimer t;
        t.start();
        while (!answer && t.elapsed() < waitMs)
            QTest::qWait(10);
        return answer;
    }
    static QByteArray png(int side)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP"); // uncompressed, so its size is known: side² × 4 bytes and more
        return bytes;
    }
    ManualScheduler clock;
};

TEST_F(ImageDownloaderLimitsTest, PicturesPastTheLimitAreRefusedHoweverSmallOnTheWire)
{
    const struct {
        const char *name;
        Behaviour behaviour;
        bool loads;
    } cases[] = {
        {"small picture", Behaviour::fixed(StandInReply::raw(png(64), "image/bmp")), true},       // 16 KiB
        {"large picture", Behaviour::fixed(StandInReply::raw(png(256), "image/bmp")), false},     // 256 KiB
        {"gzip bomb", Behaviour::gzipBomb(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ImageDownloader::instance().reset();
        server().setBehaviour(QStringLiteral("/pic"), c.behaviour);
        QElapsedTimer t;
        t.start();
        const auto image = load("/pic");
        ASSERT_TRUE(image);
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(!image->isNull(), c.loads);
    }
}

TEST_F(ImageDownloaderLimitsTest, ATricklingPictureEndsAtTheTotalLimit)
{
    server().setBehaviour(QStringLiteral("/slow"), Behaviour::trickle(png(64), 20));
    std::optional<QImage> answer;
    ImageDownloader::instance().load(QUrl(m_server->baseUrl() + QStringLiteral("/slow")),
                                     ImageDownloader::Target::whole(), nullptr,
                                     [&answer](const QImage &image) { answer = image; });
    ASSERT_FALSE(clock.scheduledDelays().empty());
    EXPECT_EQ(clock.scheduledDelays().back(), 5000);
    // The server has the request and trickles its bytes; the total limit falls due regardless.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server().requestsTo(QStringLiteral("/slow")).empty(); }, 30000));
    QTest::qWait(100);
    EXPECT_FALSE(answer);
    clock.advance(4999);
    QTest::qWait(100);
    EXPECT_FALSE(answer);
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_TRUE(answer->isNull());
}

}
