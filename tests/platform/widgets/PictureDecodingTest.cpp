// Pictures from the server are decoded for the size they are shown at, never past the pixel
// limit, and kept in memory within a byte budget; the disk cache survives its folder being
// emptied.
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ZoomingImagePage.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "support/LargePictures.h"
#include "support/PngFormats.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

class PictureDecodingTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ImageDownloader::instance().reset();
    }
    void TearDown() override
    {
        ImageDownloader::instance().reset();
        ServerTest::TearDown();
    }
    QString serve(const QString &path, const QByteArray &bytes, const QByteArray &type = "image/png")
    {
        server().onPath(path, [bytes, type](const RecordedRequest &) { return LargePictures::pictureReply(bytes, type); });
        return m_server->baseUrl() + path;
    }
    static void waitForDownloads()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return ImageDownloader::instance().downloadsInFlight() == 0; }, 20000));
    }
    // The answer of a load for `target`, waited for (really, briefly).
    static std::optional<QImage> load(const QString &url, ImageDownloader::Target target)
    {
        std::optional<QImage> answer;
        ImageDownloader::instance().load(QUrl(url), target, nullptr, [&answer](const QImage &image) { answer = image; });
        QElapsedTimer t;
        t.start();
        while (!answer && t.elapsed() < 20000)
            QTest::qWait(5);
        return answer;
    }

    ManualScheduler clock;
};

TEST_F(PictureDecodingTest, AViewGetsThePictureDecodedForItsSizeAndMode)
{
    const QByteArray wide = LargePictures::encoded(LargePictures::squares(QSize(2000, 1000)));
    const QByteArray small = LargePictures::encoded(LargePictures::squares(QSize(40, 30)));
    const QSize screen = Screen::size();
    const struct {
        const char *name;
        QSize view;
        ImageView::ContentMode mode;
        bool large;
        QSize decoded;
    } cases[] = {
        {"stretched over the view", {100, 100}, ImageView::ContentMode::ScaleToFill, true, {200, 100}},
        {"filling the view", {100, 100}, ImageView::ContentMode::AspectFill, true, {200, 100}},
        {"fitted into the view", {100, 100}, ImageView::ContentMode::AspectFit, true, {100, 50}},
        {"shown at its own size", {100, 100}, ImageView::ContentMode::Center, true, {2000, 1000}},
        {"smaller than the view", {100, 100}, ImageView::ContentMode::ScaleToFill, false, {40, 30}},
        // Not laid out yet: for the screen, which is as large as it will show.
        {"no size yet", {0, 0}, ImageView::ContentMode::AspectFit, true, {screen.width(), screen.width() / 2}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = serve(QStringLiteral("/pic%1.png").arg(++n), c.large ? wide : small);
        const QPixmap placeholder = Images::filled(Qt::gray, QSize(4, 4));
        ImageView view;
        view.resize(c.view);
        view.setContentMode(c.mode);
        QSignalSpy loaded(&view, &ImageView::imageLoaded);
        view.setImageUrl(url, placeholder);
        ASSERT_TRUE(loaded.wait(20000));
        EXPECT_TRUE(loaded.first().first().toBool());
        EXPECT_EQ(view.image().size(), c.decoded);
    }
}

TEST_F(PictureDecodingTest, AViewThatGrowsGetsASharperCopyFromTheDiskCache)
{
    const QString url = serve(QStringLiteral("/wide.png"),
                              LargePictures::encoded(LargePictures::squares(QSize(2000, 1000))));
    ImageView view;
    view.resize(50, 50);
    view.show(); // a hidden view learns its size only when shown
    QSignalSpy loaded(&view, &ImageView::imageLoaded);
    view.setImageUrl(url);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(view.image().size(), QSize(100, 50));

    view.resize(300, 300);
    waitForDownloads();
    EXPECT_EQ(view.image().size(), QSize(600, 300));
    // Smaller again: the sharper copy serves.
    view.resize(80, 80);
    waitForDownloads();
    EXPECT_EQ(view.image().size(), QSize(600, 300));
    EXPECT_EQ(loaded.size(), 1); // the same picture, not a new load
    EXPECT_EQ(server().requestsTo(QStringLiteral("/wide.png")).size(), 1u);

    // Another view of that size or smaller is answered from memory at once.
    ImageView other;
    other.resize(150, 150);
    other.setImageUrl(url);
    EXPECT_EQ(other.image().size(), QSize(600, 300));
}

// The full-window browser: the pages near the one on show load their pictures for the window at
// the largest zoom, the small copies handed over standing in; pages further away give them back.
TEST_F(PictureDecodingTest, TheBrowserDecodesForTheWindowAtItsLargestZoom)
{
    Scheduler::setCurrent(&clock);
    const QPixmap small = Images::filled(Qt::gray, QSize(30, 20));
    QList<PhotoBrowser::Entry> entries;
    for (int i = 0; i < 3; ++i)
        entries << PhotoBrowser::Entry{small, nullptr,
                                       serve(QStringLiteral("/page%1.png").arg(i),
                                             LargePictures::encoded(LargePictures::squares(QSize(3000, 2000))))};
    entries << PhotoBrowser::Entry{small, nullptr}; // a picture without an address
    AppWindow::instance()->show();
    auto *browser = new PhotoBrowser(entries, 0);
    browser->show();
    waitForDownloads();
    const QList<ZoomingImagePage *> pages = browser->findChildren<ZoomingImagePage *>();
    ASSERT_EQ(pages.size(), 4);
    const auto shown = [&pages](int i) { return pages[i]->imageView()->image().size(); };
    // The window fitted at the largest zoom: four times its width, the height in proportion.
    const int wide = int(browser->width() * PhotoBrowser::MaxZoom);
    const QSize large(wide, int(std::ceil(wide * 2000.0 / 3000.0)));
    EXPECT_EQ(shown(0), large);
    EXPECT_EQ(shown(1), large);
    EXPECT_EQ(shown(2), small.size());

    browser->setCurrentIndex(3);
    waitForDownloads();
    EXPECT_EQ(shown(0), small.size());
    EXPECT_EQ(shown(1), small.size());
    EXPECT_EQ(shown(2), large);
    EXPECT_EQ(shown(3), small.size());
    browser->dismiss();
    clock.advance(PhotoBrowser::ZoomMs);
    AppWindow::destroy();
    Scheduler::setCurrent(nullptr);
}

// Decoded at a quarter of its size, a picture of any PNG kind looks as the whole picture scaled
// down: a one-bit palette is no black-and-white noise, 16-bit alpha no stripes.
TEST_F(PictureDecodingTest, EveryPngKindDecodedSmallerLooksAsTheWholePictureScaled)
{
    const QSize size(400, 300), shown(100, 75);
    int n = 0;
    for (const PngFormats::Format &format : PngFormats::all()) {
        SCOPED_TRACE(format.name);
        const QByteArray bytes = PngFormats::encode(format, size);
        const QString url = serve(QStringLiteral("/kind%1.png").arg(++n), bytes);
        const auto answer = load(url, ImageDownloader::Target::fitting(shown));
        ASSERT_TRUE(answer);
        const PngFormats::Difference d = PngFormats::difference(*answer, PngFormats::wholeThenScaled(bytes, shown));
        EXPECT_TRUE(PngFormats::sameSquares(d)) << "mean " << d.mean << ", largest " << d.largest;
    }
}

TEST_F(PictureDecodingTest, PicturesDeclaredPastFiftyMegapixelsAreNotDecoded)
{
    // JPEGs decode scaled down as they are read, so that nothing else would stop even the largest.
    const struct {
        const char *name;
        QSize size;
        bool decoded;
    } cases[] = {
        {"at the limit", {8000, 6250}, true},
        {"one row past it", {8000, 6251}, false},
        {"20,000 x 20,000", {20000, 20000}, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = serve(QStringLiteral("/declared%1.jpg").arg(++n), LargePictures::jpegDeclaring(c.size),
                                  "image/jpeg");
        const auto answer = load(url, ImageDownloader::Target::covering(QSize(100, 100)));
        ASSERT_TRUE(answer);
        EXPECT_EQ(!answer->isNull(), c.decoded);
    }

    // In a view the placeholder stays.
    const QString huge = serve(QStringLiteral("/huge.jpg"), LargePictures::jpegDeclaring(QSize(20000, 20000)),
                               "image/jpeg");
    const QPixmap placeholder = Images::filled(Qt::gray, QSize(4, 4));
    ImageView view;
    view.resize(100, 100);
    QSignalSpy loaded(&view, &ImageView::imageLoaded);
    view.setImageUrl(huge, placeholder);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.first().first().toBool());
    EXPECT_EQ(view.image().toImage(), placeholder.toImage());
}

TEST_F(PictureDecodingTest, TheMemoryCacheKeepsWithinItsBudget)
{
    const qint64 budget = ImageDownloader::MemoryBudgetBytes;
    // Each 4 MiB decoded: the seventeenth is past the budget. Every address is a picture of its own.
    const QByteArray bytes = LargePictures::encoded(LargePictures::squares(QSize(1024, 1024)));
    QStringList urls;
    for (int i = 0; i < 20; ++i)
        urls << serve(QStringLiteral("/p%1.png").arg(i), bytes);
    for (const QString &url : std::as_const(urls)) {
        const auto answer = load(url, ImageDownloader::Target::whole());
        ASSERT_TRUE(answer && !answer->isNull()) << url.toStdString();
        EXPECT_LE(ImageDownloader::instance().memoryBytes(), budget) << url.toStdString();
    }
    // The latest are kept, the oldest went.
    EXPECT_FALSE(ImageDownloader::instance().cached(QUrl(urls.last()), ImageDownloader::Target::whole()).isNull());
    EXPECT_TRUE(ImageDownloader::instance().cached(QUrl(urls.first()), ImageDownloader::Target::whole()).isNull());

    // A picture larger than the whole budget is answered but not kept.
    const QString big = serve(QStringLiteral("/big.jpg"), LargePictures::jpegDeclaring(QSize(4200, 4200)), "image/jpeg");
    const auto answer = load(big, ImageDownloader::Target::whole());
    ASSERT_TRUE(answer && !answer->isNull());
    EXPECT_LE(ImageDownloader::instance().memoryBytes(), budget);
    EXPECT_TRUE(ImageDownloader::instance().cached(QUrl(big), ImageDownloader::Target::whole()).isNull());
}

TEST_F(PictureDecodingTest, PicturesAreKeptOnDiskAfterTheCachesFolderWasEmptied)
{
    const QByteArray bytes = LargePictures::encoded(LargePictures::squares(QSize(64, 48)));
    const QString before = serve(QStringLiteral("/before.png"), bytes);
    const QString during = serve(QStringLiteral("/during.png"), bytes);
    const QString after = serve(QStringLiteral("/after.png"), bytes);
    server().setBehaviour(QStringLiteral("/during.png"), Behaviour::delay(300));
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        warnings << m;
    });
    const auto loads = [](const QString &url) {
        return load(url, ImageDownloader::Target::whole()).value_or(QImage()).size() == QSize(64, 48);
    };
    ASSERT_TRUE(loads(before));
    // What clearing the cache leaves, while a download is under way: the caches folder, empty.
    std::optional<QImage> answer;
    ImageDownloader::instance().load(QUrl(during), ImageDownloader::Target::whole(), nullptr,
                                     [&answer](const QImage &image) { answer = image; });
    for (const QFileInfo &entry : QDir(DataFolders::caches()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ASSERT_TRUE(entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath()));
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(loads(after));

    // The next start asks the disk cache, not the server.
    ImageDownloader::instance().reset();
    EXPECT_TRUE(loads(during));
    EXPECT_TRUE(loads(after));
    qInstallMessageHandler(previous);
    EXPECT_EQ(server().requestsTo(QStringLiteral("/during.png")).size(), 1u);
    EXPECT_EQ(server().requestsTo(QStringLiteral("/after.png")).size(), 1u);
    EXPECT_EQ(warnings.filter(QStringLiteral("QNetworkDiskCache")), QStringList());
}

}
