/*
 * Drives the app's root RvNavigationController after launching to the main screen, with the slider
 * container at the bottom of its stack. Tests push ColourScreens, whose colours differ so their
 * screenshots differ, then drag with a Finger or a ScriptedPan and advance the manual clock by the
 * slide time so the animations settle. They check the slide animation found by lastAnimation, the
 * view's x, the black mask's opacity, the stack size, and the stored screenshots with the screens
 * they belong to. A swipe that ends on the container also empties the shared web view, and a drag
 * on the container alone opens the container's side menu instead.
 */
#include "platform/pageengine/WebView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/Screen.h"
#include "ShellTestSupport.h"
#include "support/AppTest.h"

namespace {

// A pan whose states the test sets, for the endings a finger cannot produce.
class ScriptedPan : public PanGestureRecognizer
{
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    // Stores the global point before setting the state; the test then calls handlePanGesture
    // itself, which produces endings such as Cancelled that a Finger cannot.
    void play(State state, QPointF global)
    {
        m_lastGlobal = global;
        setState(state);
    }
};

class RvNavigationTest : public AppTest
{
protected:
    // The Finger is made only after launchToMainScreen, because it needs the window that the
    // launch creates.
    void SetUp() override
    {
        AppTest::SetUp();
        launchToMainScreen();
        nav = rootNav();
        ASSERT_TRUE(nav);
        finger.emplace(delegate->getWindow());
    }
    // Advancing the clock by SlideMs ends the push animation, so the returned screen is already on
    // the stack and at rest when the next step runs.
    ColourScreen *push(QColor colour, bool animated = true)
    {
        auto *screen = new ColourScreen(colour);
        nav->pushViewController(screen, animated);
        clock.advance(RvNavigationController::SlideMs);
        return screen;
    }
    // A rightward drag of `distance` points after the pan has begun.
    void swipe(int distance, bool release = true)
    {
        // The move from 100 to 110 begins the pan, so the view moves by exactly `distance`
        // afterwards. Passing release false leaves the finger down so the state in the middle of
        // the drag can be checked.
        finger->press(QPoint(100, 400));
        finger->moveTo(QPoint(110, 400));
        finger->moveTo(QPoint(110 + distance, 400));
        if (release)
            finger->release();
    }
    // Each stored screenshot records the screen it was taken of. A screen that has already been
    // deleted shows up here as null.
    QList<ViewController *> shotOwners() const
    {
        QList<ViewController *> owners;
        for (const auto &s : nav->screenShotsList())
            owners << s.of.data();
        return owners;
    }
    // Screenshots are compared by the image's cache key. shotOf returns -1 when a screen has no
    // screenshot, so a missing screenshot never matches the one on show.
    qint64 shownShot() const { return nav->lastScreenShotView()->image().cacheKey(); }
    qint64 shotOf(ViewController *c) const
    {
        for (const auto &s : nav->screenShotsList())
            if (s.of == c)
                return s.image.cacheKey();
        return -1;
    }

    RvNavigationController *nav = nullptr;
    std::optional<Finger> finger;
};

TEST_F(RvNavigationTest, AnimatedPushSlidesTheWholeViewInOverTheScreenshot)
{
    auto *screen = new ColourScreen(Qt::yellow);
    nav->pushViewController(screen, true);
    // The push slides the navigation view itself from Screen::width to 0 over 300 ms, over a
    // background that shows the screenshot of the screen below.
    const auto slide = lastAnimation(nav, "slideX");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->durationMs, 300);
    EXPECT_EQ(slide->end.toReal(), 0.0);
    EXPECT_EQ(nav->view()->x(), Screen::width());
    // While the slide runs, only the container is on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 1); // on the stack once the slide ends
    ASSERT_TRUE(nav->backgroundView());
    EXPECT_TRUE(nav->backgroundView()->isVisible());
    // The screen being covered is the container, so the background shows the container's
    // screenshot.
    EXPECT_EQ(shownShot(), shotOf(slider()));
    clock.advance(300);
    EXPECT_EQ(nav->view()->x(), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    // Once the view is back at x 0, the mask sits at its full 0.4.
    EXPECT_NEAR(Animator::opacity(nav->blackMask()), 0.4, 1e-9);
}

struct Swipe
{
    int distance;
    bool pops;
};

class RvSwipe : public RvNavigationTest, public ::testing::WithParamInterface<Swipe>
{
};

TEST_P(RvSwipe, BeyondSixtyPointsPopsElseSlidesBack)
{
    push(Qt::yellow);
    push(Qt::cyan);
    swipe(GetParam().distance);
    const auto slide = lastAnimation(nav, "slideX");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->durationMs, 300);
    // A swipe that pops animates the view out to the screen's width; a swipe that does not pop
    // animates it back to 0.
    EXPECT_EQ(slide->end.toReal(), GetParam().pops ? qreal(Screen::width()) : 0.0);
    clock.advance(300);
    // The stack is the container, yellow and cyan, so 3 entries; a pop leaves 2. Either way the
    // view ends at x 0 with the background hidden.
    EXPECT_EQ(nav->viewControllers().size(), GetParam().pops ? 2 : 3);
    EXPECT_EQ(nav->view()->x(), 0);
    EXPECT_FALSE(nav->isMoving());
    EXPECT_FALSE(nav->backgroundView()->isVisible());
}

// A swipe of 61 points pops and one of 60 does not, so a swipe must go strictly beyond 60 points
// to pop.
INSTANTIATE_TEST_SUITE_P(Table, RvSwipe, ::testing::Values(Swipe{61, true}, Swipe{60, false}),
                         [](const auto &info) { return "By" + std::to_string(info.param.distance); });

// A desktop's mouse pressed on a page and dragged selects the page's text: the swipe back is a
// finger's, or the mouse's from the screen's left edge. Off the page the mouse swipes as a finger.
TEST_F(RvNavigationTest, AMouseDragOnAPageSelectsItsTextUnlessItStartsAtTheEdge)
{
    // Each case drags 150 points from fromX, well beyond the 60 needed to pop. Only a mouse that
    // starts on a WebView and no closer to the edge than MouseEdgeWidth fails to pop.
    const struct {
        const char *name;
        Finger::Kind kind;
        int fromX;
        bool onPage;
        bool pops;
    } cases[] = {
        {"mouse on the page", Finger::Mouse, 100, true, false},
        {"mouse on the page just past the edge", Finger::Mouse, RvNavigationController::MouseEdgeWidth + 1, true, false},
        {"mouse from the edge", Finger::Mouse, RvNavigationController::MouseEdgeWidth - 10, true, true},
        {"finger on the page", Finger::Touch, 100, true, true},
        {"mouse off any page", Finger::Mouse, 100, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        push(Qt::yellow);
        ColourScreen *top = push(Qt::cyan);
        if (c.onPage) {
            WebView *page = WebView::create(top->view());
            page->setGeometry(top->view()->rect());
            page->show();
        }
        const int before = int(nav->viewControllers().size());
        Finger hand(delegate->getWindow(), c.kind);
        hand.press(QPoint(c.fromX, 400));
        hand.moveTo(QPoint(c.fromX + 10, 400));
        hand.moveTo(QPoint(c.fromX + 150, 400));
        hand.release();
        clock.advance(RvNavigationController::SlideMs);
        EXPECT_EQ(int(nav->viewControllers().size()), c.pops ? before - 1 : before);
        // Returning to the root and flushing deletes clears the popped screens and their WebView,
        // so every case starts from the same stack.
        nav->popToRootViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(RvNavigationTest, DragStaysWithinTheScreenAndTheMaskFollowsIt)
{
    push(Qt::yellow);
    // The pan begins at 110. Moving the finger back to 60 would put the view at -50, and that is
    // clamped to 0.
    finger->press(QPoint(100, 400));
    finger->moveTo(QPoint(110, 400));
    finger->moveTo(QPoint(60, 400));
    EXPECT_EQ(nav->view()->x(), 0);
    // 270 - 110 = 160 points, so the view is at 160 and the mask has halved from 0.4 to 0.2.
    finger->moveTo(QPoint(270, 400));
    EXPECT_EQ(nav->view()->x(), 160);
    EXPECT_NEAR(Animator::opacity(nav->blackMask()), 0.2, 1e-9);
    finger->moveTo(QPoint(370, 400));
    // A drag past the right side stops the view at the screen's width.
    finger->moveTo(QPoint(900, 400));
    EXPECT_EQ(nav->view()->x(), Screen::width());
    finger->release();
    clock.advance(300);
    // maskAlpha falls linearly with x: 0.4 at 0 and 0.2 at 160.
    EXPECT_NEAR(RvNavigationController::maskAlpha(0), 0.4, 1e-9);
    EXPECT_NEAR(RvNavigationController::maskAlpha(160), 0.2, 1e-9);
}

TEST_F(RvNavigationTest, SwipeBackToTheContainerEmptiesTheSharedWebView)
{
    FakeWebView *web = sharedWeb();
    ASSERT_TRUE(web);
    struct Page : WebViewDelegate {} page;
    auto showIn = [&](ViewController *screen) {
        web->setParent(screen->view());
        web->setDelegate(&page);
        web->show();
    };

    // A swipe deeper in the stack and an animated pop (what a back button does): the page stays.
    ColourScreen *first = push(Qt::yellow);
    push(Qt::cyan);
    showIn(first);
    swipe(100);
    clock.advance(300);
    EXPECT_EQ(nav->topViewController(), first);
    EXPECT_EQ(web->parentWidget(), first->view());
    web->setParent(delegate->getWindow()); // out of the screen that goes
    nav->popViewControllerAnimated(true);
    clock.advance(300);
    // An animated pop to the container keeps the web view's delegate and loads nothing into it.
    EXPECT_EQ(nav->topViewController(), slider());
    EXPECT_EQ(web->delegate(), &page);
    EXPECT_TRUE(web->loadedHtml().isEmpty());

    ColourScreen *again = push(Qt::magenta);
    showIn(again);
    // A swipe that ends on the container loads one empty HTML string into the shared web view,
    // clears its delegate and takes it out of its parent.
    swipe(100);
    clock.advance(300);
    EXPECT_EQ(nav->topViewController(), slider());
    EXPECT_EQ(web->loadedHtml(), QStringList{QString()});
    EXPECT_EQ(web->delegate(), nullptr);
    EXPECT_EQ(web->parentWidget(), nullptr);
}

TEST_F(RvNavigationTest, ScreenshotsFollowTheStack)
{
    ColourScreen *a = push(Qt::yellow);
    // Pushing a screen stores the screenshot of the screen it covers, so the list always has one
    // entry fewer than the stack has.
    EXPECT_EQ(shotOwners(), (QList<ViewController *>{slider()}));
    ColourScreen *b = push(Qt::cyan);
    EXPECT_EQ(shotOwners(), (QList<ViewController *>{slider(), a}));
    nav->popViewControllerAnimated(true);
    EXPECT_EQ(shownShot(), shotOf(a)); // what the pop uncovers is the screen below
    clock.advance(300);
    EXPECT_EQ(shotOwners(), (QList<ViewController *>{slider()}));
    swipe(100);
    clock.advance(300);
    // Swiping from `a` back to the container drops the container's screenshot, which leaves the
    // list empty.
    EXPECT_TRUE(nav->screenShotsList().isEmpty());
    Q_UNUSED(b);

    // Pops without animation and pops to the root drop the pictures of the screens that went.
    a = push(Qt::yellow);
    push(Qt::cyan);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(shotOwners(), (QList<ViewController *>{slider()}));
    push(Qt::cyan);
    push(Qt::green);
    nav->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(nav->screenShotsList().isEmpty());

    // The swipe uncovers the screen that is really below the top.
    a = push(Qt::yellow);
    push(Qt::cyan);
    nav->popViewControllerAnimated(false);
    push(Qt::green);
    swipe(30, false);
    EXPECT_EQ(shownShot(), shotOf(a));
    finger->release();
    clock.advance(300);
}

TEST_F(RvNavigationTest, CancelledDragSlidesBack)
{
    push(Qt::yellow);
    auto *pan = new ScriptedPan(nav->view());
    QWidget *window = delegate->getWindow();
    // Began at 100 and Changed at 180 move the view by 80 points.
    pan->play(GestureRecognizer::State::Began, window->mapToGlobal(QPoint(100, 300)));
    nav->handlePanGesture(pan);
    pan->play(GestureRecognizer::State::Changed, window->mapToGlobal(QPoint(180, 300)));
    nav->handlePanGesture(pan);
    EXPECT_EQ(nav->view()->x(), 80);
    // Cancelled ends the drag at once, and the view slides back to 0 without popping, so the
    // container and yellow stay on the stack.
    pan->play(GestureRecognizer::State::Cancelled, window->mapToGlobal(QPoint(180, 300)));
    nav->handlePanGesture(pan);
    EXPECT_FALSE(nav->isMoving());
    clock.advance(300);
    EXPECT_EQ(nav->view()->x(), 0);
    EXPECT_EQ(nav->viewControllers().size(), 2);
}

TEST_F(RvNavigationTest, OnTheContainerAloneTheDragIsTheMenus)
{
    // With only the container on the stack, the navigation view stays at x 0 and the drag opens
    // the container's left menu, which settles at -nDurationLeft.
    swipe(200);
    EXPECT_EQ(nav->view()->x(), 0);
    EXPECT_TRUE(slider()->showingLeft());
    clock.advance(1000);
    EXPECT_EQ(slider()->leftSideView()->x(), -qRound(slider()->nDurationLeft()));
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

} // namespace
