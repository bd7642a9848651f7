#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "support/UiTest.h"

#include <QPointer>

#include <functional>

namespace {

// Rows of three heights in a repeating pattern; counts the cells it had to make.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    int rows = 1000;
    int sections = 1;
    int headerHeight = 0;
    int made = 0;
    std::vector<IndexPath> selected;
    QStringList texts;

    int numberOfSections(TableView *) override { return sections; }
    int numberOfRows(TableView *, int) override { return rows; }
    int heightForRow(TableView *, const IndexPath &ip) override { return heightOf(ip.row); }
    int heightForHeader(TableView *, int) override { return headerHeight; }
    QWidget *viewForHeader(TableView *, int section) override
    {
        return headerHeight ? new Label(QStringLiteral("第%1组").arg(section)) : nullptr;
    }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = table->dequeueReusableCell("row");
        if (!cell) {
            cell = new TableViewCell("row");
            ++made;
        }
        cell->textLabel()->setText(texts.isEmpty() ? QStringLiteral("第%1行").arg(ip.row) : texts.value(ip.row));
        return cell;
    }
    std::function<void(TableView *)> onSelect;
    void didSelectRow(TableView *table, const IndexPath &ip) override
    {
        selected.push_back(ip);
        if (onSelect)
            onSelect(table);
    }

    static int heightOf(int row) { return row % 3 == 0 ? 90 : row % 3 == 1 ? 44 : 130; }
};

class TableViewTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = new TableView(TableView::Style::Plain, AppWindow::instance());
        table->setGeometry(0, 0, 375, 667);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
    }
    int liveCells() const { return int(table->contentWidget()->findChildren<TableViewCell *>().size()); }
    // Rows whose rectangles meet the part in view.
    int expectedVisible() const
    {
        const QRect view = table->visibleContentRect();
        int n = 0;
        for (int r = 0; r < rows.rows; ++r)
            n += table->rectForRow({0, r}).intersects(view) ? 1 : 0;
        return n;
    }

    Rows rows;
    TableView *table = nullptr;
};

TEST_F(TableViewTest, ThousandRowsKeepOnlyTheVisibleCellsAlive)
{
    table->reloadData();
    int total = 0;
    for (int r = 0; r < 1000; ++r)
        total += Rows::heightOf(r);
    EXPECT_EQ(table->contentSize().height(), total);
    EXPECT_EQ(int(table->visibleCells().size()), expectedVisible());

    int peak = 0;
    for (int y = 0; y < table->maximumContentOffset().y(); y += 173) {
        table->setContentOffset(QPoint(0, y));
        ASSERT_EQ(int(table->visibleCells().size()), expectedVisible()) << "at " << y;
        peak = qMax(peak, liveCells());
        ASSERT_LE(liveCells(), int(table->visibleCells().size()) + 2) << "at " << y;
    }
    // Scrolling through the whole list made hardly more cells than one screen holds.
    EXPECT_LE(rows.made, peak + 2);
    table->scrollToRow({0, 999}, TableView::ScrollPosition::Bottom, false);
    EXPECT_TRUE(table->cellForRow({0, 999}));
    EXPECT_EQ(table->contentOffset().y(), table->maximumContentOffset().y());
}

TEST_F(TableViewTest, RowGeometryAndLookups)
{
    rows.rows = 5;
    rows.sections = 2;
    rows.headerHeight = 30;
    table->reloadData();
    // Section 0: header 0..30, rows 90+44+130+90+44 = 398; section 1 starts at 428.
    EXPECT_EQ(table->rectForRow({0, 0}), QRect(0, 30, 375, 90));
    EXPECT_EQ(table->rectForRow({0, 2}), QRect(0, 164, 375, 130));
    EXPECT_EQ(table->rectForHeader(1), QRect(0, 428, 375, 30));
    EXPECT_EQ(table->rectForRow({1, 0}).top(), 458);
    EXPECT_EQ(table->indexPathForRowAt({10, 163}), (IndexPath{0, 1}));
    EXPECT_EQ(table->indexPathForRowAt({10, 164}), (IndexPath{0, 2}));
    EXPECT_FALSE(table->indexPathForRowAt({10, 440}).has_value()); // a header
    EXPECT_TRUE(table->rectForRow({0, 5}).isNull());

    // The header of the section in view stays at the top while its rows scroll under it.
    table->setContentOffset(QPoint(0, 200));
    QList<Label *> headers;
    for (Label *l : table->contentWidget()->findChildren<Label *>())
        if (l->text().startsWith(QStringLiteral("第")) && l->text().endsWith(QStringLiteral("组")))
            headers << l;
    ASSERT_FALSE(headers.isEmpty());
    bool pinned = false;
    for (Label *h : headers)
        pinned |= h->text() == QStringLiteral("第0组") && h->y() == 200;
    EXPECT_TRUE(pinned);
}

TEST_F(TableViewTest, ReloadShowsNewRowsAndScrollToTopAnimates)
{
    rows.rows = 3;
    rows.texts = {"一", "二", "三"};
    table->reloadData();
    EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), QStringLiteral("二"));
    rows.rows = 40;
    rows.texts.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(0), 40);
    EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), QStringLiteral("第1行"));

    table->setContentOffset(QPoint(0, 1500));
    table->scrollToTop(true);
    EXPECT_EQ(table->contentOffset().y(), 1500);
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(table->contentOffset().y(), 0);

    rows.rows = 0;
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().isEmpty());
    EXPECT_EQ(table->contentOffset().y(), 0);
}

// A list whose screen closes while it still slides: the end of the movement finds it gone.
TEST_F(TableViewTest, AListDeletedWhileItSlidesEndsQuietly)
{
    rows.rows = 40;
    table->reloadData();
    table->setContentOffset(QPoint(0, 1500));
    table->scrollToTop(true);
    delete table;
    table = nullptr;
    Animator::finishAll();
}

// A tap whose selection reloads the list with fewer rows: the tapped cell is given up while its
// own release is being handled, and must live until that handling is over.
TEST_F(TableViewTest, ATapThatEmptiesItsListLeavesTheTappedCellAliveUntilTheTapIsHandled)
{
    rows.rows = 12;
    table->reloadData();
    shownWindow();
    QPointer<TableViewCell> tapped = table->cellForRow({0, 2});
    ASSERT_TRUE(tapped);
    bool aliveAfterReload = false;
    rows.onSelect = [&](TableView *t) {
        rows.rows = 0;
        t->reloadData();
        aliveAfterReload = !tapped.isNull();
    };
    Finger(table).tap(tapped->geometry().center() - table->contentOffset(), table);
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_TRUE(aliveAfterReload);
    EXPECT_TRUE(table->visibleCells().empty());
    flushDeletes();
    EXPECT_LE(liveCells(), 2);
}

TEST_F(TableViewTest, TapSelectsButDragsAndButtonsDoNot)
{
    rows.rows = 50;
    table->reloadData();
    auto *button = new Button(table->cellForRow({0, 1})->contentView());
    button->setGeometry(250, 5, 60, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &Button::clicked, [&] { ++clicks; });
    shownWindow();
    Finger finger(table);

    finger.tap(QPoint(50, 40), table);
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], (IndexPath{0, 0}));
    EXPECT_TRUE(table->cellForRow({0, 0})->isSelected());

    finger.tap(QPoint(270, 110), table); // the button in row 1
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rows.selected.size(), 1u);

    // A drag that starts on the button scrolls and neither clicks nor selects.
    finger.drag(QPoint(270, 110), QPoint(0, -120), table);
    clock.advance(1000);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rows.selected.size(), 1u);
    EXPECT_GT(table->contentOffset().y(), 100);
}

TEST_F(TableViewTest, PullPastTheHeaderRefreshesUntilEnded)
{
    rows.rows = 30;
    table->reloadData();
    auto *header = new RefreshHeader(table);
    int refreshes = 0;
    QObject::connect(header, &RefreshHeader::refreshRequested, [&] { ++refreshes; });
    shownWindow();
    Finger finger(table);

    // 80 points of finger move 40 points of content: not far enough.
    finger.drag(QPoint(100, 100), QPoint(0, 80), table);
    clock.advance(1000);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(table->contentOffset().y(), 0);

    finger.press(QPoint(100, 100), table);
    finger.moveBy(QPoint(0, 160));
    EXPECT_EQ(header->text(), QStringLiteral("松开立即刷新"));
    finger.release();
    EXPECT_EQ(refreshes, 1);
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset().y(), -RefreshHeader::Height);
    EXPECT_EQ(header->text(), QStringLiteral("正在刷新数据中..."));
    EXPECT_EQ(header->geometry().top(), 0);

    header->endRefreshing();
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(table->contentInset().top(), 0);
    EXPECT_EQ(header->state(), RefreshHeader::State::Idle);
}

TEST_F(TableViewTest, ScrollingToTheEndLoadsMoreOnceAtATime)
{
    rows.rows = 20;
    table->reloadData();
    auto *footer = new LoadMoreFooter(table);
    int requests = 0;
    QObject::connect(footer, &LoadMoreFooter::loadMoreRequested, [&] { ++requests; });

    table->setContentOffset(table->maximumContentOffset()); // code alone does not ask
    EXPECT_EQ(requests, 0);
    table->setContentOffset(QPoint(0, 0));
    shownWindow();
    Finger finger(table);
    for (int i = 0; i < 6 && requests == 0; ++i) {
        finger.drag(QPoint(100, 520), QPoint(0, -450), table);
        clock.advance(1000);
    }
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(footer->isRefreshing());
    finger.drag(QPoint(100, 520), QPoint(0, -300), table);
    clock.advance(1000);
    EXPECT_EQ(requests, 1); // still loading

    rows.rows = 30;
    table->reloadData();
    footer->endRefreshing();
    EXPECT_EQ(footer->y(), table->contentSize().height() - table->contentOffset().y());
    footer->setNoMoreData(true);
    finger.drag(QPoint(100, 520), QPoint(0, -500), table);
    clock.advance(1000);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(footer->text(), QStringLiteral("已经全部加载完毕"));
}

// A list without rows has nothing to load more of: its footer neither shows nor asks, header
// view or not, until rows come; when they go again, so does the footer.
TEST_F(TableViewTest, AnEmptyListShowsNoLoadMoreFooter)
{
    const struct {
        const char *name;
        int headerHeight; // of the table's header view; 0: none
    } cases[] = {{"bare list", 0}, {"list under a header view", 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rows.rows = 0;
        if (c.headerHeight) {
            auto *header = new QWidget;
            header->resize(375, c.headerHeight);
            table->setTableHeaderView(header);
        }
        table->reloadData();
        auto *footer = new LoadMoreFooter(table);
        int requests = 0;
        QObject::connect(footer, &LoadMoreFooter::loadMoreRequested, [&] { ++requests; });
        shownWindow();
        EXPECT_FALSE(footer->isVisibleTo(table)) << footer->text().toStdString();
        Finger finger(table);
        finger.tap(QPoint(187, c.headerHeight + LoadMoreFooter::Height / 2), table);
        finger.drag(QPoint(100, 520), QPoint(0, -450), table);
        clock.advance(1000);
        EXPECT_EQ(requests, 0);

        rows.rows = 3;
        table->reloadData();
        EXPECT_TRUE(footer->isVisibleTo(table));
        EXPECT_EQ(footer->text(), QStringLiteral("点击或上拉加载更多"));
        rows.rows = 0;
        table->reloadData();
        EXPECT_FALSE(footer->isVisibleTo(table));

        delete footer;
        table->setContentInset({});
        table->setTableHeaderView(nullptr);
    }
}

// A list whose pull-up brings its first rows keeps its footer while it has none: it shows and a
// tap on it asks.
TEST_F(TableViewTest, AListFilledByItsPullUpShowsItsFooterWithoutRows)
{
    rows.rows = 0;
    auto *header = new QWidget;
    header->resize(375, 40);
    table->setTableHeaderView(header);
    table->reloadData();
    auto *footer = new LoadMoreFooter(table);
    footer->setShownWithoutRows(true);
    int requests = 0;
    QObject::connect(footer, &LoadMoreFooter::loadMoreRequested, [&] { ++requests; });
    shownWindow();
    EXPECT_TRUE(footer->isVisibleTo(table));
    EXPECT_EQ(footer->text(), QStringLiteral("点击或上拉加载更多"));
    Finger(table).tap(QPoint(187, 40 + LoadMoreFooter::Height / 2), table);
    EXPECT_EQ(requests, 1);
}

} // namespace

// Laid on its side, the same table runs its rows from left to right.
TEST_F(TableViewTest, HorizontalRowsRunLeftToRight)
{
    table->setGeometry(0, 0, 300, 50);
    table->setOrientation(Qt::Horizontal);
    rows.rows = 10;
    rows.sections = 2;
    rows.headerHeight = 20;
    table->reloadData();
    // Section 0: header 0..20, rows 90+44+130+90+44+130+90+44+130+90 = 882.
    EXPECT_EQ(table->rectForHeader(0), QRect(0, 0, 20, 50));
    EXPECT_EQ(table->rectForRow({0, 2}), QRect(154, 0, 130, 50));
    EXPECT_EQ(table->contentSize(), QSize(2 * 902, 50));
    EXPECT_EQ(table->indexPathForRowAt({153, 40}), (IndexPath{0, 1}));
    EXPECT_EQ(table->indexPathForRowAt({154, 0}), (IndexPath{0, 2}));
    EXPECT_EQ(int(table->visibleCells().size()), expectedVisible());
    for (TableViewCell *cell : table->visibleCells())
        EXPECT_EQ(cell->height(), 50);

    // Only what is in view has cells; scrolling and jumping move along x.
    table->scrollToRow({0, 6}, TableView::ScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset(), QPoint(20 + 528 + 90 - 300, 0));
    EXPECT_TRUE(table->cellForRow({0, 6}));
    EXPECT_FALSE(table->cellForRow({0, 0}));
    EXPECT_EQ(int(table->visibleCells().size()), expectedVisible());
    table->scrollToRow({0, 1}, TableView::ScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset(), QPoint(110, 0));

    // A tap picks the row under the finger.
    shownWindow();
    table->setContentOffset(QPoint(0, 0));
    Finger(table).tap(QPoint(160, 25), table);
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], (IndexPath{0, 2}));
}

// The phone scrolls a list to its top on a status-bar tap only when exactly one list in view
// claims the tap.
TEST_F(TableViewTest, StatusBarTapGoesToTheOneListThatClaimsIt)
{
    AppWindow *window = shownWindow();
    table->setGeometry(0, 0, 375, 300);
    table->reloadData();
    auto *other = new TableView(TableView::Style::Plain, window);
    other->setGeometry(0, 300, 375, 367);
    Rows moreRows;
    other->setDataSource(&moreRows);
    other->reloadData();
    other->show();
    table->setContentOffset(QPoint(0, 500));
    other->setContentOffset(QPoint(0, 500));

    EXPECT_FALSE(ScrollView::scrollToTopForStatusBarTap(window)); // two claim it: neither moves
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(table->contentOffset().y(), 500);

    other->setScrollsToTop(false);
    EXPECT_TRUE(ScrollView::scrollToTopForStatusBarTap(window));
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(other->contentOffset().y(), 500);

    // Hidden lists do not count; a tap in the top band of the window is the status-bar tap.
    other->setScrollsToTop(true);
    table->hide();
    Finger(window).tap(QPoint(200, 8));
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(other->contentOffset().y(), 0);
    other->setDataSource(nullptr);
}
