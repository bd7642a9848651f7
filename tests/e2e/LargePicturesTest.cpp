// Pictures far larger than the screen (5600 x 5600, small on the wire) on the news home's rows
// and banner and in the photo-set viewer: each shows decoded for its size, sharp; one that
// declares 20,000 x 20,000 keeps its placeholder; the memory cache stays within its budget and
// the real program stays small. Screenshots go to build/test-output for a look.
#include "home/HomePictures.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "server/DemoContent.h"
#include "support/AppTest.h"
#include "support/LargePictures.h"
#include "support/PhoneSized.h"
#include "viewers/UqCaptionView.h"
#include "viewers/UqPhotoPagesController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace {

constexpr QSize LargeSize{5600, 5600};
// The photo set's third picture, also a row's picture on the news home.
const QString HugeName = QStringLiteral("hills.jpg");

// Every picture of the sample content served as a 5600 x 5600 PNG, but HugeName, a JPEG that
// declares 20,000 x 20,000. The same bytes serve every address: each address is a picture of its
// own to the app.
void serveLargePictures(StandInServer &server)
{
    static const QByteArray large = LargePictures::encoded(LargePictures::squares(LargeSize));
    static const QByteArray huge = LargePictures::jpegDeclaring(QSize(20000, 20000));
    const QStringList names = QDir(server.content().dir() + QStringLiteral("/img")).entryList(QDir::Files);
    ASSERT_TRUE(names.contains(HugeName));
    for (const QString &name : names) {
        const bool isHuge = name == HugeName;
        server.onPath(QStringLiteral("/img/") + name, [isHuge](const RecordedRequest &) {
            return LargePictures::pictureReply(isHuge ? huge : large, isHuge ? "image/jpeg" : "image/png");
        });
    }
}

// The photo set of the sample push: bridge, market and the huge hills.
const QStringList SetNames{QStringLiteral("bridge.jpg"), QStringLiteral("market.jpg"), HugeName};
const QVariantMap PhotoSetPush{{QStringLiteral("type"), 2}, {QStringLiteral("id"), QStringLiteral("2003")},
                               {QStringLiteral("classid"), QStringLiteral("2")}};

class LargePicturesTest : public PhoneSized<AppTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        ImageDownloader::instance().reset();
        startServer();
        serveLargePictures(*server);
        Reachability::setProbe({});
    }
    void TearDown() override
    {
        PhoneSized::TearDown();
        ImageDownloader::instance().reset();
    }
    // Large pictures take a while to decode; the app's own timers stay on the manual clock.
    static void waitForPictures()
    {
        QElapsedTimer waited;
        waited.start();
        do {
            Dispatch::drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (ImageDownloader::instance().downloadsInFlight() > 0 && waited.elapsed() < 60000);
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    NewsVController *firstColumn() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        auto *home = nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
        return home ? qobject_cast<NewsVController *>(home->controllerArray().value(0)) : nullptr;
    }
    static QString nameOf(const ImageView *view) { return QUrl(view->imageUrl()).fileName(); }
    // The views of `root` on screen that show a picture of the server.
    static QList<ImageView *> pictureViews(QWidget *root)
    {
        QList<ImageView *> out;
        for (ImageView *v : root->findChildren<ImageView *>())
            if (!v->imageUrl().isEmpty() && v->isVisibleTo(root) && !v->size().isEmpty())
                out << v;
        return out;
    }
};

TEST_P(LargePicturesTest, ShowSharpAtTheirSizeAndThePictureTooLargeKeepsItsPlaceholder)
{
    launchToMainScreen({{AppDelegate::RemoteNotificationKey, PhotoSetPush}});
    waitForPictures();
    clock.advance(UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);

    // The photo set: each page holds its picture fitted into the page at the largest zoom.
    auto *viewer = qobject_cast<UqPhotoPagesController *>(rootNav()->presentedViewController());
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->pager()->count(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        viewer->setCurrentPhotoIndex(page);
        waitForPictures();
        UqPhotoView *photo = viewer->photoViewAt(page);
        ASSERT_TRUE(photo);
        ASSERT_EQ(nameOf(photo->imageView()) == HugeName, page == 2);
        if (page == 2) {
            EXPECT_FALSE(photo->hasPicture());
            EXPECT_EQ(photo->image().toImage(), UqPhotoView::placeholder().toImage());
            continue;
        }
        EXPECT_TRUE(photo->hasPicture());
        const qreal ratio = photo->devicePixelRatioF();
        const int side = int(std::ceil(qMin(photo->width(), photo->height()) * UqPhotoView::MaxZoom * ratio - 1e-6));
        EXPECT_EQ(photo->image().size(), QSize(side, side));
    }
    viewer->setCurrentPhotoIndex(0);
    waitForPictures();
    clock.advance(UqPhotoView::FadeInMs + UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);
    shownWindow();
    shoot(QStringLiteral("large-pictures-photo-set-%1.png").arg(GetParam().width()));
    viewer->didSelectDoneButton();
    clock.advance(1000);
    ASSERT_FALSE(rootNav()->presentedViewController());

    // The news home: rows and banner hold their pictures decoded to cover their views.
    NewsVController *column = firstColumn();
    ASSERT_TRUE(column);
    clock.advance(HomeViewController::HintMs);
    waitForPictures();
    const QList<ImageView *> views = pictureViews(column->view());
    int rows = 0, banner = 0, huge = 0;
    for (ImageView *v : views) {
        SCOPED_TRACE(nameOf(v).toStdString());
        const bool inBanner = column->mbanner()->isAncestorOf(v);
        (inBanner ? banner : rows) += 1;
        const QImage shown = v->image().toImage();
        if (nameOf(v) == HugeName) {
            ++huge;
            const QImage placeholder = inBanner ? HomePictures::named(QStringLiteral("lunboplaceholder")).toImage()
                                                : Images::named(QStringLiteral("liebiaoplaceholder")).toImage();
            EXPECT_EQ(shown, placeholder);
            continue;
        }
        const QSize pixels = (QSizeF(v->size()) * v->devicePixelRatioF()).toSize();
        EXPECT_GE(shown.width(), pixels.width());
        EXPECT_GE(shown.height(), pixels.height());
        // Covering the view, no more; a picture of the set may serve from its larger copy.
        if (SetNames.contains(nameOf(v)))
            EXPECT_LT(shown.width(), LargeSize.width());
        else
            EXPECT_EQ(shown.width(), qMax(pixels.width(), pixels.height()));
    }
    EXPECT_GE(rows, 3);
    EXPECT_GE(banner, 1);
    EXPECT_GE(huge, 2); // a row and a banner page
    EXPECT_LE(ImageDownloader::instance().memoryBytes(), ImageDownloader::MemoryBudgetBytes);
    shoot(QStringLiteral("large-pictures-home-%1.png").arg(GetParam().width()));
}

INSTANTIATE_TEST_SUITE_P(Screens, LargePicturesTest, ::testing::Values(Screen::Small, Screen::Large),
                         [](const auto &info) { return QStringLiteral("w%1").arg(info.param.width()).toStdString(); });

// The real program, launched by the push of the photo set over the news home, every picture
// 5600 x 5600: it stays well below what decoding them whole would take.
TEST(LargePicturesProcessTest, TheProgramStaysSmallWithPicturesFarLargerThanTheScreen)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    serveLargePictures(server);
    QTemporaryDir data;
    QFile payload(data.path() + QStringLiteral("/launch.json"));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write(R"({"type":2,"id":"2003","classid":"2","url":""})");
    payload.close();

    const QString shot = testOutputPath(QStringLiteral("qiyu-large-pictures.png"));
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), data.path() + QStringLiteral("/app"));
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("20000"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {QStringLiteral("--push"), payload.fileName()});
    ASSERT_TRUE(app.waitForStarted(10000));
    const ProcessRun run = followProcess(app, 90000, "VmHWM", 50);
    const qint64 peakKb = run.peakKb;
    const bool ended = run.ended;
    server.stop();
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    // The home's rows and banner and the set's pages all asked for their pictures.
    for (const char *name : {"bridge.jpg", "market.jpg", "hills.jpg", "lab.jpg", "tide.jpg", "lantern.jpg"})
        EXPECT_FALSE(server.requestsTo(QStringLiteral("/img/") + QLatin1String(name)).empty()) << name;
    // The set's first picture fills the screen: its squares show in both colours.
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    QSet<QRgb> colours;
    for (int y = 150; y < 400; y += 3)
        for (int x = 10; x < 310; x += 3)
            colours.insert(screen.pixel(x, y) & 0xf0f0f0);
    EXPECT_TRUE(colours.contains(QColor(30, 120, 200).rgb() & 0xf0f0f0));
    EXPECT_TRUE(colours.contains(QColor(240, 180, 40).rgb() & 0xf0f0f0));
    RecordProperty("peak_resident_kb", std::to_string(peakKb));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 600 * 1024) << "peak resident memory " << peakKb << " kB";
}

}
