// The pull-to-refresh header against the reader's drags and the list's answers, at any moment
// relative to the list's settling: the clock moves frame by frame between the finger's events, as
// the app's does, so a slide is still under way when an answer comes.
#include "platform/controllers/AppWindow.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "support/UiTest.h"

#include <QPointer>

#include <functional>

namespace {

class ThirtyRows : public TableViewDataSource
{
public:
    int numberOfRows(TableView *, int) override { return 30; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = table->dequeueReusableCell("row");
        if (!cell)
            cell = new TableViewCell("row");
        cell->textLabel()->setText(QStringLiteral("第%1行").arg(ip.row));
        return cell;
    }
};

// Where the list is when the finger comes.
enum class PullStart {
    AtTop,            // its search field in sight, nothing loading
    SearchHidden,     // scrolled by the field's height, as a news list rests after a refresh
    RefreshingAtTop,  // a pull's refresh under way, its header in sight
    RefreshingInList, // a pull's refresh under way, the reader scrolled down the rows
};

// When the list's answer comes (its rows and header laid out again; a refresh under way ends),
// relative to the release.
enum class PullAnswer {
    WhileHeld,    // the finger still holds the list
    AtRelease,    // as the finger lifts
    DuringSettle, // 50 ms after: the list is still sliding
    LateInSettle, // 150 ms after
    AfterSettle,  // a second after: the list is at rest
};

struct PullCase
{
    const char *name;
    PullStart start;
    int pressY;  // where the finger lands, in the list's view: 20 is the search field when in sight
    int dy;      // finger travel, down > 0; 0: a tap on the status bar instead of a drag
    int steps;   // moves, `stepMs` apart
    int stepMs;  // 1: a flick; 16 and more: a slow drag
    int holdMs;  // still before lifting (no events meanwhile, as with a mouse)
    PullAnswer answer;
    int asks;    // refreshes the gesture asks for
};

class PullToRefreshTest : public UiTest
{
protected:
    static constexpr int SearchHeight = 40;
    static constexpr int BannerHeight = 170;

    void SetUp() override
    {
        UiTest::SetUp();
        table = new TableView(TableView::Style::Grouped, AppWindow::instance());
        table->setGeometry(0, 0, 320, 454); // a news list at 320 × 568
        table->setDataSource(&rows);
        search = new QWidget;
        search->resize(320, SearchHeight + BannerHeight);
        table->setTableHeaderView(search);
        header = new RefreshHeader(table);
        QObject::connect(header, &RefreshHeader::refreshRequested, [this] { ++asked; });
        shownWindow();
    }

    // The list's answer as a news list gives it: its rows, and a new banner in its header in
    // place of the old one (whatever the finger pressed there goes); then the refresh under
    // way, if any, ends.
    void answer()
    {
        table->reloadData();
        delete banner.data();
        banner = new QWidget(search);
        banner->setGeometry(0, SearchHeight, 320, BannerHeight);
        banner->show();
        table->setTableHeaderView(search);
        if (header->isRefreshing())
            header->endRefreshing();
    }

    // A drag with the clock moving between the events; `whileHeld` runs halfway through the hold.
    void drag(const PullCase &c, const std::function<void()> &whileHeld)
    {
        QWindow *window = AppWindow::instance()->windowHandle();
        const QPoint from = table->mapTo(AppWindow::instance(), QPoint(160, c.pressY));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int i = 1; i <= c.steps; ++i) {
            clock.advance(c.stepMs);
            QTest::mouseMove(window, from + QPoint(0, c.dy * i / c.steps), c.stepMs);
        }
        clock.advance(c.holdMs / 2);
        whileHeld();
        clock.advance(c.holdMs - c.holdMs / 2);
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, c.dy), qMax(1, c.holdMs));
    }

    // The header's strip that the list shows, in points.
    int headerInSight() const { return qMax(0, header->geometry().bottom() + 1); }

    ThirtyRows rows;
    TableView *table = nullptr;
    QWidget *search = nullptr;
    QPointer<QWidget> banner;
    RefreshHeader *header = nullptr;
    int asked = 0;
};

// Whatever the drag and whenever the answer comes, a list at rest shows its header only while it
// refreshes: once answered it comes back within its rows, the header out of sight.
TEST_F(PullToRefreshTest, AListAtRestShowsItsHeaderOnlyWhileItRefreshes)
{
    using S = PullStart;
    using A = PullAnswer;
    // The header asks once pulled by its height (54): the finger travels twice that past the top.
    const PullCase cases[] = {
        {"short of the threshold, slow, held", S::AtTop, 120, 100, 8, 16, 300, A::DuringSettle, 0},
        {"short of it, on the search field, answer while held", S::AtTop, 20, 100, 8, 16, 300, A::WhileHeld, 0},
        {"at the threshold, slow, held, answer as it lifts", S::AtTop, 120, 108, 8, 16, 300, A::AtRelease, 1},
        {"at the threshold, slow, held, answer while sliding", S::AtTop, 120, 108, 8, 16, 300, A::DuringSettle, 1},
        {"just past it, slow, held, answer late in the slide", S::AtTop, 120, 116, 8, 16, 300, A::LateInSettle, 1},
        {"past it, on the search field, answer while held", S::AtTop, 20, 140, 8, 16, 300, A::WhileHeld, 1},
        {"past it, slow, answer at rest", S::AtTop, 120, 140, 8, 16, 0, A::AfterSettle, 1},
        {"past it, flick, answer while sliding", S::AtTop, 120, 140, 3, 1, 0, A::DuringSettle, 1},
        {"far past it, flick, answer as it lifts", S::AtTop, 120, 220, 4, 1, 0, A::AtRelease, 1},
        {"search hidden, 120 slow, answer while held", S::SearchHidden, 120, 120, 8, 16, 300, A::WhileHeld, 0},
        {"search hidden, 120 slow, held", S::SearchHidden, 120, 120, 8, 16, 300, A::DuringSettle, 0},
        {"search hidden, 180 slow, answer while held", S::SearchHidden, 120, 180, 8, 16, 300, A::WhileHeld, 1},
        {"search hidden, 180 slow, held, answer while sliding", S::SearchHidden, 120, 180, 8, 16, 300, A::DuringSettle, 1},
        {"search hidden, 180 slow, held, answer at rest", S::SearchHidden, 120, 180, 8, 16, 300, A::AfterSettle, 1},
        {"search hidden, 180 flick, answer late in the slide", S::SearchHidden, 120, 180, 3, 1, 0, A::LateInSettle, 1},
        {"refreshing, pulled further, answer while held", S::RefreshingAtTop, 120, 120, 8, 16, 300, A::WhileHeld, 0},
        {"refreshing, pulled on the search field, answer while held", S::RefreshingAtTop, 70, 80, 8, 16, 300, A::WhileHeld, 0},
        {"refreshing, pulled further, answer while sliding", S::RefreshingAtTop, 120, 120, 8, 16, 300, A::DuringSettle, 0},
        {"refreshing, pushed up a little, answer while sliding", S::RefreshingAtTop, 120, -30, 6, 16, 0, A::DuringSettle, 0},
        {"refreshing, pushed into the rows, answer at rest", S::RefreshingAtTop, 300, -200, 8, 16, 300, A::AfterSettle, 0},
        {"in the rows, flicked to the top, answer while gliding", S::RefreshingInList, 120, 100, 3, 1, 0, A::DuringSettle, 0},
        {"in the rows, flicked to the top, answer late", S::RefreshingInList, 120, 100, 3, 1, 0, A::LateInSettle, 0},
        {"in the rows, dragged past the top, answer while sliding", S::RefreshingInList, 50, 400, 10, 16, 300, A::DuringSettle, 0},
        {"in the rows, status bar tapped, answer while sliding", S::RefreshingInList, 0, 0, 0, 0, 0, A::DuringSettle, 0},
    };
    for (const PullCase &c : cases) {
        SCOPED_TRACE(c.name);
        Animator::finishAll();
        answer();
        table->setContentOffset(QPoint(0, c.start == S::SearchHidden ? SearchHeight : 0));
        if (c.start == S::RefreshingAtTop || c.start == S::RefreshingInList) {
            const PullCase pull{"", S::AtTop, 120, 140, 8, 16, 0, A::AfterSettle, 1};
            drag(pull, [] {});
            clock.advance(1000);
            ASSERT_TRUE(header->isRefreshing());
            ASSERT_EQ(table->contentOffset().y(), -RefreshHeader::Height);
            if (c.start == S::RefreshingInList)
                table->setContentOffset(QPoint(0, 300));
        }
        asked = 0;

        const auto answerAt = [&](PullAnswer when) {
            if (c.answer == when)
                answer();
        };
        if (c.dy != 0)
            drag(c, [&] { answerAt(A::WhileHeld); });
        else
            AppWindow::instance()->statusBarTapped();
        answerAt(A::AtRelease);
        clock.advance(50);
        answerAt(A::DuringSettle);
        clock.advance(100);
        answerAt(A::LateInSettle);
        clock.advance(850);
        EXPECT_EQ(asked, c.asks);
        if (asked > 0 && c.answer == A::AfterSettle) {
            // Until the answer the header stays in sight, spinning.
            EXPECT_TRUE(header->isRefreshing());
            EXPECT_EQ(headerInSight(), RefreshHeader::Height);
            EXPECT_EQ(header->text(), QStringLiteral("正在刷新数据中..."));
        }
        answerAt(A::AfterSettle);
        // A refresh that the gesture asked for after the answer gets its own.
        clock.advance(1000);
        answer();
        clock.advance(1000);

        EXPECT_FALSE(table->isDragging());
        EXPECT_FALSE(table->isSettling());
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(headerInSight(), 0) << "offset " << table->contentOffset().y();
        EXPECT_GE(table->contentOffset().y(), table->minimumContentOffset().y());
        EXPECT_LE(table->contentOffset().y(), table->maximumContentOffset().y());
        EXPECT_EQ(header->text(), QStringLiteral("下拉可以刷新"));
    }
}

} // namespace
