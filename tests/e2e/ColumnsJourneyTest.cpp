// Columns and subscriptions from the news home against the stand-in server: the column editor
// from the bar's "+" (closed untouched, then with a column added), a row tapped afterwards; the
// subscription feed dragged up three times and pulled; its header button to the subscription
// centre, a column page from there, a subscription made on it and the centre reloaded.
// Screenshots go to build/test-output.
#include "DBHelper/DBUtils.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "home/ColumnViewController.h"
#include "home/CzMapViewController.h"
#include "home/DingyueNewsController.h"
#include "home/DyNewsVController.h"
#include "home/HomePictures.h"
#include "home/HomeViewController.h"
#include "home/MapButton.h"
#include "home/NewsVController.h"
#include "home/SubscribeViewController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RefreshHeader.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/SegmentTableView.h"
#include "utils/ToastOverlay.h"

#include <QSet>

namespace {

class ColumnsJourneyTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Reachability::setProbe({});
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    QWidget *window() const { return delegate->getWindow(); }
    Button *addButton() const
    {
        const QImage plus = HomePictures::named(QStringLiteral("hx")).toImage();
        for (Button *b : home()->view()->findChildren<Button *>())
            if (b->isVisible() && b->image().toImage() == plus)
                return b;
        return nullptr;
    }
    void tapWidget(QWidget *w)
    {
        Finger(window()).tap(w->rect().center(), w);
        QCoreApplication::processEvents();
    }
    ColumnViewController *openEditor()
    {
        Button *plus = addButton();
        if (!plus)
            return nullptr;
        tapWidget(plus);
        clock.advance(ViewController::PresentMs);
        return qobject_cast<ColumnViewController *>(rootNav()->presentedViewController());
    }
    // Taps the first ordinary article row of a list page, as a reader does, and answers the
    // screen that opened.
    ViewController *tapArticleRow(NewsVController *list)
    {
        int row = -1;
        for (int i = 0; i < list->newsItemFrames().size() && row < 0; ++i)
            if (HandleNewsClass::screenClassFor(list->newsItemFrames()[i]) == QLatin1String("GeneralNewsDetailsController"))
                row = i;
        if (row < 0)
            return nullptr;
        TableView *table = list->table_view();
        table->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        const QRect r = table->rectForRow(IndexPath{0, row});
        Finger(window()).tap(r.center() - table->contentOffset(), table);
        clock.advance(1000);
        settleWithPictures();
        return rootNav()->topViewController();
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
    static QStringList toastsOver(QWidget *view)
    {
        QStringList texts;
        for (const ToastOverlay *t : view->findChildren<ToastOverlay *>())
            texts << t->text();
        return texts;
    }
};

TEST_F(ColumnsJourneyTest, TheEditorFromThePlusButtonThenARowOfTheHome)
{
    launchToMainScreen();
    shownWindow();
    settleWithPictures();
    clock.advance(HomeViewController::HintMs);
    ASSERT_TRUE(home());
    const QStringList bar = home()->segmentTable()->cellDataSource();
    EXPECT_EQ(bar.mid(0, 3), (QStringList{"要闻", "汐城", "订阅"}));

    // Opened and closed untouched: the home keeps its pages.
    ColumnViewController *editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedArray(), bar);
    EXPECT_EQ(editor->optionalArray(), (QStringList{"体育", "科教", "健康"}));
    shoot(QStringLiteral("e2e-column-editor.png"));
    const QList<ViewController *> pages = home()->controllerArray();
    tapWidget(editor->closeButton());
    clock.advance(ColumnViewController::CloseMs);
    flushDeletes();
    EXPECT_FALSE(rootNav()->presentedViewController());
    EXPECT_EQ(home()->controllerArray(), pages);

    // A row of the first column opens its article.
    auto *first = qobject_cast<NewsVController *>(home()->controllerArray().value(0));
    ASSERT_TRUE(first);
    auto *article = qobject_cast<GeneralNewsDetailsController *>(tapArticleRow(first));
    ASSERT_TRUE(article);
    EXPECT_EQ(article->classid, "2361");
    rootNav()->popViewControllerAnimated(false);
    settleWithPictures();

    // A column added in the editor: the home rebuilds with it at the end of the bar, and a row
    // of the rebuilt first column still opens its article.
    editor = openEditor();
    ASSERT_TRUE(editor);
    Finger(window()).tap(editor->collectionView()->layout()->frameForItem({1, 0}).center(),
                         editor->collectionView()->contentWidget());
    clock.advance(ColumnViewController::FlightMs);
    tapWidget(editor->closeButton());
    clock.advance(ColumnViewController::CloseMs);
    flushDeletes();
    settleWithPictures();
    EXPECT_EQ(home()->segmentTable()->cellDataSource(), bar + QStringList{"体育"});
    first = qobject_cast<NewsVController *>(home()->controllerArray().value(0));
    ASSERT_TRUE(first);
    settleWithPictures();
    article = qobject_cast<GeneralNewsDetailsController *>(tapArticleRow(first));
    ASSERT_TRUE(article);
    EXPECT_EQ(article->classid, "2361");
}

TEST_F(ColumnsJourneyTest, TheSubscriptionFeedItsCentreAndAColumnPage)
{
    launchToMainScreen();
    shownWindow();
    settleWithPictures();
    clock.advance(HomeViewController::HintMs);
    ASSERT_TRUE(home());
    Finger(window()).tap(QPoint(SegmentTableView::ItemWidth * 2 + SegmentTableView::ItemWidth / 2, 22),
                         home()->segmentTable());
    settleWithPictures();
    auto *feed = qobject_cast<DingyueNewsController *>(home()->controllerArray().value(2));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->lunboid, "2700");
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 0); // only the header until the reader acts

    // Dragged up three times: the first drag fetches ahead, nothing shows before a reload.
    server->clearRequests();
    TableView *list = feed->table_view();
    for (int i = 0; i < 3; ++i) {
        Finger(window()).drag(QPoint(list->width() / 2, list->height() - 40), QPoint(0, -200), list);
        clock.advance(1000);
        settleWithPictures();
    }
    EXPECT_FALSE(server->requestsFor(QStringLiteral("get_news_list")).empty());
    for (const RecordedRequest &r : server->requestsFor(QStringLiteral("get_news_list")))
        EXPECT_TRUE(r.form.contains(QStringLiteral("classstr")));

    // Pulled down: page 0 shows.
    feed->refreshHeader()->beginRefreshing();
    settleWithPictures();
    clock.advance(1000);
    EXPECT_GE(feed->table_view()->numberOfRows(0), 10);
    EXPECT_EQ(feed->newsItemFrames().size(), feed->table_view()->numberOfRows(0));
    shoot(QStringLiteral("e2e-subscription-feed.png"));

    // Its header button opens the subscription centre with the sample tree.
    list->scrollToTop(false);
    QCoreApplication::processEvents();
    tapWidget(feed->headerButton());
    clock.advance(1000);
    settleWithPictures();
    auto *centre = qobject_cast<SubscribeViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(centre);
    QStringList groups;
    for (const ColumnModel &g : centre->allColumnModel())
        groups << g.columnItem.title.value_or(QString());
    EXPECT_EQ(groups, (QStringList{"新闻", "城市", "生活", "订阅"}));
    shoot(QStringLiteral("e2e-subscription-centre.png"));

    // A column page from there: its rows, then a subscription made on it.
    TableView *children = centre->rightTable();
    Finger(window()).tap(children->rectForRow(IndexPath{0, 2}).center() + QPoint(-60, 0), children); // 深读
    clock.advance(1000);
    settleWithPictures();
    auto *page = qobject_cast<DyNewsVController *>(rootNav()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->classid, "2813");
    EXPECT_EQ(page->titleLabel()->text(), "深读");
    EXPECT_EQ(page->newsItemFrames().size(), 10);
    clock.advance(1000); // the refresh control slides away
    settleWithPictures();
    EXPECT_TRUE(toastsOver(page->view()).isEmpty());
    shoot(QStringLiteral("e2e-single-column.png"));
    tapWidget(page->rightbtn());
    EXPECT_TRUE(toastsOver(page->view()).contains("订阅成功!"));
    EXPECT_EQ(DBUtils::sharedManager()->getSingleColumnItem(QStringLiteral("2813"))->defults, "1");

    // Back in the centre the tree is fetched again and shows the subscription.
    server->clearRequests();
    tapWidget(page->backButton());
    clock.advance(1000);
    settleWithPictures();
    ASSERT_EQ(rootNav()->topViewController(), centre);
    EXPECT_EQ(server->requestsFor(QStringLiteral("get_dingyue_class")).size(), 1u);
    ASSERT_TRUE(centre->buttonForRow(2));
    EXPECT_TRUE(centre->buttonForRow(2)->isSelected());

    // And the feed asks for the subscribed column too.
    tapWidget(centre->leftBtn());
    clock.advance(1000);
    settleWithPictures();
    server->clearRequests();
    feed->refreshHeader()->beginRefreshing();
    settleWithPictures();
    const auto asked = server->requestsFor(QStringLiteral("get_news_list"));
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked.back().form.value(QStringLiteral("classstr")).contains(QStringLiteral("2813,")));
}

// The reader's choices of the very first session last: on a fresh installation the editor adds
// 体育, removes 财经 and drags 文旅 forward, and the city picker moves the local column to 梧陂;
// the bar, the editor and the city are the same after two more starts.
TEST_F(ColumnsJourneyTest, ChoicesOfTheFirstSessionLastOverTwoMoreStarts)
{
    Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    shownWindow();
    settleWithPictures();
    clock.advance(HomeViewController::HintMs);
    ASSERT_TRUE(home());
    ASSERT_EQ(home()->segmentTable()->cellDataSource(),
              (QStringList{"要闻", "汐城", "订阅", "岑问", "光影", "政声", "财经", "文旅"}));

    ColumnViewController *editor = openEditor();
    ASSERT_TRUE(editor);
    CollectionView *grid = editor->collectionView();
    const auto slot = [grid](int section, int row) { return grid->layout()->frameForItem({section, row}); };
    Finger(window()).tap(slot(1, 0).center(), grid->contentWidget()); // 体育
    clock.advance(ColumnViewController::FlightMs);
    editor->setSort(true);
    QCoreApplication::processEvents();
    Finger(window()).tap(slot(0, 6).center(), grid->contentWidget()); // 财经
    clock.advance(ColumnViewController::FlightMs);
    Finger drag(window());
    const QPoint from = slot(0, 6).center(); // 文旅, now where 财经 was
    drag.press(from, grid->contentWidget());
    drag.moveTo(from + QPoint(0, 12), grid->contentWidget());
    drag.moveTo(from + QPoint(0, 14), grid->contentWidget());
    drag.moveTo(slot(0, 3).center(), grid->contentWidget());
    drag.release();
    QCoreApplication::processEvents();
    editor->setSort(false); // 完成
    tapWidget(editor->closeButton());
    clock.advance(ColumnViewController::CloseMs);
    flushDeletes();
    settleWithPictures();
    const QStringList edited{"要闻", "汐城", "订阅", "文旅", "岑问", "光影", "政声", "体育"};
    ASSERT_EQ(home()->segmentTable()->cellDataSource(), edited);

    // The city picker from the local column's banner.
    const int local = int(edited.indexOf(QStringLiteral("汐城")));
    home()->segmentTable()->selectIndex(local);
    tapWidget(home()->segmentTable()->titleLabel(local));
    settleWithPictures();
    auto *page = qobject_cast<NewsVController *>(home()->controllerArray().value(local));
    ASSERT_TRUE(page && page->locationBtn());
    tapWidget(page->locationBtn());
    clock.advance(1000);
    auto *picker = qobject_cast<CzMapViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(picker);
    for (MapButton *b : picker->cityButtons())
        if (b->currentTitle() == QStringLiteral("梧陂"))
            tapWidget(b);
    clock.advance(1000);
    settleWithPictures();
    QStringList chosen = edited;
    chosen[local] = QStringLiteral("梧陂");
    ASSERT_EQ(home()->segmentTable()->cellDataSource(), chosen);
    const QStringList optional{"财经", "科教", "健康"};

    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        restartKeepingData();
        launchToMainScreen();
        shownWindow();
        settleWithPictures();
        ASSERT_TRUE(home());
        EXPECT_EQ(home()->segmentTable()->cellDataSource(), chosen);
        EXPECT_EQ(Preferences::instance().string(QStringLiteral("realClassid")), "2391");
        EXPECT_EQ(Preferences::instance().string(QStringLiteral("cityName")), QStringLiteral("梧陂"));
        editor = openEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->selectedArray(), chosen);
        EXPECT_EQ(QSet<QString>(editor->optionalArray().begin(), editor->optionalArray().end()),
                  QSet<QString>(optional.begin(), optional.end()));
        tapWidget(editor->closeButton());
        clock.advance(ColumnViewController::CloseMs);
        flushDeletes();
    }
    clock.advance(3000);
    settleWithPictures();
    shoot(QStringLiteral("e2e-choices-after-two-more-starts.png"));
}

} // namespace
