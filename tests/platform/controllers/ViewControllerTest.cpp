/*
 * Checks the view-controller life cycle on the test window: when a screen makes its view, and the
 * order its hooks run in. It covers how push, pop and pop-to-root slide screens and release them,
 * how presenting and dismissing cover the window and turn its orientation, how tabs switch, and
 * that teardown still finds views. Recorder writes every hook as name.hook into the fixture's log,
 * so each test states the exact call order across screens. The fake clock drives slides, and
 * flushDeletes runs deferred deletions, so tests advance time and flush before checking what was
 * released.
 */
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/TabBarController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "support/UiTest.h"

#include <QWidget>

namespace {

// Records its hooks into a shared log as "<name>.<hook>".
class Recorder : public ViewController
{
public:
    // The log is borrowed and written even from the destructor, so it must outlive every Recorder.
    Recorder(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}
    ~Recorder() override { *m_log << m_name + ".dtor"; }

protected:
    // This is the only hook that forwards to the base class, which builds the view. The others
    // just log.
    void loadView() override { *m_log << m_name + ".loadView"; ViewController::loadView(); }
    void viewDidLoad() override { *m_log << m_name + ".viewDidLoad"; }
    void viewWillAppear(bool) override { *m_log << m_name + ".willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ".didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ".willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ".didDisappear"; }
    void teardown() override { *m_log << m_name + ".teardown"; }

private:
    QString m_name;
    QStringList *m_log;
};

class ViewControllerTest : public UiTest
{
protected:
    QStringList log; // outlives the window torn down after each case
};

TEST_F(ViewControllerTest, ViewIsMadeOnceOnFirstUse)
{
    auto *a = new Recorder("A", &log);
    EXPECT_FALSE(a->isViewLoaded());
    QWidget *v = a->view();
    EXPECT_EQ(a->view(), v);
    // The view takes the screen's size even before being placed in any window.
    EXPECT_EQ(v->size(), Screen::size());
    EXPECT_EQ(log, QStringList({"A.loadView", "A.viewDidLoad"}));
    a->deleteLater();
    flushDeletes();
    // After a deferred delete, teardown is logged before the destructor.
    EXPECT_EQ(log.mid(2), QStringList({"A.teardown", "A.dtor"}));
}

TEST_F(ViewControllerTest, PushAndPopSlideAndTellBothScreensInOrder)
{
    auto *a = new Recorder("A", &log);
    auto *nav = new NavigationController(a);
    AppWindow::instance()->setRootViewController(nav);
    // A root set directly loads its view and gets both appear hooks at once, with no slide.
    EXPECT_EQ(log, QStringList({"A.loadView", "A.viewDidLoad", "A.willAppear", "A.didAppear"}));
    log.clear();

    auto *b = new Recorder("B", &log);
    nav->pushViewController(b, true);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(nav->topViewController(), b);
    // The pushed screen loads first. Then A's willDisappear precedes B's willAppear, and the
    // did-hooks wait for the slide to end.
    EXPECT_EQ(log, QStringList({"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear"}));
    ASSERT_FALSE(Animator::log().empty());
    EXPECT_EQ(Animator::log().back().durationMs, NavigationController::SlideMs);
    EXPECT_EQ(b->view()->x(), Screen::width()); // starts off to the right
    // Halfway through the 300 ms advanced in all, B sits between the screen's right edge and its
    // final place.
    clock.advance(150);
    EXPECT_GT(b->view()->x(), 0);
    EXPECT_LT(b->view()->x(), Screen::width());
    clock.advance(150);
    EXPECT_EQ(b->view()->pos(), nav->contentRect().topLeft());
    // The covered screen's view is hidden once the slide ends.
    EXPECT_FALSE(a->view()->isVisible());
    EXPECT_EQ(log.mid(4), QStringList({"A.didDisappear", "B.didAppear"}));
    log.clear();

    EXPECT_EQ(nav->popViewControllerAnimated(true), b);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(log, QStringList({"B.willDisappear", "A.willAppear"}));
    clock.advance(300);
    EXPECT_EQ(log.mid(2), QStringList({"B.didDisappear", "A.didAppear"}));
    // The popped screen is released only when deferred deletes run, after its did-hooks: teardown,
    // then destructor.
    flushDeletes();
    EXPECT_EQ(log.mid(4), QStringList({"B.teardown", "B.dtor"}));
}

// A presented navigation controller dismissed while its slide runs goes with its views; the
// slide then ends without frames and must not reach back into the controller that is gone.
TEST_F(ViewControllerTest, ASlideOutlivedByItsNavigationControllerEndsQuietly)
{
    auto *root = new Recorder("A", &log);
    AppWindow::instance()->setRootViewController(root);
    // One pass leaves an animated pop in flight and the other an animated push.
    for (bool pop : {true, false}) {
        auto *nav = new NavigationController(new Recorder("B", &log));
        root->presentViewController(nav, false);
        if (pop) {
            nav->pushViewController(new Recorder("C", &log), false);
            nav->popViewControllerAnimated(true);
        } else {
            nav->pushViewController(new Recorder("C", &log), true);
        }
        // A third of the slide has run, so the animation is mid-way when the dismissal deletes the
        // navigation controller.
        clock.advance(NavigationController::SlideMs / 3);
        QPointer<NavigationController> alive(nav);
        root->dismissViewController(false);
        flushDeletes();
        EXPECT_FALSE(alive) << (pop ? "pop" : "push");
        // The slide's remaining time runs out with its controller gone. The test passes only if
        // this ends without touching it and the root is left in place.
        clock.advance(NavigationController::SlideMs);
        flushDeletes();
    }
    EXPECT_EQ(AppWindow::instance()->rootViewController(), root);
}

TEST_F(ViewControllerTest, PopToRootReleasesEveryScreenAbove)
{
    auto *nav = new NavigationController(new Recorder("A", &log));
    AppWindow::instance()->setRootViewController(nav);
    nav->pushViewController(new Recorder("B", &log), false);
    nav->pushViewController(new Recorder("C", &log), false);
    nav->pushViewController(new Recorder("D", &log), true);
    // Popping to root while D's push is still animating leaves A alone.
    nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(nav->viewControllers().size(), 1);
    flushDeletes();
    for (const char *gone : {"B.dtor", "C.dtor", "D.dtor"})
        EXPECT_TRUE(log.contains(gone)) << gone;
    EXPECT_FALSE(log.contains("A.dtor"));
    // The root's view is visible, unless the window itself is not shown.
    EXPECT_TRUE(nav->viewControllers().first()->view()->isVisible() || !AppWindow::instance()->isVisible());
}

TEST_F(ViewControllerTest, NavigationBarShowsTitleAndBackButtonAndCanHide)
{
    auto *a = new ViewController;
    a->setTitle(QStringLiteral("首页"));
    auto *nav = new NavigationController(a);
    AppWindow::instance()->setRootViewController(nav);
    NavigationBar *bar = nav->navigationBar();
    // The bar takes the top 64 points, and content fills the rest.
    EXPECT_EQ(nav->contentRect(), QRect(0, 64, Screen::width(), Screen::height() - 64));
    auto *b = new ViewController;
    // Titles set either through setTitle or through the navigation item both reach the bar's
    // label.
    b->navigationItem()->setTitle(QStringLiteral("详情"));
    nav->pushViewController(b, false);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("详情"));
    EXPECT_FALSE(bar->backButton()->isHidden());
    bar->backButton()->click();
    clock.advance(300);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("首页"));
    // The root screen has no back button.
    EXPECT_TRUE(bar->backButton()->isHidden());
    nav->setNavigationBarHidden(true);
    // With the bar hidden, the root view fills the whole screen bounds.
    EXPECT_EQ(a->view()->geometry(), Screen::bounds());
}

TEST_F(ViewControllerTest, PresentedScreenCoversTheWindowUntilDismissed)
{
    auto *root = new Recorder("R", &log);
    AppWindow *window = AppWindow::instance();
    window->setRootViewController(root);
    log.clear();

    auto *inner = new Recorder("P", &log);
    auto *presentedNav = new NavigationController(inner);
    bool presented = false;
    // The completion runs only once the PresentMs slide has finished.
    root->presentViewController(presentedNav, true, [&] { presented = true; });
    EXPECT_EQ(root->presentedViewController(), presentedNav);
    EXPECT_EQ(inner->presentingViewController(), root);
    // The presented view starts just below the window's bottom edge.
    EXPECT_EQ(presentedNav->view()->y(), window->height());
    clock.advance(ViewController::PresentMs);
    EXPECT_TRUE(presented);
    EXPECT_EQ(presentedNav->view()->geometry(), window->rect());
    // The presented screen loads before any hook runs. The will-hooks come in pairs before the
    // did-hooks: R.didDisappear is logged before P.didAppear.
    EXPECT_EQ(log, QStringList({"P.loadView", "P.viewDidLoad", "R.willDisappear", "P.willAppear", "R.didDisappear",
                                "P.didAppear"}));
    log.clear();

    // A screen inside the presented navigation closes the whole presentation.
    inner->dismissViewController(true);
    clock.advance(ViewController::PresentMs);
    flushDeletes();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Dismissing from inner closes the whole navigation controller, because its presenting
    // controller is root. The controller is then torn down and destroyed.
    EXPECT_EQ(log, QStringList({"P.willDisappear", "R.willAppear", "P.didDisappear", "R.didAppear", "P.teardown",
                                "P.dtor"}));
}

// A screen presented over a presented one goes with it; until it is deleted, its own back button
// (tapped in that moment) finds nothing left to close and changes nothing.
TEST_F(ViewControllerTest, AScreenThatWentWithTheOneBelowItClosesNothing)
{
    auto *root = new Recorder("R", &log);
    AppWindow::instance()->setRootViewController(root);
    auto *middle = new Recorder("M", &log);
    auto *top = new Recorder("T", &log);
    root->presentViewController(middle, false);
    middle->presentViewController(top, false);
    ASSERT_EQ(middle->presentedViewController(), top);

    QPointer<Recorder> topAlive(top);
    // Dismissing the middle screen takes the top screen with it, but the top one is only deleted
    // later.
    root->dismissViewController(false); // the presented one, and the one over it
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_TRUE(topAlive); // deleted later
    log.clear();
    // Dismissing from the orphaned top screen logs no hooks and leaves the root's view shown.
    top->dismissViewController(true);
    clock.advance(ViewController::PresentMs);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(root->view()->isHidden());
    EXPECT_EQ(log, QStringList());
    flushDeletes();
    EXPECT_FALSE(topAlive);
}

// A screen that shows in landscape only, as the movie player does.
class LandscapeScreen : public ViewController
{
public:
    InterfaceOrientations supportedOrientations() const override
    {
        // Both landscape orientations are allowed; portrait is not.
        return InterfaceOrientation::LandscapeLeft | InterfaceOrientation::LandscapeRight;
    }
};

// A presented screen turns the window to an orientation it shows in, laid out in that shape; its
// dismissal turns the window back to suit the screen it uncovers. The root view keeps its portrait
// frame throughout; a window already in a landscape the screen shows in stays as it is.
TEST_F(ViewControllerTest, PresentedScreensTurnTheWindowToTheirOrientation)
{
    AppWindow *window = AppWindow::instance();
    auto *root = new ViewController;
    window->setRootViewController(root);
    const QSize phone = Screen::size();
    const QRect rootFrame(QPoint(0, 0), phone);
    ASSERT_EQ(root->view()->geometry(), rootFrame);

    auto *wide = new LandscapeScreen;
    root->presentViewController(wide, false);
    // Over a portrait window, a landscape-only screen turns the window to LandscapeRight, and the
    // window's size is transposed.
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->size(), phone.transposed());
    EXPECT_EQ(wide->view()->geometry(), QRect(QPoint(0, 0), phone.transposed()));
    EXPECT_EQ(root->view()->geometry(), rootFrame);

    // A portrait screen over it has the portrait shape; the landscape one is back in its own.
    auto *tall = new ViewController;
    wide->presentViewController(tall, false);
    // The portrait screen turns the window back to portrait while it covers the landscape one.
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(tall->view()->geometry(), rootFrame);
    tall->dismissViewController(false);
    flushDeletes();
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->size(), phone.transposed());
    EXPECT_EQ(wide->view()->geometry(), QRect(QPoint(0, 0), phone.transposed()));

    wide->dismissViewController(false);
    flushDeletes();
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->size(), phone);
    EXPECT_EQ(root->view()->geometry(), rootFrame);

    // The window starts in LandscapeLeft, which LandscapeScreen accepts, so presenting keeps that
    // orientation.
    window->setOrientation(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(root->view()->geometry(), rootFrame);
    root->presentViewController(new LandscapeScreen, false);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);
    root->dismissViewController(false);
    // The dismissal returns to portrait, to suit the root it uncovers, without waiting for
    // deferred deletes.
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
}

TEST_F(ViewControllerTest, TabsShowOneScreenAndSwitchOnTap)
{
    auto *tabs = new TabBarController;
    auto *a = new Recorder("A", &log);
    auto *b = new Recorder("B", &log);
    a->tabBarItem().title = QStringLiteral("新闻");
    b->tabBarItem().title = QStringLiteral("发现");
    tabs->setViewControllers({a, b});
    AppWindow::instance()->setRootViewController(tabs);
    EXPECT_EQ(tabs->selectedViewController(), a);
    // An unselected tab's view is not loaded until its tab is chosen.
    EXPECT_FALSE(b->isViewLoaded());
    // The selected screen's view stops above the tab bar.
    EXPECT_EQ(a->view()->height(), Screen::height() - TabBar::Height);
    log.clear();
    tabs->tabBar()->button(1)->click();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(a->view()->isHidden());
    EXPECT_EQ(b->tabBarController(), tabs);
    // Switching tabs loads B between A's willDisappear and B's willAppear. The did-hooks follow in
    // the same order.
    EXPECT_EQ(log, QStringList({"A.willDisappear", "B.loadView", "B.viewDidLoad", "B.willAppear", "A.didDisappear",
                                "B.didAppear"}));
}

// A screen inside a screen inside a screen, each view inside its parent's view (as the news home
// holds its column pages): however the top one goes, every teardown still finds its view.
class ViewCheckingScreen : public ViewController
{
public:
    ViewCheckingScreen(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}

protected:
    // m_probe is a QPointer on a child of the view, so it reads null once the view has been
    // deleted. The log line therefore records whether the view still existed.
    void teardown() override { *m_log << m_name + (m_probe ? ".teardown with view" : ".teardown without view"); }
    void viewDidLoad() override { m_probe = new QWidget(view()); }

private:
    QString m_name;
    QStringList *m_log;
    QPointer<QWidget> m_probe; // a widget of this screen's view, as a screen keeps its table
};

// name labels the way of ending, and end finishes the top screen.
struct TreeEnd
{
    const char *name;
    void (*end)(ViewController *top);
};

class TreeTeardown : public ViewControllerTest, public ::testing::WithParamInterface<TreeEnd>
{
};

TEST_P(TreeTeardown, EveryTeardownSeesItsViewStillThere)
{
    auto *top = new ViewCheckingScreen(QStringLiteral("top"), &log);
    auto *middle = new ViewCheckingScreen(QStringLiteral("middle"), &log);
    auto *page = new ViewCheckingScreen(QStringLiteral("page"), &log);
    top->addChildViewController(middle);
    middle->addChildViewController(page);
    // Each view is made a child of its parent screen's view, so deleting the top view would take
    // the inner views with it.
    middle->view()->setParent(top->view());
    page->view()->setParent(middle->view());

    GetParam().end(top);
    flushDeletes();
    // No teardown may run after its view is gone, and the deepest screen's teardown must be logged
    // with its view.
    EXPECT_EQ(log.filter(QStringLiteral("without view")), QStringList());
    EXPECT_TRUE(log.contains(QStringLiteral("page.teardown with view"))) << log.join(u',').toStdString();
}

// The three ways are a deferred delete flushed afterwards, dispose followed by delete, and a plain
// delete. Each test instance is named after its way.
INSTANTIATE_TEST_SUITE_P(
    Ways, TreeTeardown,
    ::testing::Values(TreeEnd{"DeleteLater", [](ViewController *top) { top->deleteLater(); }},
                      TreeEnd{"DisposeThenDelete", [](ViewController *top) { top->dispose(); delete top; }},
                      TreeEnd{"Delete", [](ViewController *top) { delete top; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
