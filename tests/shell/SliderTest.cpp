/*
 * Tests the QHSliderViewController container on its own. build() makes it the root of a fresh
 * RvNavigationController in a shown window, with a left menu 0.75 of the screen wide and a
 * ColourScreen as content. The left host is as wide as the screen and sits at -W when closed;
 * opening moves it to -nDurationLeft. On the 320-point Small screen the menu is 240 wide, so the
 * host moves to -80 and the menu, placed at x 80 inside it, covers 0 to 240. Tests drive the
 * container by finger drags, the menu button and keys. They read the animation log, the dimming
 * image view and the tap recogniser that closes the menu.
 */
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"
#include "ShellTestSupport.h"
#include "support/UiTest.h"

namespace {

class SliderTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The factory registered here lets the container build its content from the class name
        // "ColourScreen". controllersDict keeps what this factory makes.
        ClassRegistry::add(QStringLiteral("ColourScreen"), [] { return new ColourScreen(QColor(250, 250, 250)); });
    }
    void TearDown() override
    {
        UiTest::TearDown();
        // The size is reset after UiTest's teardown, so the next test starts from the default
        // screen.
        Screen::setSize(Screen::Default);
    }

    // The container with a 0.75 W left menu and a content screen, root of the root navigation.
    void build(QSize screen = Screen::Small, bool withLeft = true)
    {
        Screen::setSize(screen);
        window = shownWindow();
        slider = new QHSliderViewController;
        if (withLeft) {
            auto *left = new ViewController;
            // Rounding 0.75 of the width gives 240 on Small and 281 on Medium. The container then
            // places this view at the host's width minus this width.
            left->view()->setGeometry(0, 0, qRound(screen.width() * 0.75), screen.height());
            slider->setLeftVC(left);
        }
        slider->setMainVC(new ColourScreen);
        nav = new RvNavigationController(slider);
        window->setRootViewController(nav);
        finger.emplace(window);
    }
    int width() const { return slider->view()->width(); }
    int leftX() const { return slider->leftSideView()->x(); }
    // Reports false while no tap recogniser exists, as is the case while the menu is closed.
    bool tapEnabled() const { return slider->tapGestureRec() && slider->tapGestureRec()->isEnabled(); }
    ColourScreen *content() const { return qobject_cast<ColourScreen *>(slider->MainVC()); }

    // A rightward drag that moves the panel by `distance` after the pan has begun.
    void dragBy(int distance, int y = 300)
    {
        // Starting at x 30 and beginning the pan at 40 moves the closed host from -320 to -320 +
        // distance.
        finger->press(QPoint(30, y));
        finger->moveTo(QPoint(40, y)); // the pan begins here
        finger->moveTo(QPoint(40 + distance, y));
        finger->release();
    }

    AppWindow *window = nullptr;
    QHSliderViewController *slider = nullptr;
    RvNavigationController *nav = nullptr;
    std::optional<Finger> finger;
};

TEST_F(SliderTest, BuildsTheHostsAndPlacesTheMenuAFourthFromTheLeftEdgeOfItsHost)
{
    build(Screen::Medium);
    // On Medium (375 by 667) the right host sits just past the screen and the left host sits just
    // before it. nDurationLeft is 375 - 281 = 94, so the menu sits at 94 inside its host.
    EXPECT_EQ(slider->rightSideView()->geometry(), QRect(375, 0, 375, 667));
    EXPECT_EQ(slider->leftSideView()->geometry(), QRect(-375, 0, 375, 667));
    EXPECT_EQ(slider->mainContentView()->geometry(), QRect(0, 0, 375, 667));
    EXPECT_EQ(slider->nDurationLeft(), 375 - 281);
    EXPECT_EQ(slider->LeftVC()->view()->geometry(), QRect(94, 0, 281, 667));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // No dimming view exists while the menu is closed.
    EXPECT_FALSE(slider->mainBackgroundIV());
    EXPECT_FALSE(slider->showingLeft());
}

struct DragEnd
{
    int distance;   // how far the panel was dragged in from closed (-W) on a 320-point screen
    bool opens;
    int durationMs;
};

class SliderDragEnd : public SliderTest, public ::testing::WithParamInterface<DragEnd>
{
};

TEST_P(SliderDragEnd, OpensPastTheHalfWayMarkElseCloses)
{
    build();
    const DragEnd c = GetParam();
    dragBy(c.distance);
    ASSERT_TRUE(slider->showingLeft());
    const auto move = lastAnimation(slider->leftSideView(), "x");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->durationMs, c.durationMs);
    // 128 leaves the host at -192, with its right edge at 128 = 0.4 W; it opens in 600 ms. 96 (0.3
    // W) closes in 300 ms. 160 (x -0.5 W) opens in 500 ms. 32 (x -0.9 W) closes in 100 ms.
    EXPECT_EQ(move->end.toInt(), c.opens ? -80 : -320);
    const auto dim = lastAnimation(slider->mainBackgroundIV(), "opacity");
    ASSERT_TRUE(dim);
    // Opening by a drag dims towards 0.8125 and closing dims towards 0. Once closed, the dimming
    // view is gone and the tap recogniser is off.
    EXPECT_NEAR(dim->end.toReal(), c.opens ? 0.8125 : 0.0, 1e-9);
    clock.advance(c.durationMs);
    EXPECT_EQ(leftX(), c.opens ? -80 : -320);
    EXPECT_EQ(slider->showingLeft(), c.opens);
    EXPECT_EQ(tapEnabled(), c.opens);
    EXPECT_EQ(slider->mainBackgroundIV() != nullptr, c.opens);
}

INSTANTIATE_TEST_SUITE_P(Table, SliderDragEnd,
                         ::testing::Values(DragEnd{128, true, 600},   // right edge at 0.4 W
                                           DragEnd{96, false, 300},   // right edge at 0.3 W
                                           DragEnd{160, true, 500},   // released at x -0.5 W
                                           DragEnd{32, false, 100}),  // released at x -0.9 W
                         [](const auto &info) { return "Dragged" + std::to_string(info.param.distance); });

TEST_F(SliderTest, DragFollowsTheFingerDimsByIt_AndNeverPassesFullyOpen)
{
    build();
    finger->press(QPoint(30, 300));
    finger->moveTo(QPoint(40, 300));
    finger->moveTo(QPoint(140, 300));
    // The pan begins at 40 and the finger is at 140, so the host has moved 100 points, from -320
    // to -220.
    EXPECT_EQ(leftX(), -220);
    ASSERT_TRUE(slider->mainBackgroundIV());
    EXPECT_NEAR(Animator::opacity(slider->mainBackgroundIV()), 0.8125 * 140 / 320, 1e-3);
    // 400 would put the host at 40, but it stops at the fully open -80.
    finger->moveTo(QPoint(400, 300));
    EXPECT_EQ(leftX(), -80);
    finger->release();
    clock.advance(1000);
    EXPECT_EQ(leftX(), -80);

    // A further rightward drag on the open panel leaves it where it is.
    finger->press(QPoint(100, 300));
    finger->moveTo(QPoint(110, 300));
    finger->moveTo(QPoint(200, 300));
    EXPECT_EQ(leftX(), -80);
    finger->release();
    clock.advance(1000);
    EXPECT_EQ(leftX(), -80);
    EXPECT_TRUE(tapEnabled());
}

TEST_F(SliderTest, MenuButtonOpensThenClosesInFourTenthsOfASecond)
{
    build();
    slider->showLeftViewController();
    EXPECT_TRUE(slider->showingLeft());
    auto move = lastAnimation(slider->leftSideView(), "x");
    ASSERT_TRUE(move);
    // The button animates over 400 ms and dims towards 0.8, not to the 0.8125 a drag uses.
    EXPECT_EQ(move->durationMs, 400);
    EXPECT_EQ(move->end.toInt(), -80);
    const auto dim = lastAnimation(slider->mainBackgroundIV(), "opacity");
    ASSERT_TRUE(dim);
    EXPECT_NEAR(dim->end.toReal(), 0.8, 1e-9);
    // The tap recogniser is switched on only when the 400 ms end, not at 399.
    clock.advance(399);
    EXPECT_FALSE(tapEnabled()); // only once the panel is fully open
    clock.advance(1);
    EXPECT_TRUE(tapEnabled());
    EXPECT_NEAR(Animator::opacity(slider->mainBackgroundIV()), 0.8, 1e-9);

    // A second call with the menu open closes it: the host goes back to -320, the dimming view is
    // removed and neither side counts as shown.
    slider->showLeftViewController();
    move = lastAnimation(slider->leftSideView(), "x");
    EXPECT_EQ(move->durationMs, 400);
    EXPECT_EQ(move->end.toInt(), -320);
    clock.advance(400);
    EXPECT_EQ(leftX(), -320);
    EXPECT_FALSE(slider->mainBackgroundIV());
    EXPECT_FALSE(tapEnabled());
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_FALSE(slider->showingRight());
}

TEST_F(SliderTest, TapOnTheDimmedContentClosesIt_WhileClosedTapsReachTheContent)
{
    build();
    // While closed, the tap reaches the content's button.
    finger->tap(QPoint(30, 30), content()->button);
    EXPECT_EQ(content()->clicks, 1);

    slider->showLeftViewController();
    clock.advance(400);
    // With the menu open, the dimming overlay takes the tap: the click count stays the same and
    // the menu starts a 400 ms close.
    finger->tap(QPoint(30, 30), content()->button); // dimmed: the tap is the overlay's
    EXPECT_EQ(content()->clicks, 1);
    clock.advance(400);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_FALSE(slider->mainBackgroundIV());

    finger->tap(QPoint(30, 30), content()->button);
    EXPECT_EQ(content()->clicks, 2);
}

TEST_F(SliderTest, LeftwardSwipeFirstDoesNotBlockTheMenuDrag)
{
    build();
    // A leftward drag opens neither side and leaves the right host at 320. The rightward drag
    // after it still opens the menu to -80 in 500 ms, as the 160 row of the table shows.
    finger->press(QPoint(200, 300));
    finger->moveTo(QPoint(190, 300));
    finger->moveTo(QPoint(100, 300));
    finger->release();
    EXPECT_FALSE(slider->showingRight());
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_EQ(slider->rightSideView()->x(), 320);

    dragBy(160);
    clock.advance(500);
    EXPECT_EQ(leftX(), -80);
}

TEST_F(SliderTest, ContentByClassNameIsMadeOnceAndReplacesTheHandedInController)
{
    build();
    ColourScreen *shown = content();
    ASSERT_TRUE(shown);
    // build handed in a ColourScreen, yet the content shown is the one stored under the class
    // name. Asking for the same name again keeps that same controller and adds no entry.
    EXPECT_EQ(slider->controllersDict().value(QStringLiteral("ColourScreen")).data(), shown);
    EXPECT_EQ(shown->view()->parentWidget(), slider->mainContentView());

    slider->showContentControllerWithModel(QStringLiteral("ColourScreen"));
    EXPECT_EQ(slider->MainVC(), shown);
    EXPECT_EQ(slider->controllersDict().size(), 1);
    EXPECT_TRUE(shown->view()->isVisible());
}

struct NoMenu
{
    const char *name;
    bool withLeft;
    bool canShowLeft;
};

class SliderWithoutMenu : public SliderTest, public ::testing::WithParamInterface<NoMenu>
{
};

TEST_P(SliderWithoutMenu, ButtonAndDragDoNothing)
{
    // Both cases have to end with nothing moved: one has no left controller, the other has
    // canShowLeft off. Even the animation log holds no "x" animation of the left host.
    build(Screen::Small, GetParam().withLeft);
    slider->setCanShowLeft(GetParam().canShowLeft);
    slider->showLeftViewController();
    dragBy(200);
    clock.advance(1000);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_EQ(leftX(), -320);
    EXPECT_FALSE(slider->mainBackgroundIV());
    EXPECT_FALSE(lastAnimation(slider->leftSideView(), "x"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderWithoutMenu,
                         ::testing::Values(NoMenu{"NoLeftMenu", false, true}, NoMenu{"NotAllowed", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SliderTest, SharedInstanceIsMadeOnceAndRemadeOnlyAfterItsOwnerWent)
{
    // Two calls return the same pointer. After that controller is deleted, the next call makes a
    // new non-null one.
    QHSliderViewController *shared = QHSliderViewController::sharedSliderController();
    EXPECT_EQ(QHSliderViewController::sharedSliderController(), shared);
    delete shared;
    QHSliderViewController *again = QHSliderViewController::sharedSliderController();
    EXPECT_NE(again, nullptr);
    delete again;
}

} // namespace

namespace {

// The side menu by the keyboard: F10 (or the menu key) opens it with its first control focused,
// with no key pressed before too; Tab stays within it, the dimmed screen beside it out of reach;
// F10 closes it and the focus is back on the control that had it. Opened with the mouse in hand
// it takes no focus, and Escape closes it as F10 does.
TEST_F(SliderTest, TheMenuKeyOpensAndClosesTheSideMenuAndTheFocusGoesInAndBack)
{
    build();
    QApplication::setActiveWindow(window);
    // Clicking first marks the mouse as in use. The key cases that follow still have to move the
    // focus into the menu.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 400)); // the mouse in hand
    auto *entry = new Button(slider->LeftVC()->view());
    entry->setObjectName(QStringLiteral("entry"));
    entry->setGeometry(20, 100, 150, 44);
    auto *second = new Button(slider->LeftVC()->view());
    second->setGeometry(20, 200, 150, 44);
    auto *onContent = new Button(content()->view());
    onContent->setObjectName(QStringLiteral("on content"));
    onContent->setGeometry(20, 100, 100, 44);
    // Named, as the menu's entries are: a button that shows nothing is no stop.
    entry->setTitle(QStringLiteral("设置"));
    second->setTitle(QStringLiteral("意见反馈"));
    onContent->setTitle(QStringLiteral("搜索"));
    for (Button *b : {entry, second, onContent})
        b->show();
    // Each key is followed by AnimationMs on the clock, so the menu has finished opening or
    // closing before anything is checked.
    const auto press = [&](int key) {
        QTest::keyClick(window->windowHandle(), Qt::Key(key));
        clock.advance(QHSliderViewController::AnimationMs);
    };
    for (const int key : {int(Qt::Key_F10), int(Qt::Key_Menu)}) {
        SCOPED_TRACE(key);
        window->setFocus();
        press(key);
        ASSERT_TRUE(slider->showingLeft());
        EXPECT_EQ(window->focusWidget(), entry);
        // The menu holds two controls, so two Tabs go from entry to second and back to entry: the
        // focus cycles inside the menu.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), entry) << "Tab left the menu";
        press(key);
        EXPECT_FALSE(slider->showingLeft());
        // When the menu was opened from the window itself, closing it leaves the focus on the
        // window or on nothing.
        EXPECT_TRUE(window->focusWidget() == window || !window->focusWidget());
    }
    // From a control of the screen.
    press(Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), onContent);
    press(Qt::Key_F10);
    EXPECT_EQ(window->focusWidget(), entry);
    press(Qt::Key_Escape);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_EQ(window->focusWidget(), onContent);
    // The mouse in hand: the menu's button opens it, the focus stays where it was.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 400));
    window->setFocus();
    slider->showLeftViewController();
    clock.advance(QHSliderViewController::AnimationMs);
    EXPECT_TRUE(window->focusWidget() == window);
}

}
