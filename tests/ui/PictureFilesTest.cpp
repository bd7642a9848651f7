/*
 * Checks picture scaling and colour images in ImageCommon, then the ImageSaveHelper cache: file
 * names made from addresses, downloads into the cache folder, error replies, and JPEG storage
 * sized to a box. The ImageSaveHelperTest fixture serves one PNG and one 404 page from the test
 * server, runs queued work through a manual scheduler and Dispatch::drain, and keeps the file name
 * from each ImageSaveHelper notification in posted. Each test then reads its results from the
 * disk, the server's request log and that list.
 */
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "support/TestSupport.h"
#include "ui/ImageCommon.h"
#include "ui/ImageSaveHelper.h"
#include "utils/FileExistUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Solid RGB32 picture. The tests check that the centre pixel keeps this colour after scaling, so
// the content survives and not only the size.
QImage filled(QSize size, QColor color = Qt::magenta)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(ImageCommon, ScalingCoversTheTargetAndNeverEnlarges)
{
    struct Case { QSize picture; QSize target; bool highQuality; QSize result; };
    // Each case scales to cover the target but never enlarges. For example, 1000 x 500 into 400 x
    // 400 takes the larger factor, max(0.4, 0.8) = 0.8, and gives 800 x 400. 1 x 5000 into 10 x 10
    // would need a factor of 10, so it stays as it is.
    const Case cases[] = {
        {{100, 100}, {200, 200}, false, {100, 100}},
        {{1000, 500}, {400, 400}, false, {800, 400}},
        {{1000, 500}, {200, 200}, true, {800, 400}},   // doubled to 400 x 400
        {{3000, 2000}, {375, 667}, true, {2001, 1334}}, // cover 750 x 1334 at 0.667
        {{640, 960}, {320, 480}, false, {320, 480}},
        {{1, 5000}, {10, 10}, false, {1, 5000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QImage scaled = ImageCommon::scaledToSize(filled(c.picture), c.target, c.highQuality);
        EXPECT_EQ(scaled.size(), c.result);
        EXPECT_EQ(scaled.pixelColor(scaled.width() / 2, scaled.height() / 2), QColor(Qt::magenta));
    }
    // An image already at the target size must come back sharing its data (same cacheKey), and a
    // null image stays null.
    const QImage same = filled({320, 480});
    EXPECT_EQ(ImageCommon::scaledToSize(same, {320, 480}).cacheKey(), same.cacheKey());
    EXPECT_TRUE(ImageCommon::scaledToSize(QImage(), {10, 10}).isNull());
}

TEST(ImageCommon, ColourPictures)
{
    const QImage dot = ImageCommon::imageWithColor(Qt::red);
    EXPECT_EQ(dot.size(), QSize(1, 1));
    EXPECT_EQ(dot.pixelColor(0, 0), QColor(Qt::red));
    // The result takes the rect's size. Pixel (2, 2) lies before the (10, 5) offset and must stay
    // fully transparent, while (15, 10) is blue.
    const QImage framed = ImageCommon::imageWithColor(Qt::blue, QRect(10, 5, 30, 20));
    EXPECT_EQ(framed.size(), QSize(30, 20));
    EXPECT_EQ(framed.pixelColor(15, 10), QColor(Qt::blue));
    EXPECT_EQ(framed.pixelColor(2, 2).alpha(), 0);
}

class ImageSaveHelperTest : public ServerTest
{
protected:
    // The scheduler is replaced only after the base SetUp. TearDown undoes the steps in reverse
    // order, so the observer and the scheduler are gone before the server is torn down.
    void SetUp() override
    {
        ServerTest::SetUp();
        Scheduler::setCurrent(&clock);
        FileExistUtil::checkComplainsImageCache();
        // Encodes a 24 x 16 green PNG once. It is served for the path containing a space, while
        // the other path answers with a 404 HTML page.
        QImage png = filled({24, 16}, Qt::green);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        server().onPath("/pics/a b.png", [this](const RecordedRequest &) {
            return StandInReply::raw(m_png, "image/png");
        });
        server().onPath("/pics/gone.png", [](const RecordedRequest &) {
            return StandInReply::raw("<html>not found</html>", "text/html", 404);
        });
        // Each notification appends its FileNameKey value, so tests can count the posts and
        // compare the paths.
        NotificationCenter::instance().addObserver(ImageSaveHelper::Notification, &m_receiver, [this](const Notification &n) {
            posted << n.userInfo.value(ImageSaveHelper::FileNameKey).toString();
        });
    }
    void TearDown() override
    {
        // The observer must be removed before m_receiver is destroyed along with the fixture.
        NotificationCenter::instance().removeObserver(&m_receiver);
        Scheduler::setCurrent(nullptr);
        ServerTest::TearDown();
    }
    QString address(const QString &path) { return server().baseUrl() + path; }

    ManualScheduler clock;
    QByteArray m_png;
    QObject m_receiver;
    QStringList posted;
};

TEST_F(ImageSaveHelperTest, FileNamesStayInsideTheCacheFolder)
{
    // Addresses whose Base64 holds "/" and one too long for a file name.
    const QStringList addresses = {"http://x.cn/?\?>?", "http://x.cn/" + QString(400, u'图')};
    for (const QString &a : addresses) {
        // Every name must be a single path component of at most 64 characters, whether the
        // address's Base64 holds a slash or the address is far too long.
        const QString name = ImageSaveHelper::parserStr(a);
        EXPECT_FALSE(name.contains(u'/'));
        EXPECT_LE(name.size(), 64);
        EXPECT_TRUE(FileExistUtil::isPlainFileName(name));
    }
    EXPECT_NE(ImageSaveHelper::parserStr(addresses[0]), ImageSaveHelper::parserStr(addresses[1]));
    EXPECT_EQ(ImageSaveHelper::cacheFolder(), DataFolders::caches() + "/ImageCaches");
    // isExistFile is expected to answer false for the folder path itself.
    EXPECT_FALSE(ImageSaveHelper::isExistFile(ImageSaveHelper::cacheFolder()));
}

TEST_F(ImageSaveHelperTest, DownloadsOnceThenAnswersTheCachedFile)
{
    auto *view = new ImageView;
    const QString url = address("/pics/a b.png");
    // With no cached file, the call answers an empty string at once and shows a 12-frame, 1000 ms
    // loading animation on the view. The download completes once Dispatch::drain runs the queued
    // work.
    EXPECT_EQ(ImageSaveHelper::saveImageForStr(url, view), "");
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->animationImages().size(), 12);
    EXPECT_EQ(view->animationDuration(), 1000);
    Dispatch::drain();

    // The cached file lives in the folder under parserStr of the whole address.
    const QString path = ImageSaveHelper::cacheFolder() + u'/' + ImageSaveHelper::parserStr(url);
    EXPECT_TRUE(ImageSaveHelper::isExistFile(path));
    EXPECT_EQ(QImageReader(path).size(), QSize(24, 16));
    EXPECT_EQ(posted, QStringList{path});
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->image().size(), QSize(24, 16));
    ASSERT_EQ(server().requestsTo("/pics/a b.png").size(), 1u);

    // Once the file exists, both the string form and the QUrl form answer its path at once. The
    // string form still posts a notification, and the request count stays at 1.
    EXPECT_EQ(ImageSaveHelper::saveImageForStr(url), path);
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(ImageSaveHelper::saveImageForUrl(QUrl(url)), path);
    Dispatch::drain();
    EXPECT_EQ(server().requestsTo("/pics/a b.png").size(), 1u);
    delete view;
}

TEST_F(ImageSaveHelperTest, AnErrorReplyIsNoPicture)
{
    auto *view = new ImageView;
    auto *button = new Button;
    const QString url = address("/pics/gone.png");
    const QString path = ImageSaveHelper::cacheFolder() + u'/' + ImageSaveHelper::parserStr(url);
    // A 404 reply writes no picture, only a marker file named path + "_nonedata". It posts
    // NoneDataPath in place of a file name, and NoneDataPath itself must load as a picture.
    EXPECT_EQ(ImageSaveHelper::saveImageForStr(url, view), "");
    Dispatch::drain();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(path + "_nonedata"));
    EXPECT_EQ(posted, QStringList{ImageSaveHelper::NoneDataPath});
    EXPECT_FALSE(view->isAnimating());
    EXPECT_TRUE(view->image().isNull());
    EXPECT_FALSE(QPixmap(ImageSaveHelper::NoneDataPath).isNull());

    // Downloading a good address into the same path gives the button that picture for both its
    // Normal and Selected states.
    ImageSaveHelper::saveImageOrgView(QUrl(address("/pics/a b.png")), path, button);
    Dispatch::drain();
    EXPECT_EQ(button->image(Button::Normal).size(), QSize(24, 16));
    EXPECT_EQ(button->image(Button::Selected).size(), QSize(24, 16));
    // With an empty URL and no view, the call is expected to answer the given path.
    EXPECT_EQ(ImageSaveHelper::saveImage(QUrl(), path, nullptr), path);
    delete view;
    delete button;
}

TEST_F(ImageSaveHelperTest, StoredJpegFitsTheBox)
{
    struct Case { QSize picture; QSize box; QSize stored; };
    // A zero box halves 640 x 960 but keeps 300 x 200. A real box is fitted inside with
    // proportions kept: 300 x 900 into 600 x 300 takes min(2, 1/3) and stores 100 x 300.
    const Case cases[] = {
        {{640, 960}, {0, 0}, {320, 480}},
        {{300, 200}, {0, 0}, {300, 200}},
        {{1000, 200}, {500, 500}, {500, 100}},
        {{300, 900}, {600, 300}, {100, 300}},
    };
    QStringList paths;
    for (const Case &c : cases) {
        const QString path = ImageSaveHelper::saveImageForNSData(filled(c.picture), c.box);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(ImageSaveHelper::cacheFolder()).absolutePath());
        EXPECT_TRUE(QFileInfo(path).fileName().endsWith(".jpg"));
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.stored);
        paths << path;
    }
    // Four distinct paths remain, so each save gets its own file in the cache folder.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), 4);
    // A null image stores nothing and answers an empty string.
    EXPECT_EQ(ImageSaveHelper::saveImageForNSData(QImage(), {0, 0}), "");
    // Without the folder nothing is stored, and no path claims otherwise.
    QDir(ImageSaveHelper::cacheFolder()).removeRecursively();
    EXPECT_EQ(ImageSaveHelper::saveImageForNSData(filled({10, 10}), {0, 0}), "");
}

} // namespace
