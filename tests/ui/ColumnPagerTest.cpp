/*
 * Tests a column strip (SegmentTableView) above a sideways pager (LandscapeTableView), joined
 * through Home, which plays the owner's part. A tapped title reaches Home through
 * barSelectedIndexChanged, and Home moves the pager. A swipe that comes to rest reaches Home
 * through contentSelectedIndexChanged, and Home moves the strip. The fixture builds a shown window
 * with eight titles at y 64 and four pages below them at y 104; three are list pages and page 2 is
 * a plain one. Input comes from Finger as real window-system events, and the manual clock runs the
 * scrolling.
 */
#include "platform/controllers/ViewController.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/LandscapeTableView.h"
#include "ui/ListPage.h"
#include "ui/SegmentTableView.h"

#include <QFileInfo>

namespace {

// The pager fills the height under the 64-point bar and the 40-point strip: 64 + 40 = 104.
constexpr int W = Screen::Default.width();
constexpr int PagerH = Screen::Default.height() - 104;
// The colour of the selected title.
const QColor Red(231, 1, 18);

// A page whose view is one long list.
class ListTablePage : public ViewController, public ListPage, private TableViewDataSource
{
public:
    // The name prefixes every row's text, so the lists can be told apart.
    explicit ListTablePage(QString name) : m_name(std::move(name)) {}
    TableView *table_view() override
    {
        // Loading the view first makes sure m_table exists; before that it is null.
        view();
        return m_table;
    }

protected:
    void loadView() override
    {
        m_table = new TableView;
        m_table->setDataSource(this);
        m_table->reloadData();
        setView(m_table);
    }

private:
    // 40 rows give each list room to scroll. Rows reuse cells under one identifier and number
    // themselves from 1.
    int numberOfRows(TableView *, int) override { return 40; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("row"));
        cell->textLabel()->setFont(Fonts::system(16));
        cell->textLabel()->setText(QStringLiteral("%1 · 第%2条").arg(m_name).arg(index.row + 1));
        return cell;
    }
    QString m_name;
    TableView *m_table = nullptr;
};

// A page that is not a list page, though it scrolls: the pager leaves it as it is.
class PlainPage : public ViewController
{
public:
    TableView *table()
    {
        // Loading the view first makes sure m_table exists; before that it is null.
        view();
        return m_table;
    }

protected:
    void loadView() override
    {
        m_table = new TableView;
        setView(m_table);
    }

private:
    TableView *m_table = nullptr;
};

// Keeps strip and pager in step, as the news home does.
class Home : public IndexDelegate
{
public:
    // Stores the strip's lastIndex and the title's colour at the moment of the call, so the test
    // can tell whether Home is told before the strip restyles. A negative index leaves the pager
    // where it is.
    void barSelectedIndexChanged(int index) override
    {
        calls << QStringLiteral("bar %1").arg(index);
        lastIndexWhenTold = strip->lastIndex();
        colourWhenTold = strip->titleLabel(index)->textColor();
        if (index >= 0)
            pager->selectIndex(index);
    }
    void contentSelectedIndexChanged(int index) override
    {
        calls << QStringLiteral("content %1").arg(index);
        // Moves the strip to match the page the pager came to rest on.
        strip->selectIndex(index);
    }
    // Keeps every offset the pager reports, in the order they arrive.
    void scrollOffsetChanged(QPoint offset) override { offsets << offset; }

    SegmentTableView *strip = nullptr;
    LandscapeTableView *pager = nullptr;
    QStringList calls;
    QList<QPoint> offsets;
    int lastIndexWhenTold = -1;
    QColor colourWhenTold;
};

class ColumnPagerTest : public UiTest
{
protected:
    void SetUp() override
    {
        // The window is shown before the views are added, so geometry and mapping between widgets
        // are real.
        UiTest::SetUp();
        window = shownWindow();
        auto *screen = new ViewController;
        window->setRootViewController(screen);
        pages = {new ListTablePage(QStringLiteral("要闻")), new ListTablePage(QStringLiteral("本地")), new PlainPage,
                 new ListTablePage(QStringLiteral("社区"))};
        strip = new SegmentTableView(QRect(0, 64, W, 40), titles, screen->view());
        pager = new LandscapeTableView(QRect(0, 104, W, PagerH), pages, screen->view());
        // Both delegates point at the fixture's own Home, which lives as long as the strip and the
        // pager.
        strip->setClickDelegate(&home);
        pager->setSwipeDelegate(&home);
        home.strip = strip;
        home.pager = pager;
        strip->show();
        pager->show();
        QCoreApplication::processEvents();
    }
    // Only for list pages (0, 1 or 3). Page 2 is a PlainPage, for which the dynamic_cast gives
    // null.
    TableView *listOf(int page) { return dynamic_cast<ListPage *>(pages[page])->table_view(); }

    const QStringList titles{QStringLiteral("要闻"), QStringLiteral("本地"), QStringLiteral("视频"), QStringLiteral("社区"),
                             QStringLiteral("教育"), QStringLiteral("健康"), QStringLiteral("文旅"), QStringLiteral("鹭洲政务")};
    AppWindow *window = nullptr;
    QList<ViewController *> pages;
    SegmentTableView *strip = nullptr;
    LandscapeTableView *pager = nullptr;
    Home home;
};

TEST_F(ColumnPagerTest, StripLaysTitlesSideBySideWithTheFirstSelected)
{
    TableView *table = strip->tableView();
    // Each title gets a 56-wide slot in a sideways row: title 2 starts at 2 × 56 = 112, and eight
    // titles make 448. Neither table claims the status-bar tap.
    EXPECT_EQ(table->rectForRow({0, 2}), QRect(112, 0, 56, 40));
    EXPECT_EQ(table->contentSize(), QSize(8 * 56, 40));
    EXPECT_FALSE(table->scrollsToTop());
    EXPECT_FALSE(pager->tableView()->scrollsToTop());
    ASSERT_TRUE(strip->titleLabel(0));
    // The selected title is red at 20 px and the others are black at 16. Plain text keeps the
    // titles from being read as rich text.
    EXPECT_EQ(strip->titleLabel(0)->geometry(), QRect(0, 5, 56, 36));
    EXPECT_EQ(strip->titleLabel(0)->textColor(), Red);
    EXPECT_EQ(strip->titleLabel(0)->font().pixelSize(), 20);
    EXPECT_EQ(strip->titleLabel(1)->textColor(), QColor(Qt::black));
    EXPECT_EQ(strip->titleLabel(1)->font().pixelSize(), 16);
    EXPECT_EQ(strip->titleLabel(0)->textFormat(), Qt::PlainText);
    // A long title shrinks into its slot.
    strip->tableView()->scrollToRow({0, 7}, TableView::ScrollPosition::None, false);
    auto *longTitle = qobject_cast<FittedLabel *>(strip->titleLabel(7));
    ASSERT_TRUE(longTitle);
    EXPECT_LT(longTitle->displayedFontSize(), 16);
    EXPECT_EQ(longTitle->shownText(), longTitle->text());
    QFont shown = longTitle->font();
    shown.setPixelSize(int(longTitle->displayedFontSize()));
    EXPECT_LE(QFontMetrics(shown).horizontalAdvance(longTitle->text()), 56);
}

TEST_F(ColumnPagerTest, TappingATitleSelectsItsPageWithoutAnEcho)
{
    // Taps the middle of title 3's slot, 3 × 56 + 28 = 196, in the strip's coordinates.
    Finger(window).tap(QPoint(3 * 56 + 28, 20), strip);
    EXPECT_EQ(home.calls, QStringList{QStringLiteral("bar 3")});
    // Told before the strip restyles.
    EXPECT_EQ(home.lastIndexWhenTold, 0);
    EXPECT_EQ(home.colourWhenTold, QColor(Qt::black));
    EXPECT_EQ(strip->lastIndex(), 3);
    EXPECT_EQ(strip->titleLabel(3)->textColor(), Red);
    EXPECT_EQ(strip->titleLabel(0)->textColor(), QColor(Qt::black));

    // The pager jumped: its movement is reported, no resting page is.
    EXPECT_EQ(pager->tableView()->contentOffset(), QPoint(3 * W, 0));
    ASSERT_FALSE(home.offsets.isEmpty());
    EXPECT_EQ(home.offsets.last(), QPoint(0, 3 * W));
    clock.advance(1000);
    EXPECT_EQ(home.calls, QStringList{QStringLiteral("bar 3")});
}

TEST_F(ColumnPagerTest, ASwipeReportsThePageItRestsOn)
{
    // Selecting through the pager itself calls no index hook; it only reports the offset.
    pager->selectIndex(1);
    EXPECT_TRUE(home.calls.isEmpty());
    EXPECT_EQ(home.offsets.last(), QPoint(0, W));

    // A 220-point drag to the left from x 300 on page 1 settles the pager on page 2. Home is told
    // and moves the strip, which turns title 2 red.
    Finger(window).drag(QPoint(300, 200), QPoint(-220, 0), pager);
    clock.advance(1000);
    EXPECT_EQ(pager->tableView()->contentOffset(), QPoint(2 * W, 0));
    EXPECT_EQ(home.calls, QStringList{QStringLiteral("content 2")});
    EXPECT_EQ(strip->lastIndex(), 2);
    EXPECT_EQ(strip->titleLabel(2)->textColor(), Red);

    // A swipe back settles on the previous page.
    home.calls.clear();
    Finger(window).drag(QPoint(60, 200), QPoint(220, 0), pager);
    clock.advance(1000);
    EXPECT_EQ(home.calls, QStringList{QStringLiteral("content 1")});
}

TEST_F(ColumnPagerTest, PageViewsFillTheirRowsAndComeBackAfterLeavingView)
{
    // A page's view fills its pager row, W × PagerH, and sits right under the strip at y 104.
    QWidget *first = pages[0]->view();
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(W, PagerH));
    EXPECT_EQ(first->mapTo(window, QPoint(0, 0)), QPoint(0, 104));

    // Going to page 3 releases page 0's row once the deferred deletes run, but not page 0's view,
    // which is only hidden. Coming back shows that same view object again.
    pager->selectIndex(3);
    flushDeletes();
    ASSERT_TRUE(pages[0]->isViewLoaded()); // the row went; the page's view did not
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(pages[3]->view()->mapTo(window, QPoint(0, 0)), QPoint(0, 104));

    pager->selectIndex(0);
    flushDeletes();
    EXPECT_EQ(pages[0]->view(), first);
    EXPECT_TRUE(first->isVisible());
}

// Of the lists in view only the one that claims the status-bar tap scrolls to its top; the pager
// gives that claim to the first page, and the owner moves it to the page being shown.
TEST_F(ColumnPagerTest, StatusBarTapScrollsOnlyTheShownList)
{
    // Only the first list claims the status-bar tap at the start, so a tap near the window's top
    // edge at (150, 5) scrolls it from 300 back to 0.
    TableView *first = listOf(0);
    EXPECT_TRUE(first->scrollsToTop());
    first->setContentOffset(QPoint(0, 300));
    Finger(window).tap(QPoint(150, 5));
    clock.advance(1000);
    EXPECT_EQ(first->contentOffset(), QPoint(0, 0));

    // Page 1's list does not claim the tap, so statusBarTapped leaves it at 300.
    pager->selectIndex(1);
    TableView *second = listOf(1);
    EXPECT_FALSE(second->scrollsToTop());
    second->setContentOffset(QPoint(0, 300));
    window->statusBarTapped();
    clock.advance(1000);
    EXPECT_EQ(second->contentOffset(), QPoint(0, 300));

    // What the home does when the page comes to rest.
    second->setScrollsToTop(true);
    first->setScrollsToTop(false);
    window->statusBarTapped();
    clock.advance(1000);
    EXPECT_EQ(second->contentOffset(), QPoint(0, 0));

    // The first page claims it again whenever its row is made.
    pager->selectIndex(0);
    EXPECT_TRUE(first->scrollsToTop());
}

TEST_F(ColumnPagerTest, PagesThatAreNotListsKeepTheirOwnSetting)
{
    // The pager sets the claim only on list pages. The plain page's table keeps whatever it was
    // given, even after the pager makes its row again.
    auto *plain = static_cast<PlainPage *>(pages[2]);
    plain->table()->setScrollsToTop(false);
    pager->selectIndex(2);
    EXPECT_FALSE(plain->table()->scrollsToTop());
    plain->table()->setScrollsToTop(true);
    pager->selectIndex(3);
    pager->selectIndex(2);
    EXPECT_TRUE(plain->table()->scrollsToTop());
}

TEST_F(ColumnPagerTest, ReloadingWithNoColumnsChangesNothing)
{
    // An empty list is ignored by both widgets: the titles, row counts, selection and pager offset
    // all stay as they were.
    strip->selectIndex(2);
    strip->reloadTableWithArray({});
    EXPECT_EQ(strip->cellDataSource(), titles);
    EXPECT_EQ(strip->tableView()->numberOfRows(0), 8);
    EXPECT_EQ(strip->lastIndex(), 2);

    pager->selectIndex(1);
    pager->reloadTableWithArray({});
    EXPECT_EQ(pager->cellDataSource(), pages);
    EXPECT_EQ(pager->tableView()->numberOfRows(0), 4);
    EXPECT_EQ(pager->tableView()->contentOffset(), QPoint(W, 0));

    // A real list replaces them; pages left out are released, pages kept stay.
    strip->reloadTableWithArray({QStringLiteral("要闻"), QStringLiteral("本地")});
    EXPECT_EQ(strip->tableView()->numberOfRows(0), 2);
    // The QPointer turns null when page 3 is deleted, which shows that a page left out of the new
    // list is released once the deferred deletes run.
    QPointer<ViewController> dropped = pages[3];
    pager->reloadTableWithArray({pages[0], pages[1]});
    flushDeletes();
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(pager->tableView()->numberOfRows(0), 2);
    // A page that stays in the list keeps its view and is still shown.
    EXPECT_TRUE(pages[1]->view()->isVisible());
}

TEST_F(ColumnPagerTest, PagerRowsFollowItsOwnWidth)
{
    const int own = 280; // narrower than the screen
    // Rows follow the pager's own width, not the screen's: row 1 starts at x 280 and is 280 × 400.
    pager->resize(own, 400);
    EXPECT_EQ(pager->tableView()->rectForRow({0, 1}), QRect(own, 0, own, 400));
    pager->selectIndex(1);
    // From page 1, a 200-point drag to the left settles on page 2 at 2 × 280 = 560, and the page's
    // view takes the row's size.
    Finger(window).drag(QPoint(250, 200), QPoint(-200, 0), pager);
    clock.advance(1000);
    EXPECT_EQ(pager->tableView()->contentOffset(), QPoint(2 * own, 0));
    EXPECT_EQ(home.calls, QStringList{QStringLiteral("content 2")});
    EXPECT_EQ(pages[2]->view()->size(), QSize(own, 400));
}

// For a person to look at: a strip of eight columns over the first page.
TEST_F(ColumnPagerTest, Screenshot)
{
    // Both widgets are moved to index 1 so the image shows a selected title other than the first.
    strip->selectIndex(1);
    pager->selectIndex(1);
    QCoreApplication::processEvents();
    const QString path = testOutputPath(QStringLiteral("column-strip.png"));
    ASSERT_TRUE(window->grab().save(path));
    // A file over 1000 bytes shows that an image was actually written.
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(strip->tableView()->visibleCells().size(), 6); // 320 / 56: the seventh is out of view
}

} // namespace
