/*
 * Drives the first-run guide and the introduction screens in a shown window with a controllable
 * clock. It checks page layout, how taps and drags respond, animation timing, and when the main
 * screen is entered. The fixture replaces the MainScreenEntry builder with a counter, so each test
 * can see how often entry was asked for; the builder is emptied again afterwards. A test shows a
 * controller as the window's root, moves its scroll view or uses a Finger, then advances the clock
 * so that delayed steps fire. Screenshots are saved to the test output path to be looked at.
 */
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/MainScreenEntry.h"
#include "shell/VdIntroductionViewController.h"
#include "shell/ZorvyingdaoViewController.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/PageControl.h"

namespace {

class FirstRunTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Entering the main screen only bumps the counter, so the tests count entries instead of
        // building the real main screen; the lambda captures this, so TearDown has to clear it.
        MainScreenEntry::setBuilder([this] { ++entered; });
    }
    void TearDown() override
    {
        // Emptied so that no later test reaches this fixture through the captured pointer.
        MainScreenEntry::setBuilder({});
        UiTest::TearDown();
    }
    // Makes the controller the root of the shown window and shows its view, returning it with its
    // own type so the test can reach its accessors.
    template <class C>
    C *show(C *controller)
    {
        AppWindow *w = shownWindow();
        w->setRootViewController(controller);
        controller->view()->show();
        return controller;
    }
    // Grabs the widget as a picture and fails the test if the file cannot be written.
    void save(QWidget *view, const QString &name) { EXPECT_TRUE(view->grab().save(testOutputPath(name))); }

    // How many times the main-screen builder has run.
    int entered = 0;
};

TEST_F(FirstRunTest, GuideTapsOnTheFirstTwoPagesDoNothing)
{
    auto *guide = show(new ZorvyingdaoViewController);
    ScrollView *scroll = guide->scrollView();
    // Three pages side by side, each one screen wide; for example, a 320-wide screen gives content
    // 960 wide and one screen high.
    EXPECT_EQ(scroll->contentSize(), QSize(3 * Screen::width(), Screen::height()));
    EXPECT_TRUE(guide->isStatusBarHidden());
    save(guide->view(), "guide-page1.png");
    // Only pages 0 and 1 are tapped here, and neither creates the plane background nor hides the
    // scroll view.
    for (int page : {0, 1}) {
        scroll->setContentOffset(QPoint(page * Screen::width(), 0));
        Finger(guide->view()).tap(QPoint(100, 300), guide->view());
        EXPECT_FALSE(guide->planeBackground()) << page;
        EXPECT_TRUE(scroll->isVisible());
    }
    // Five seconds of clock time show that these taps queued no delayed entry.
    clock.advance(5000);
    EXPECT_EQ(entered, 0);
}

TEST_F(FirstRunTest, GuideLastPageTapFliesThePlaneAndEntersAfterOneAndAHalfSeconds)
{
    auto *guide = show(new ZorvyingdaoViewController);
    guide->scrollView()->setContentOffset(QPoint(2 * Screen::width(), 0));
    save(guide->view(), "guide-page3.png");
    Finger(guide->view()).tap(QPoint(100, 300), guide->view());
    ASSERT_TRUE(guide->planeBackground());
    EXPECT_FALSE(guide->scrollView()->isVisible());
    EXPECT_EQ(guide->planeBackground()->palette().color(QPalette::Window), QColor(58, 75, 85));

    // The latest recorded animation is the plane's flight, and the plane starts at the first
    // flight point.
    const auto &flight = Animator::log().back();
    EXPECT_EQ(flight.durationMs, ZorvyingdaoViewController::FlightMs);
    EXPECT_EQ(flight.curve, Animator::Curve::EaseOut);
    EXPECT_EQ(guide->plane()->geometry().center(), guide->flightPoints().first().toPoint());

    // After 700 ms the plane has moved up, to a smaller y than its starting point.
    clock.advance(700);
    save(guide->view(), "guide-plane.png");
    EXPECT_LT(guide->plane()->geometry().center().y(), guide->flightPoints().first().y());
    // 700 + 799 = 1499 ms is one short of the entry delay; the next millisecond enters exactly
    // once, brings the status bar back and hides the plane background.
    clock.advance(799);
    EXPECT_EQ(entered, 0);
    clock.advance(1);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(guide->isStatusBarHidden());
    EXPECT_FALSE(guide->planeBackground()->isVisible());
    // At 2500 ms the flight has ended at its last point, and entry has not happened again.
    clock.advance(1000);
    EXPECT_EQ(guide->plane()->geometry().center(), guide->flightPoints().last().toPoint());
    EXPECT_EQ(entered, 1);
}

TEST_F(FirstRunTest, GuidePicturesFollowTheScreenHeight)
{
    // The suffix follows the height passed in: 568 and 667 both pick _2, and 480 picks _1.
    EXPECT_EQ(ZorvyingdaoViewController::pageImageName(1, 568), "yingdao_1_2");
    EXPECT_EQ(ZorvyingdaoViewController::pageImageName(3, 667), "yingdao_3_2");
    EXPECT_EQ(ZorvyingdaoViewController::pageImageName(2, 480), "yingdao_2_1");
}

// Builds prefix1 up to prefixN; for example, names("bg-", 3) gives bg-1, bg-2, bg-3.
QStringList names(const char *prefix, int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QString::fromLatin1(prefix) + QString::number(i);
    return list;
}

TEST_F(FirstRunTest, IntroductionCrossFadesAndShowsTheButtonOnTheLastPage)
{
    auto *intro = show(new VdIntroductionViewController(names("text-", 4), names("bg-", 4)));
    const int w = intro->view()->width();
    EXPECT_EQ(intro->pagingScrollView()->contentSize(), QSize(4 * w, intro->view()->height()));
    // The page control is a 30-high strip along the bottom, and the 137-high enter button sits 45
    // above it.
    EXPECT_EQ(intro->pageControl()->geometry(), QRect(0, intro->view()->height() - 30, w, 30));
    EXPECT_EQ(intro->enterButton()->geometry(),
              QRect(0, intro->view()->height() - 30 - 137 - 45, w, 137));
    EXPECT_EQ(Animator::opacity(intro->enterButton()), 0.0);
    EXPECT_TRUE(intro->hasEnterButtonInView(intro->view()));
    // The first name lies on top.
    QList<ImageView *> bgs = intro->backgroundViews();
    EXPECT_EQ(intro->view()->children().indexOf(bgs[0]), 3);
    save(intro->view(), "intro-page1.png");

    // Scrolled a quarter page, the first background has faded to 0.75; halfway from page 1 to page
    // 2, the second is at 0.5 and the page control already reads 1.
    intro->pagingScrollView()->setContentOffset(QPoint(w / 4, 0));
    EXPECT_NEAR(Animator::opacity(bgs[0]), 0.75, 0.01);
    intro->pagingScrollView()->setContentOffset(QPoint(w + w / 2, 0));
    EXPECT_NEAR(Animator::opacity(bgs[1]), 0.5, 0.01);
    EXPECT_EQ(intro->pageControl()->currentPage(), 1);

    // Reaching the last page starts a FadeMs fade that ends with the button fully shown and the
    // page control hidden; going back to page 1 reverses both.
    intro->pagingScrollView()->setContentOffset(QPoint(3 * w, 0));
    EXPECT_EQ(Animator::log().back().durationMs, VdIntroductionViewController::FadeMs);
    clock.advance(VdIntroductionViewController::FadeMs);
    EXPECT_EQ(Animator::opacity(intro->enterButton()), 1.0);
    EXPECT_EQ(Animator::opacity(intro->pageControl()), 0.0);
    save(intro->view(), "intro-last.png");

    intro->pagingScrollView()->setContentOffset(QPoint(w, 0));
    clock.advance(VdIntroductionViewController::FadeMs);
    EXPECT_EQ(Animator::opacity(intro->enterButton()), 0.0);
    EXPECT_EQ(Animator::opacity(intro->pageControl()), 1.0);

    intro->enterButton()->click();
    EXPECT_EQ(entered, 1);
}

TEST_F(FirstRunTest, SinglePageIntroductionShowsTheButtonAndNoIndicator)
{
    auto *intro = show(new VdIntroductionViewController({"text-1"}, {"bg-1"}));
    EXPECT_EQ(Animator::opacity(intro->enterButton()), 1.0);
    EXPECT_FALSE(intro->pageControl()->isVisible());
    // One pixel wider than the view so that it can still be dragged.
    EXPECT_EQ(intro->pagingScrollView()->contentSize().width(), intro->pagingScrollView()->width() + 1);
}

TEST_F(FirstRunTest, DraggingLeftPastTheLastPageEnters)
{
    auto *intro = show(new VdIntroductionViewController(names("text-", 2), names("bg-", 2)));
    const int w = intro->view()->width();
    Finger finger(intro->view());
    // A drag left on the first page only turns the page.
    finger.drag(QPoint(300, 300), QPoint(-200, 0), intro->view());
    clock.advance(1000);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(intro->pagingScrollView()->contentOffset(), QPoint(w, 0));
    // On the last page, a further drag left enters at once, with no clock advance.
    finger.drag(QPoint(300, 300), QPoint(-150, 0), intro->view());
    EXPECT_EQ(entered, 1);
    // Dragging back right from the last page does not enter.
    finger.drag(QPoint(100, 300), QPoint(150, 0), intro->view());
    EXPECT_EQ(entered, 1);
}

} // namespace
