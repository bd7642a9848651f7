/*
 * Drives the gesture recognizers with simulated mouse and touch input on a shown window. It covers
 * taps and pans that a parent sees through its plain children, controls that keep or lose their
 * presses, swipes by direction, and a paged view that settles on whole pages. The fixture places
 * area at y 100 in the window and inner inside it, so points given in inner or area reach the
 * window through both offsets.
 */
#include "platform/widgets/Button.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/SwipeGestureRecognizer.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "support/UiTest.h"

#include <QPointer>
#include <QPointingDevice>

#include <functional>

namespace {

class GestureTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = shownWindow();
        area = new QWidget(window);
        // Area spans the window's width at y 100, so an area point is the window point shifted
        // down by 100.
        area->setGeometry(0, 100, 375, 400);
        inner = new QWidget(area); // a plain child: presses on it reach the area's recognizers
        inner->setGeometry(50, 50, 100, 100);
        area->show();
        inner->show();
    }
    AppWindow *window = nullptr;
    QWidget *area = nullptr;
    QWidget *inner = nullptr;
};

TEST_F(GestureTest, TapOnAChildIsTheParentsTap)
{
    auto *tap = new TapGestureRecognizer(area);
    int taps = 0;
    QObject::connect(tap, &TapGestureRecognizer::tapped, [&] { ++taps; });
    Finger finger(window);
    // (60, 60) in inner, which sits at (50, 50) in area, is (110, 110) in area, the location
    // checked below.
    finger.tap(QPoint(60, 60), inner);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tap->locationIn(area).toPoint(), QPoint(110, 110));

    // A 40-point drag is a move and not a tap, so the count stays at 1.
    finger.drag(QPoint(60, 60), QPoint(40, 0), inner); // moved too far for a tap
    EXPECT_EQ(taps, 1);

    auto *button = new Button(area);
    button->setGeometry(200, 200, 80, 40);
    button->show();
    int clicks = 0;
    QObject::connect(button, &Button::clicked, [&] { ++clicks; });
    // The button's own click wins, and the area's tap recognizer must not fire as well.
    finger.tap(QPoint(10, 10), button); // a control keeps its own tap
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, PanFollowsTheDragAndTakesItFromAButton)
{
    auto *pan = new PanGestureRecognizer(area);
    QList<GestureRecognizer::State> states;
    QObject::connect(pan, &GestureRecognizer::stateChanged, [&](GestureRecognizer::State s) { states << s; });
    auto *button = new Button(area);
    button->setGeometry(200, 200, 80, 40);
    button->show();
    int clicks = 0;
    QObject::connect(button, &Button::clicked, [&] { ++clicks; });

    Finger finger(window);
    finger.press(QPoint(10, 10), button);
    // Three steps reach (-60, 20) from the press; the pan takes over the touch, so the button is
    // no longer held down and the release gives no click.
    finger.moveBy(QPoint(-60, 20), 3);
    EXPECT_EQ(pan->translation().toPoint(), QPoint(-60, 20));
    EXPECT_FALSE(button->isDown());
    finger.release();
    EXPECT_EQ(clicks, 0);
    // Began comes on the first move, Changed on later moves and Ended at release, so at least
    // three states are recorded.
    ASSERT_GE(states.size(), 3);
    EXPECT_EQ(states.first(), GestureRecognizer::State::Began);
    EXPECT_EQ(states[1], GestureRecognizer::State::Changed);
    EXPECT_EQ(states.last(), GestureRecognizer::State::Ended);

    // A horizontal-only pan fails on a vertical drag.
    pan->setDirection(PanGestureRecognizer::Direction::Horizontal);
    states.clear();
    // An 80-point vertical drag never starts a horizontal-only pan, so no state is recorded at
    // all.
    finger.drag(QPoint(100, 100), QPoint(0, 80), area);
    EXPECT_TRUE(states.isEmpty());
}

// A drag goes on to its release whatever befalls the widget the finger pressed (a banner replaced
// under it, a row its list gives up, a header laid out again): Qt gives the rest of such a touch
// to no widget, and a list would stay held where the finger left it.
TEST_F(GestureTest, ADragEndsAtItsReleaseWhateverBefallsThePressedWidget)
{
    auto *pan = new PanGestureRecognizer(area);
    const struct {
        const char *name;
        std::function<void(QWidget *)> befall;
        bool beforeTheDragBegins; // within the finger's first 10 points
    } cases[] = {
        {"deleted", [](QWidget *w) { delete w; }, false},
        {"deleted before the drag begins", [](QWidget *w) { delete w; }, true},
        {"hidden", [](QWidget *w) { w->hide(); }, false},
        {"hidden and shown again", [](QWidget *w) { w->hide(); w->show(); }, false},
        {"taken out of the window", [](QWidget *w) { w->setParent(nullptr); w->deleteLater(); }, false},
        {"its parent deleted", [](QWidget *w) { delete w->parentWidget(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case "its parent deleted" deletes holder through pressed's parent; as a QPointer it
        // then reads null, and the delete at the end of the loop does nothing.
        QPointer<QWidget> holder = new QWidget(area);
        holder->setGeometry(0, 0, 375, 400);
        auto *pressed = new QWidget(holder);
        pressed->setGeometry(50, 50, 100, 100);
        holder->show();
        pressed->show();
        QList<GestureRecognizer::State> states;
        auto watch = QObject::connect(pan, &GestureRecognizer::stateChanged,
                                      [&](GestureRecognizer::State s) { states << s; });
        Finger finger(window);
        // The press is at (50, 20) inside pressed; the case befalls pressed either right away or
        // after the first 30 points of movement.
        finger.press(QPoint(50, 20), pressed);
        if (c.beforeTheDragBegins)
            c.befall(pressed);
        finger.moveBy(QPoint(0, 30), 3);
        if (!c.beforeTheDragBegins)
            c.befall(pressed);
        finger.moveBy(QPoint(0, 60), 3);
        // 30 plus 60 points down: the pan must count every move, including those made after
        // pressed is gone.
        EXPECT_EQ(pan->translation().toPoint(), QPoint(0, 90));
        finger.release();
        // value() is used instead of first() and last(), so an empty list gives a default state
        // and a failed check, not an out-of-range access.
        EXPECT_EQ(states.value(0), GestureRecognizer::State::Began);
        EXPECT_EQ(states.value(states.size() - 1), GestureRecognizer::State::Ended);
        // The lambda holds this iteration's states by reference; without this disconnect, the next
        // case's signals would write into a list that no longer exists.
        QObject::disconnect(watch);
        delete holder.data();
        // Called after each case, before the next one builds its widgets; one case hands its
        // widget to deleteLater instead of deleting it.
        flushDeletes();
    }
}

TEST_F(GestureTest, SwipesLeftAndRight)
{
    auto *swipe = new SwipeGestureRecognizer(area, SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    QList<SwipeGestureRecognizer::Direction> seen;
    QObject::connect(swipe, &SwipeGestureRecognizer::swiped, [&](SwipeGestureRecognizer::Direction d) { seen << d; });
    Finger finger(window);
    // 120 points left with 10 of drift counts as Left, and the next drag is its mirror, Right; the
    // third moves 150 down and only 10 across, and it must give no swipe.
    finger.drag(QPoint(300, 200), QPoint(-120, 10), area);
    finger.drag(QPoint(50, 200), QPoint(120, -10), area);
    finger.drag(QPoint(50, 50), QPoint(10, 150), area); // mostly vertical: no swipe
    EXPECT_EQ(seen, (QList<SwipeGestureRecognizer::Direction>{SwipeGestureRecognizer::Left, SwipeGestureRecognizer::Right}));

    // A stroke that a condition refuses is no swipe.
    swipe->setShouldBegin([](GestureRecognizer *) { return false; });
    finger.drag(QPoint(300, 200), QPoint(-120, 0), area);
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(GestureTest, TouchInputDrivesTheSameRecognizers)
{
    auto *tap = new TapGestureRecognizer(area);
    auto *pan = new PanGestureRecognizer(area);
    int taps = 0;
    QObject::connect(tap, &TapGestureRecognizer::tapped, [&] { ++taps; });
    QPointingDevice *screen = QTest::createTouchDevice();
    // Touch events go to the window, so the point is mapped from area coordinates: (100, 100) in
    // area is (100, 200) in the window.
    const QPoint at = area->mapTo(window, QPoint(100, 100));
    QTest::touchEvent(window, screen).press(0, at, window);
    QTest::touchEvent(window, screen).release(0, at, window);
    EXPECT_EQ(taps, 1);

    QTest::touchEvent(window, screen).press(0, at, window);
    // Four moves of 20 points make the 80-point translation checked below.
    for (int i = 1; i <= 4; ++i)
        QTest::touchEvent(window, screen).move(0, at + QPoint(20 * i, 0), window);
    EXPECT_EQ(pan->state(), GestureRecognizer::State::Changed);
    EXPECT_EQ(pan->translation().toPoint(), QPoint(80, 0));
    QTest::touchEvent(window, screen).release(0, at + QPoint(80, 0), window);
    EXPECT_EQ(pan->state(), GestureRecognizer::State::Ended);
    // The press that became a pan is not a tap, so the count stays at the 1 from the first tap.
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, PagedViewSettlesOnWholePages)
{
    auto *pager = new PagedScrollView(window);
    pager->setGeometry(0, 0, 375, 300);
    for (int i = 0; i < 3; ++i)
        pager->addPage(new QWidget);
    pager->show();
    QList<int> pages;
    QObject::connect(pager, &ScrollView::pageChanged, [&](int p) { pages << p; });
    // Three pages side by side, each as wide as the view's 375 points, give 1125 by 300.
    EXPECT_EQ(pager->contentSize(), QSize(3 * 375, 300));

    Finger finger(window);
    // 100 points is less than half of 375, yet the flick must still reach page 1; advancing the
    // clock lets the view finish settling at x 375.
    finger.drag(QPoint(300, 150), QPoint(-100, 0), pager); // less than half a page, but a flick
    clock.advance(1000);
    EXPECT_EQ(pager->contentOffset(), QPoint(375, 0));
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(pager->page(1)->geometry(), QRect(375, 0, 375, 300));

    // An animated move to page 2; SettleMs on the clock brings it there, at x 750.
    pager->setCurrentPage(2, true);
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(pager->currentPage(), 2);
    finger.drag(QPoint(100, 150), QPoint(0, 100), pager); // vertical drags do not move it
    clock.advance(1000);
    EXPECT_EQ(pager->contentOffset(), QPoint(750, 0));
    // The vertical drag emitted nothing, so only the two page changes were seen.
    EXPECT_EQ(pages, (QList<int>{1, 2}));
}

} // namespace
