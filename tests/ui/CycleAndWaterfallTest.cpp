/*
 * Tests the endless banner CycleScrollView and the waterfall QelCollectionViewFlowLayout. The
 * banner keeps three 200-point page slots, previous, current and next, and recentres on the middle
 * slot at offset 200 after each turn. Its pages come from fetchContentViewAtIndex and it reports
 * turns through scrollIndex. Timer turns, drags, keys and set offsets are driven on the fixture's
 * fake clock, allowing ScrollView::SettleMs plus 50 ms for a scroll to come to rest. The waterfall
 * tests check that each item lands under the shortest column at the height the delegate returns.
 */
#include "platform/controllers/AppWindow.h"
#include "platform/widgets/ScrollView.h"
#include "support/UiTest.h"
#include "ui/CycleScrollView.h"
#include "ui/QelCollectionViewFlowLayout.h"

#include <QLabel>
#include <QScopeGuard>

namespace {

class CycleScrollViewTest : public UiTest
{
protected:
    // A view of 200 x 100 advancing every 3 s, its pages labelled by number.
    CycleScrollView *make(int pages)
    {
        // Parented to host, so Qt deletes the view along with the fixture.
        auto *cycle = new CycleScrollView(QRect(0, 0, 200, 100), 3.0, &host);
        // Records each requested index in order; a fresh label per call, so every refill shows up
        // in asked.
        cycle->fetchContentViewAtIndex = [this](int index) {
            asked << index;
            auto *l = new QLabel(QString::number(index));
            l->resize(200, 100);
            return l;
        };
        cycle->scrollIndex = [this](int index) { indices << index; };
        cycle->setTotalPagesCount([pages] { return pages; });
        return cycle;
    }
    // The view of `pages` shown in the app's window (`window`), for touches.
    CycleScrollView *makeInWindow(int pages, AppWindow *&window)
    {
        // host is moved into the window, so each test must take it back out with
        // setParent(nullptr) before the window goes, or the window would delete the fixture's own
        // member.
        host.resize(200, 100);
        window = shownWindow();
        host.setParent(window);
        host.show();
        CycleScrollView *c = make(pages);
        c->show();
        return c;
    }
    // Slot 0 holds the previous page, 1 the current and 2 the next, as the wrap-around checks read
    // them.
    static QString labelIn(CycleScrollView *c, int slot) { return qobject_cast<QLabel *>(c->contentViews().at(slot))->text(); }

    QWidget host;
    QList<int> asked;
    QList<int> indices;
};

TEST_F(CycleScrollViewTest, ThreeSlotsWrapAroundAndTheTimerAdvancesOneWidth)
{
    CycleScrollView *c = make(3);
    // The first fill asks for previous, current and next; with 3 pages starting at 0 that is 2, 0,
    // 1.
    EXPECT_EQ(asked, (QList<int>{2, 0, 1}));
    EXPECT_EQ(c->scrollView()->contentOffset(), QPoint(200, 0));
    EXPECT_EQ(c->scrollView()->contentSize(), QSize(600, 100));
    EXPECT_EQ(c->pageControl()->numberOfPages(), 3);
    EXPECT_TRUE(c->isTimerRunning());

    clock.advance(2999);
    EXPECT_EQ(c->currentPageIndex(), 0);
    // One more millisecond fires the 3 s timer; the extra SettleMs + 50 lets the scroll finish and
    // the slots refill around page 1.
    clock.advance(1 + ScrollView::SettleMs + 50);
    EXPECT_EQ(c->currentPageIndex(), 1);
    EXPECT_EQ(c->scrollView()->contentOffset(), QPoint(200, 0));
    EXPECT_EQ(labelIn(c, 0), "0");
    EXPECT_EQ(labelIn(c, 2), "2");
    EXPECT_EQ(c->pageControl()->currentPage(), 1);
    EXPECT_TRUE(indices.contains(1));

    // Two more steps wrap back to the first page.
    clock.advance(6000);
    EXPECT_EQ(c->currentPageIndex(), 0);
    EXPECT_EQ(labelIn(c, 0), "2");
}

TEST_F(CycleScrollViewTest, ScrollingBackBelowOnePointGoesToThePreviousPage)
{
    CycleScrollView *c = make(3);
    // Offset 0 shows the left slot, so the previous page (0 wraps to 2) becomes current and the
    // view recentres.
    c->scrollView()->setContentOffset(QPoint(0, 0));
    EXPECT_EQ(c->currentPageIndex(), 2);
    EXPECT_EQ(labelIn(c, 1), "2");
    EXPECT_EQ(c->scrollView()->contentOffset(), QPoint(200, 0));
    EXPECT_EQ(indices.last(), 2);
}

TEST_F(CycleScrollViewTest, OnePageFillsEverySlotWithPageZero)
{
    CycleScrollView *c = make(1);
    // With one page every slot holds page 0; each of the two turns refills all three slots, 9
    // requests in all.
    EXPECT_EQ(asked, (QList<int>{0, 0, 0}));
    c->scrollView()->setContentOffset(QPoint(400, 0));
    EXPECT_EQ(c->currentPageIndex(), 0);
    c->scrollView()->setContentOffset(QPoint(0, 0));
    EXPECT_EQ(c->currentPageIndex(), 0);
    EXPECT_EQ(asked, QList<int>(9, 0));
}

TEST_F(CycleScrollViewTest, NoPagesLeavesTheViewEmptyAndTheTimerPaused)
{
    // Zero pages: nothing is fetched, there are no slots and the timer never starts, so the offset
    // stays 0 however long the clock runs.
    CycleScrollView *c = make(0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(c->contentViews().isEmpty());
    EXPECT_FALSE(c->isTimerRunning());
    clock.advance(10000);
    EXPECT_EQ(c->scrollView()->contentOffset(), QPoint(0, 0));
}

TEST_F(CycleScrollViewTest, DraggingPausesTheTimerUntilOneIntervalAfterTheDragEnds)
{
    CycleScrollView *c = make(3);
    emit c->scrollView()->dragStarted();
    EXPECT_FALSE(c->isTimerRunning());
    clock.advance(5000);
    EXPECT_EQ(c->currentPageIndex(), 0);
    // The timer restarts a whole interval after the drag ends, hence no turn at 2999 ms.
    emit c->scrollView()->dragEnded(false);
    clock.advance(2999);
    EXPECT_EQ(c->currentPageIndex(), 0);
    clock.advance(1 + ScrollView::SettleMs + 50);
    EXPECT_EQ(c->currentPageIndex(), 1);
}

TEST_F(CycleScrollViewTest, ATapOnTheCurrentViewReportsItsIndex)
{
    AppWindow *w = nullptr;
    CycleScrollView *c = makeInWindow(3, w);
    QList<int> tapped;
    c->TapActionBlock = [&](int index) { tapped << index; };
    // A tap in the middle of the banner reports the current page, 0.
    Finger(w).tap(QPoint(100, 50), c);
    EXPECT_EQ(tapped, QList<int>{0});
    host.setParent(nullptr);
}

// The keyboard's banner: one stop of Tab; ← and → turn it either way around its ends, and the
// turn holds the next step of its timer a whole interval; Enter opens the page in view as a tap.
TEST_F(CycleScrollViewTest, KeysTurnTheBannerAndEnterOpensThePageInView)
{
    AppWindow *w = nullptr;
    CycleScrollView *c = makeInWindow(3, w);
    const auto keepHost = qScopeGuard([this] { host.setParent(nullptr); }); // the window goes first
    QApplication::setActiveWindow(w);
    QList<int> tapped;
    c->TapActionBlock = [&](int index) { tapped << index; };
    w->setFocus();
    // One Tab moves focus from the window to the banner.
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget(), c);
    const struct {
        int key;
        int shown;
    } turns[] = {{Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 0}, {Qt::Key_Down, 0}};
    for (const auto &t : turns) {
        SCOPED_TRACE(t.key);
        QTest::keyClick(w->windowHandle(), Qt::Key(t.key));
        clock.advance(ScrollView::SettleMs + 50);
        EXPECT_EQ(c->currentPageIndex(), t.shown);
        EXPECT_EQ(labelIn(c, 1), QString::number(t.shown));
    }
    QTest::keyClick(w->windowHandle(), Qt::Key_Right);
    clock.advance(ScrollView::SettleMs + 50);
    ASSERT_EQ(c->currentPageIndex(), 1);
    // Still short of a full interval since the key turn, which restarted the timer, so no timer
    // turn may have happened yet.
    clock.advance(3000 - ScrollView::SettleMs - 100);
    EXPECT_EQ(c->currentPageIndex(), 1) << "the timer turned the page the reader had just turned to";
    // Return reports the page in view, as a tap would.
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(tapped, QList<int>{1});
}

// A finger's drag turns the banner either way, endlessly: to the right on the first page it
// goes to the last, to the left on the last to the first; a short drag springs back.
TEST_F(CycleScrollViewTest, ADragTurnsEitherWayAroundTheEnds)
{
    AppWindow *w = nullptr;
    CycleScrollView *c = makeInWindow(5, w);
    const struct {
        const char *name;
        int by;
        int shown;
    } drags[] = {
        {"right on the first page", 150, 4},
        {"left on the last page", -150, 0},
        {"left", -150, 1},
        {"right", 150, 0},
        {"a little to the right", 30, 0},
        {"a little to the left", -30, 0},
        {"right, slowly past the middle", 110, 4},
    };
    for (const auto &d : drags) {
        SCOPED_TRACE(d.name);
        Finger finger(w);
        // Each drag starts near the edge it moves away from, so a 150-point move stays inside the
        // 200-wide view.
        const QPoint from(d.by > 0 ? 30 : 170, 50);
        finger.press(from, c);
        finger.moveBy(QPoint(d.by, 0), 10, 40);
        finger.release();
        // Rows expect 30 points to spring back and 110 (past the 100-point middle) to turn.
        clock.advance(ScrollView::SettleMs + 50);
        EXPECT_EQ(c->currentPageIndex(), d.shown);
        EXPECT_EQ(c->scrollView()->contentOffset(), QPoint(200, 0));
        EXPECT_EQ(labelIn(c, 1), QString::number(d.shown));
    }
    host.setParent(nullptr);
}

// Returns each row's height, 0 for rows past the list, and records the column width each call was
// given.
class Heights : public QelWaterFlowDelegate
{
public:
    explicit Heights(QList<qreal> h) : heights(std::move(h)) {}
    qreal qelWaterFlow(QelCollectionViewFlowLayout *, qreal width, const IndexPath &index) override
    {
        widths << width;
        return heights.value(index.row);
    }
    QList<qreal> heights;
    QList<qreal> widths;
};

class Items : public CollectionViewDataSource
{
public:
    explicit Items(int n) : count(n) {}
    int numberOfItems(CollectionView *, int) override { return count; }
    // Reuses a cell tagged "c" when the view has one, and only otherwise makes a new one.
    CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &) override
    {
        if (auto *cell = view->dequeueReusableCell("c"))
            return cell;
        return new CollectionViewCell("c");
    }
    int count;
};

TEST(Waterfall, EachItemGoesUnderTheShortestColumn)
{
    Heights heights({100, 50, 30, 10});
    Items items(4);
    auto *layout = new QelCollectionViewFlowLayout;
    layout->degelate = &heights;
    CollectionView view(layout);
    view.resize(320, 400);
    view.setDataSource(&items);
    view.reloadData();

    // (320 - 10 - 10 - 10) / 2
    EXPECT_EQ(heights.widths.value(0), 145);
    // Item 0 fills column 0 down to 110. Item 1 goes to the empty column 1 at x = 10 + 145 + 10 =
    // 165. Item 2 goes under it at y = 10 + 50 + 10 = 70.
    EXPECT_EQ(layout->frameForItem({0, 0}), QRect(10, 10, 145, 100));
    EXPECT_EQ(layout->frameForItem({0, 1}), QRect(165, 10, 145, 50));
    EXPECT_EQ(layout->frameForItem({0, 2}), QRect(165, 70, 145, 30));
    // Column 1 (ending at 100) is still shorter than column 0 (110).
    EXPECT_EQ(layout->frameForItem({0, 3}), QRect(165, 110, 145, 10));
    // Height is the lowest column bottom, item 3's 110 + 10 = 120, with no margin added below; the
    // width is reported as 0.
    EXPECT_EQ(layout->contentSize(), QSize(0, 120));
}

TEST(Waterfall, ColumnsAndGapsAreSettable)
{
    Heights heights({20, 20, 20, 20});
    Items items(4);
    auto *layout = new QelCollectionViewFlowLayout;
    layout->degelate = &heights;
    layout->colCount = 3;
    layout->colMagrin = 5;
    layout->rowMagrin = 4;
    layout->sectionInset = QMargins(0, 99, 0, 99); // top and bottom are not used
    CollectionView view(layout);
    view.resize(310, 400);
    view.setDataSource(&items);
    view.reloadData();
    // Columns are (310 - 2 × 5) / 3 = 100 wide, the first row starts at rowMagrin 4, and item 3
    // goes under column 0 at 4 + 20 + 4 = 28, which sets the height to 48.
    EXPECT_EQ(layout->frameForItem({0, 0}), QRect(0, 4, 100, 20));
    EXPECT_EQ(layout->frameForItem({0, 2}), QRect(210, 4, 100, 20));
    EXPECT_EQ(layout->frameForItem({0, 3}), QRect(0, 28, 100, 20));
    EXPECT_EQ(layout->contentSize().height(), 48);
}

} // namespace
