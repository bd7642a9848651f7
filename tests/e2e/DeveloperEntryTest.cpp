// The developer entry (`--open <ClassName>`) opens a screen as the screen's own openers do, so
// that its back arrow works: the screens they present come up presented, the others pushed.
#include "account/AccountTest.h"
#include "home/ColumnViewController.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "shell/ClassRegistry.h"
#include "shell/DeveloperEntry.h"
#include "viewers/ZorvzixunShoucang.h"

#include <functional>

namespace {

// Fixture for the developer-entry tests. SetUp marks the news home's first run as seen, and
// settleTransitions runs out every pending animation and flushes deferred deletes. shownBy unwraps
// a presented navigation controller to the screen it shows. Each test launches to the main screen
// and opens names one at a time through DeveloperEntry::openNow, settling and checking where each
// screen landed. It then returns to the news home, so every case starts from a root stack of one.
class DeveloperEntryTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The news home's first-run hint would lie over every screen.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }
    void settleTransitions()
    {
        // One advance by the sum of the present, slide and column-close durations lets whichever
        // transition the opener used run to its end.
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs + ColumnViewController::CloseMs);
        // Animations still running after the clock jump are ended outright, so positions are final
        // before any check.
        Animator::finishAll();
        flushDeletes();
    }
    // The screen a presentation shows: itself, or the root of its navigation controller.
    static ViewController *shownBy(ViewController *presented)
    {
        auto *nav = qobject_cast<NavigationController *>(presented);
        // A null presentation falls through and comes back null, which the test's ASSERT on the
        // screen then catches.
        return nav ? nav->topViewController() : presented;
    }
};

// For screens whose back arrow sits in the navigation bar's left slot; null when that slot holds
// no Button.
Button *barBackButton(ViewController *screen) { return qobject_cast<Button *>(screen->navigationItem()->leftWidget()); }

TEST_F(DeveloperEntryTest, ScreensTheirOpenersPresentComeUpPresentedAndTheirBackArrowsWork)
{
    // Each case pairs a class name with how to find that screen's back control, since the
    // favourites list and the column editor keep theirs outside the bar.
    struct Case { const char *name; std::function<Button *(ViewController *)> back; };
    const Case cases[] = {
        {"ZorvSZAboutUs", barBackButton},
        {"YYTJViewController", barBackButton},
        {"BusinessViewController", barBackButton},
        {"ZorvGRZXMimaxiugai", barBackButton},
        {"ZorvzixunShoucang", [](ViewController *s) { return qobject_cast<ZorvzixunShoucang *>(s)->backButton(); }},
        {"ColumnViewController", [](ViewController *s) { return qobject_cast<ColumnViewController *>(s)->closeButton(); }},
    };
    launchToMainScreen();
    AppWindow *window = delegate->getWindow();
    window->show();
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DeveloperEntry::isPresented(name));
        ASSERT_TRUE(DeveloperEntry::openNow(name));
        settleTransitions();
        ASSERT_TRUE(topPresented()) << "pushed instead";
        ViewController *screen = shownBy(topPresented());
        ASSERT_TRUE(screen);
        EXPECT_EQ(ClassRegistry::classNameOf(screen), name);
        // The root stack still holds one controller, so the screen was presented without also
        // being pushed.
        EXPECT_EQ(rootNav()->viewControllers().size(), 1);

        Button *back = c.back(screen);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->isVisibleTo(window));
        // The tap goes through the window at the button's centre, as a finger would, rather than
        // calling the button directly.
        Finger(window).tap(back->rect().center(), back);
        settleTransitions();
        EXPECT_FALSE(topPresented()) << "the back arrow left it on screen";
        // Returning home leaves nothing presented, so the next name starts from the same state.
        backToNewsHome();
    }
}

TEST_F(DeveloperEntryTest, OtherScreensArePushed)
{
    launchToMainScreen();
    for (const char *name : {"ComplainsViewController", "ZorvSZ", "SearchTableViewController"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DeveloperEntry::isPresented(QString::fromLatin1(name)));
        ASSERT_TRUE(DeveloperEntry::openNow(QString::fromLatin1(name)));
        settleTransitions();
        // A pushed screen leaves nothing presented and is instead the top of the root navigation
        // stack.
        EXPECT_FALSE(topPresented());
        EXPECT_EQ(ClassRegistry::classNameOf(rootNav()->topViewController()), QString::fromLatin1(name));
        backToNewsHome();
    }
}

} // namespace
