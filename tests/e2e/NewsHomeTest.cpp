// The news home from the start of the app against the stand-in server: columns, banner, rows
// with pictures, a column switch, a pull to refresh and one page more; then a start without a
// network that shows the cached rows. Screenshots go to build/test-output for a look.
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "server/StandInServer.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/CycleScrollView.h"
#include "ui/SegmentTableView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

class NewsHomeTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_GT(server.start(0), 0);
        AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), server.baseUrl());
        Reachability::setProbe({});
    }
    void TearDown() override
    {
        Dispatch::drain();
        AppTest::TearDown();
        server.stop();
        Reachability::setProbe({});
        AppConfig::instance().reset();
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // Closes the app and makes a new one over the same data folder.
    void restartKeepingData()
    {
        Dispatch::drain();
        UiTest::TearDown();
        delegate.reset();
        flushDeletes();
        UiTest::SetUp();
        delegate = std::make_unique<AppDelegate>();
    }
    NewsVController *page(int index) const { return qobject_cast<NewsVController *>(home()->controllerArray().value(index)); }
    QImage shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage image = delegate->getWindow()->grab().toImage();
        image.save(testOutputPath(name));
        return image;
    }
    // Whether a stretch of the window shows a picture rather than flat colour.
    static bool hasPicture(const QImage &image, const QRect &area)
    {
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); y += 3)
            for (int x = area.left(); x <= area.right(); x += 3)
                colours.insert(image.pixel(x, y));
        return colours.size() > 40;
    }
    std::vector<RecordedRequest> pages()
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : server.requestsFor(QStringLiteral("get_news_list")))
            if (r.form.contains(QStringLiteral("page")))
                out.push_back(r);
        return out;
    }

    StandInServer server;
};

TEST_F(NewsHomeTest, ReadingTheHomeThenStartingAgainOffline)
{
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    EXPECT_GE(home()->controllerArray().size(), 3);
    EXPECT_GE(home()->segmentTable()->cellDataSource().size(), 3);
    NewsVController *first = page(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->newsItemFrames().size(), 10);
    ASSERT_TRUE(first->mbanner());
    EXPECT_EQ(first->foucusData().size(), 5);
    settleWithPictures();
    const QImage start = shoot(QStringLiteral("news-home-1-first-column.png"));
    EXPECT_TRUE(hasPicture(start, QRect(0, 110, 320, 140))) << "banner picture";
    EXPECT_TRUE(hasPicture(start, QRect(0, 260, 320, 250))) << "rows with pictures";

    // The first-run hint goes after five seconds; then another column by a tap on its title.
    EXPECT_TRUE(home()->hintOverlay());
    clock.advance(HomeViewController::HintMs);
    EXPECT_FALSE(home()->hintOverlay());
    shownWindow();
    Finger(delegate->getWindow()).tap(QPoint(SegmentTableView::ItemWidth + SegmentTableView::ItemWidth / 2, 22),
                                      home()->segmentTable());
    settleWithPictures();
    NewsVController *second = page(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->classid, "2388");
    EXPECT_EQ(second->newsItemFrames().size(), 10);
    EXPECT_EQ(home()->segmentTable()->lastIndex(), 1);
    shoot(QStringLiteral("news-home-2-second-column.png"));
    Finger(delegate->getWindow()).tap(QPoint(SegmentTableView::ItemWidth / 2, 22), home()->segmentTable());
    settleWithPictures();
    EXPECT_EQ(home()->segmentTable()->lastIndex(), 0);

    // A tap on an ordinary row opens its article over the home; back returns to the list.
    int articleRow = -1;
    for (int row = 0; row < first->newsItemFrames().size() && articleRow < 0; ++row)
        if (HandleNewsClass::screenClassFor(first->newsItemFrames()[row]) == QLatin1String("GeneralNewsDetailsController"))
            articleRow = row;
    ASSERT_GE(articleRow, 0);
    first->didSelectRow(first->table_view(), IndexPath{0, articleRow});
    settleWithPictures();
    clock.advance(1000); // the push slides in
    auto *article = qobject_cast<GeneralNewsDetailsController *>(rootNav()->topViewController());
    ASSERT_TRUE(article) << ClassRegistry::classNameOf(rootNav()->topViewController()).toStdString();
    EXPECT_FALSE(article->newsid.isEmpty());
    EXPECT_EQ(article->classid, "2361");
    rootNav()->popViewControllerAnimated(false);
    settleWithPictures();

    // Pull to refresh: page 0 again.
    server.clearRequests();
    first->refreshHeader()->beginRefreshing();
    settleWithPictures();
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(pages()[0].form.value("page"), "0");
    EXPECT_EQ(pages()[0].form.value("classid"), "2361");

    // Scrolled to the end, the footer loads one page more.
    server.clearRequests();
    TableView *list = first->table_view();
    list->setContentOffset(list->maximumContentOffset());
    settleWithPictures();
    if (pages().empty()) {
        first->loadMoreFooter()->beginRefreshing();
        settleWithPictures();
    }
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(pages()[0].form.value("page"), "1");
    EXPECT_EQ(first->newsItemFrames().size(), 20);
    shoot(QStringLiteral("news-home-3-second-page.png"));

    // The first column's caches are written a little after its reply.
    clock.advance(NewsVController::FirstRowsCacheDelayMs);

    // Start again without a network: the stored columns and the cached rows.
    restartKeepingData();
    Reachability::setProbe([] { return false; });
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    EXPECT_GE(home()->controllerArray().size(), 3);
    ASSERT_TRUE(page(0));
    EXPECT_EQ(page(0)->newsItemFrames().size(), 10);
    EXPECT_EQ(page(0)->foucusData().size(), 4);
    settleWithPictures();
    shoot(QStringLiteral("news-home-4-offline-restart.png"));
}

} // namespace

namespace {

// Runs the real program over `dataDir` until it saves its screenshot after `afterMs`.
QImage runQiyu(const QString &dataDir, const QString &serverBase, bool offline, const QString &shotName, int afterMs)
{
    const QString shot = testOutputPath(shotName);
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), serverBase);
    if (offline)
        env.insert(QStringLiteral("QIYU_OFFLINE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QString::number(afterMs));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
    if (!app.waitForFinished(60000) || app.exitCode() != 0) {
        ADD_FAILURE() << app.readAllStandardError().toStdString();
        return {};
    }
    return QImage(shot);
}

int coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The program against the stand-in server shows the news home with its rows; started again with
// the server gone, it shows the rows it cached.
TEST(QiyuProcessTest, NewsHomeOnlineThenCachedRowsOffline)
{
    QTemporaryDir data;
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    const QString base = server.baseUrl();
    // The launch screen leaves after 5.1 s; the first column writes its cache 2.8 s after its reply.
    const QImage online = runQiyu(data.path(), base, false, QStringLiteral("qiyu-news-home-online.png"), 9000);
    ASSERT_FALSE(online.isNull());
    EXPECT_FALSE(server.requestsFor(QStringLiteral("get_dingyue_list")).empty());
    EXPECT_GE(server.requestsFor(QStringLiteral("get_news_list")).size(), 2u);
    const QRect rows(0, 300, 320, 220);
    EXPECT_GT(coloursIn(online, rows), 40);
    server.stop();

    const QImage offline = runQiyu(data.path(), base, true, QStringLiteral("qiyu-news-home-offline.png"), 6500);
    ASSERT_FALSE(offline.isNull());
    EXPECT_GT(coloursIn(offline, rows), 10); // row texts over white, not an empty page
    EXPECT_EQ(offline.pixelColor(20, 40), online.pixelColor(20, 40)); // the column bar is back
}

} // namespace
