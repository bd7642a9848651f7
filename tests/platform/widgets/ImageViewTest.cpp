/*
 * Checks ImageView against a local test server. A placeholder shows until the picture arrives, and
 * views asking for the same address share one download. Later views are answered from memory,
 * while failures and non-web addresses keep the placeholder. A picture set by hand is not replaced
 * by a download that ends after it.
 */
#include "platform/core/DataFolders.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

class ImageViewTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The downloader is reset before and after each test, so a picture loaded by another test
        // is never answered from memory here.
        ImageDownloader::instance().reset();
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // /pic.png answers with the 40 by 30 picture encoded above, /missing.png with a 404.
        server().onPath("/pic.png", [this](const RecordedRequest &) { return StandInReply::raw(png, "image/png"); });
        server().onPath("/missing.png", [](const RecordedRequest &) { return StandInReply::raw("no", "text/plain", 404); });
    }
    void TearDown() override
    {
        ImageDownloader::instance().reset();
        ServerTest::TearDown();
    }
    QString url(const char *path) const { return m_server->baseUrl() + QLatin1String(path); }
    QByteArray png;
};

TEST_F(ImageViewTest, PlaceholderUntilThePictureArrivesOnceForAllViews)
{
    const QPixmap placeholder = Images::filled(Qt::gray, QSize(4, 4));
    ImageView a, b;
    QSignalSpy loadedA(&a, &ImageView::imageLoaded);
    QSignalSpy loadedB(&b, &ImageView::imageLoaded);
    a.setImageUrl(url("/pic.png"), placeholder);
    b.setImageUrl(url("/pic.png"), placeholder);
    EXPECT_EQ(a.image().size(), QSize(4, 4));
    ASSERT_TRUE(loadedA.wait(5000));
    // B may already have been signalled while the test waited for A; wait() only sees new
    // emissions, so it is called only when B has nothing yet.
    if (loadedB.isEmpty())
        ASSERT_TRUE(loadedB.wait(5000));
    EXPECT_TRUE(loadedA.first().first().toBool());
    EXPECT_EQ(a.image().size(), QSize(40, 30));
    EXPECT_EQ(b.image().size(), QSize(40, 30));
    // Both views asked at the same time, yet the server saw only one request.
    EXPECT_EQ(server().requestsTo("/pic.png").size(), 1u);

    // Answered from memory at once afterwards.
    ImageView c;
    // There is no wait: the picture in memory is set within this call.
    c.setImageUrl(url("/pic.png"));
    EXPECT_EQ(c.image().size(), QSize(40, 30));
    EXPECT_TRUE(QDir(DataFolders::cachesFile("pictures")).exists());
}

TEST_F(ImageViewTest, FailuresKeepThePlaceholderAndOnlyWebAddressesLoad)
{
    const QPixmap placeholder = Images::filled(Qt::gray, QSize(4, 4));
    ImageView v;
    QSignalSpy loaded(&v, &ImageView::imageLoaded);
    v.setImageUrl(url("/missing.png"), placeholder);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_FALSE(loaded.first().first().toBool());
    EXPECT_EQ(v.image().size(), QSize(4, 4));

    for (const char *address : {"file:///etc/hostname", "qrc:/pictures/x.png", "", "javascript:alert(1)"}) {
        loaded.clear();
        v.setImageUrl(QString::fromLatin1(address), placeholder);
        // Nothing is waited for before this check, so a refused address must be signalled inside
        // setImageUrl.
        ASSERT_EQ(loaded.size(), 1) << address; // refused at once
        EXPECT_FALSE(loaded.first().first().toBool()) << address;
        EXPECT_EQ(v.image().size(), QSize(4, 4)) << address;
    }

    // A later address wins over a load still under way.
    v.setImageUrl(url("/pic.png"), placeholder);
    v.setImage(Images::filled(Qt::red, QSize(7, 7)));
    // The test waits for the abandoned download to finish; the view must still show the 7 by 7
    // picture set by hand, not the 40 by 30 one.
    ASSERT_TRUE(QTest::qWaitFor([] { return ImageDownloader::instance().downloadsInFlight() == 0; }, 5000));
    EXPECT_EQ(v.image().size(), QSize(7, 7));
}

} // namespace
