// The public-affairs board as a reader reaches it: the news home's "岑问" column, its full list
// through "查看更多>>" with the type filter opened and chosen, and the reader's own items through
// the list's user button, against the stand-in server. Screenshots (320 × 568) go to
// build/test-output.
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffListViewController.h"
#include "affairs/TipOffRowCell.h"
#include "affairs/TipOffSegmentedControl.h"
#include "affairs/TipOffViewController.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "home/HomeViewController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/DropDownListView.h"
#include "ui/SegmentTableView.h"
#include "ui/VerticallyAlignedLabel.h"

namespace {

class BoardEndToEnd : public AppTest
{
protected:
    void SetUp() override
    {
        Screen::setSize(Screen::Small);
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no first-run hint
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // A tap at the middle of a widget, as a finger gives it.
    void tapOn(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        Finger(delegate->getWindow()).tap(at.x() < 0 ? widget->rect().center() : at, widget);
        settleWithPictures();
        clock.advance(1000); // pushes, pages and drop-downs finish their moves
        settleWithPictures();
    }
    static QStringList titlesShown(TableView *table)
    {
        QStringList titles;
        for (const IndexPath &index : table->indexPathsForVisibleRows())
            if (auto *row = qobject_cast<TipOffRowCell *>(table->cellForRow(index)))
                titles << row->titleLabel()->text();
        return titles;
    }
};

}

TEST_F(BoardEndToEnd, FromTheNewsHomeColumnToTheFilteredListAndOwnItems)
{
    PoliticsDetailDao::saveCollectPoliticsDetail(QJsonObject{{"id", "1003"}, {"title", "鹭洲新区公园何时开放夜间照明"},
                                                             {"category", "咨询"}, {"location", "鹭洲新区"}},
                                                 QStringLiteral("1003"), QStringLiteral("0"), {}, {}, {}, {});
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    shownWindow();

    // The column bar's "岑问" opens the board's home page.
    const int column = int(home()->segmentTable()->cellDataSource().indexOf(QStringLiteral("岑问")));
    ASSERT_GE(column, 0);
    tapOn(home()->segmentTable(), QPoint(column * SegmentTableView::ItemWidth + SegmentTableView::ItemWidth / 2, 22));
    EXPECT_EQ(home()->currentIndex(), column);
    auto *board = qobject_cast<TipOffViewController *>(home()->controllerArray().value(column));
    ASSERT_TRUE(board) << ClassRegistry::classNameOf(home()->controllerArray().value(column)).toStdString() << column
                       << home()->segmentTable()->cellDataSource().join(',').toStdString();
    ASSERT_TRUE(board->politicsModel()) << server->requestsFor(QStringLiteral("index")).size() << " "
                                        << board->isViewLoaded();
    EXPECT_EQ(server->requestsFor(QStringLiteral("index")).size(), 1u);
    const QStringList shown = titlesShown(board->table_view());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("雁岭关菜市场门前排水沟堵塞"));
    EXPECT_EQ(board->table_view()->numberOfRows(0), board->politicsModel()->two.size());
    clock.advance(1000); // the refresh header slides away
    shoot(QStringLiteral("board-1-home.png"));

    // "查看更多>>" at the foot of the page opens the whole list.
    board->table_view()->setContentOffset(board->table_view()->maximumContentOffset());
    QCoreApplication::processEvents();
    tapOn(board->moreButton());
    auto *list = qobject_cast<TipOffListViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(list);
    EXPECT_FALSE(board->tousuBtn()->isVisible()); // the page's publish button is not seen over the list
    settleWithPictures();
    EXPECT_EQ(list->politicsArray()->size(), 10);
    EXPECT_EQ(list->chooseArray().value(1).value(1), QStringLiteral("汐城市"));

    // The type filter opened, then "投诉" chosen from it.
    tapOn(list->filterBar()->sectionButton(0));
    ASSERT_EQ(list->filterBar()->currentExtendSection(), 0);
    shoot(QStringLiteral("board-2-list-filter-open.png"));
    TableView *choices = list->filterBar()->mTableView();
    tapOn(choices, choices->rectForRow({0, 3}).center() - QPoint(0, choices->contentOffset().y()));
    EXPECT_EQ(list->cid(), QStringLiteral("1"));
    EXPECT_EQ(server->requestsFor(QStringLiteral("list")).back().form.value(QStringLiteral("cid")), QStringLiteral("1"));
    ASSERT_TRUE(list->politicsArray());
    for (const PoliticsItem &item : *list->politicsArray())
        EXPECT_EQ(item.cat_name, QStringLiteral("投诉"));
    shoot(QStringLiteral("board-3-list-complaints.png"));

    // The user button opens the reader's own items: the stand-in's samples, then the comments
    // and the favourites.
    tapOn(list->myItemsButton());
    auto *mine = qobject_cast<MyTipOffViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(mine);
    settleWithPictures();
    ASSERT_TRUE(mine->politicsArray());
    EXPECT_FALSE(mine->politicsArray()->isEmpty());
    EXPECT_TRUE(mine->nullbgimg()->isHidden());
    shoot(QStringLiteral("board-4-my-items.png"));
    for (int segment : {1, 2}) {
        TipOffSegmentedControl *segments = mine->segmentedControl();
        tapOn(segments, segments->segmentRect(segment).center());
        EXPECT_EQ(mine->selectType(), segment);
        ASSERT_TRUE(mine->politicsArray());
        EXPECT_FALSE(mine->politicsArray()->isEmpty());
        shoot(QStringLiteral("board-%1-my-%2.png").arg(4 + segment).arg(segment == 1 ? "replies" : "favourites"));
    }
    EXPECT_EQ(mine->politicsArray()->first().id, QStringLiteral("1003"));
}
