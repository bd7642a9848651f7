/*
 * Checks the main screen after launch: which screen roots each of the four tabs, that the menu
 * buttons of three tabs open the side menu, and how a push payload given at launch opens a screen.
 * Each test starts with launchToMainScreen, and tabRoot reads the first screen of a tab's
 * navigation stack. A launch push is presented over the root navigation; for some types it is
 * wrapped in its own navigation. Once used, the delegate's push dictionary is emptied, so a later
 * home opens nothing.
 */
#include "discover/BaiduFujinViewController.h"
#include "discover/BianmingViewController.h"
#include "discover/DiscoverViewController.h"
#include "home/HomeViewController.h"
#include "home/TopicListViewController.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"

namespace {

class HomeScreensTest : public AppTest
{
protected:
    // Gives null when the index is out of range or the tab is not a NavigationController.
    ViewController *tabRoot(int i) const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(i));
        return nav ? nav->viewControllers().value(0) : nullptr;
    }
};

TEST_F(HomeScreensTest, TheFourTabsHoldTheirScreens)
{
    launchToMainScreen();
    ASSERT_TRUE(tabs());
    EXPECT_TRUE(qobject_cast<HomeViewController *>(tabRoot(0)));
    EXPECT_TRUE(qobject_cast<BaiduFujinViewController *>(tabRoot(1)));
    EXPECT_TRUE(qobject_cast<BianmingViewController *>(tabRoot(2)));
    EXPECT_TRUE(qobject_cast<DiscoverViewController *>(tabRoot(3)));
    EXPECT_TRUE(tabRoot(0)->view()->isVisible());
}

TEST_F(HomeScreensTest, MenuButtonsOfHomeServicesAndDiscoverOpenTheSideMenu)
{
    launchToMainScreen();
    // Tab 1 is left out here; it is checked after the loop.
    for (int i : {0, 2, 3}) {
        tabs()->selectedIndex(i);
        if (auto *home = qobject_cast<HomeViewController *>(tabRoot(i))) {
            // The home's menu button is its left action; the other tabs expose a left button on a
            // TitledScreen.
            home->leftAction();
        } else {
            auto *screen = qobject_cast<TitledScreen *>(tabRoot(i));
            ASSERT_TRUE(screen);
            screen->leftBtn()->click();
        }
        EXPECT_TRUE(slider()->showingLeft()) << i;
        // 400 ms lets the side menu finish sliding open, and later closed, before the next tab is
        // tried.
        clock.advance(400);
        slider()->closeSideBar();
        clock.advance(400);
    }
    auto *paper = qobject_cast<TitledScreen *>(tabRoot(1));
    tabs()->selectedIndex(1);
    // The tab-1 screen shows no menu button.
    EXPECT_FALSE(paper->leftBtn()->isVisible());
}

TEST_F(HomeScreensTest, LaunchPushOpensItsScreenOnceAfterTheMainScreenStands)
{
    // Type 1, with id and classid sent as numbers.
    const QVariantMap payload{{QStringLiteral("type"), 1},
                              {QStringLiteral("id"), 88},
                              {QStringLiteral("url"), QStringLiteral("http://img.example/topic.png")},
                              {QStringLiteral("classid"), 12}};
    launchToMainScreen({{AppDelegate::RemoteNotificationKey, payload}});

    auto *presented = qobject_cast<NavigationController *>(rootNav()->presentedViewController());
    ASSERT_TRUE(presented);
    auto *topic = qobject_cast<TopicListViewController *>(presented->topViewController());
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title(), QStringLiteral("专题"));
    EXPECT_TRUE(topic->titlename.isEmpty()); // the push names no title to keep with a favourite
    EXPECT_EQ(topic->imgurl, QStringLiteral("http://img.example/topic.png"));
    // The numeric id and classid are kept as strings.
    EXPECT_EQ(topic->tid, QStringLiteral("88"));
    EXPECT_EQ(topic->classid, QStringLiteral("12"));
    EXPECT_EQ(topic->classFrom, QStringLiteral("1"));
    // The used push is emptied, which keeps the second home below from opening it again.
    EXPECT_TRUE(delegate->pushDict().isEmpty());

    // Opened from a push, its back closes the presentation.
    topic->Back();
    clock.advance(300);
    EXPECT_FALSE(rootNav()->presentedViewController());

    // Another news home that loads opens nothing.
    auto *again = new HomeViewController(slider());
    again->view();
    clock.advance(0);
    EXPECT_FALSE(rootNav()->presentedViewController());
}

// The home hands a launch push to the shell's router, which opens the screen of its type.
TEST_F(HomeScreensTest, LaunchPushTypesOpenTheirScreens)
{
    const QStringList standIns{"ColumnNewsDetailsController", "UqPhotoPagesController", "InteractionViewController",
                               "PhotoLiveViewController"};
    QStringList added;
    for (const QString &name : standIns) {
        if (ClassRegistry::contains(name))
            continue;
        added << name;
        // Each class name not yet registered gets a factory for a plain ViewController named after
        // it. Only these are removed at the end, so registrations made elsewhere stay.
        ClassRegistry::add(name, [name] {
            auto *standIn = new ViewController;
            standIn->setObjectName(name);
            return standIn;
        });
    }
    const struct {
        int type;
        const char *screen; // nullptr: nothing opens
        bool wrapped;
    } cases[] = {
        {0, "ColumnNewsDetailsController", true}, {2, "UqPhotoPagesController", false},
        {6, "ZaravevViewController", false},      {9, "InteractionViewController", true},
        {10, "PhotoLiveViewController", false},   {3, nullptr, false}, {4, nullptr, false}, {5, nullptr, false},
        {7, nullptr, false}, {8, nullptr, false}, {11, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a fresh app, so a screen presented in the previous case is not still up.
        TearDown();
        SetUp();
        const QVariantMap payload{{QStringLiteral("type"), c.type},
                                  {QStringLiteral("id"), 7},
                                  {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/page.html")},
                                  {QStringLiteral("classid"), 2361}};
        launchToMainScreen({{AppDelegate::RemoteNotificationKey, payload}});
        ViewController *presented = rootNav()->presentedViewController();
        // Types 3, 4, 5, 7, 8 and 11 present nothing.
        if (!c.screen) {
            EXPECT_FALSE(presented);
            continue;
        }
        ASSERT_TRUE(presented);
        auto *nav = qobject_cast<NavigationController *>(presented);
        EXPECT_EQ(bool(nav), c.wrapped);
        ViewController *screen = nav ? nav->topViewController() : presented;
        // Screens registered here are identified by object name; others, such as
        // ZaravevViewController, by their registered class name.
        const QString name = screen->objectName().isEmpty() ? ClassRegistry::classNameOf(screen) : screen->objectName();
        EXPECT_EQ(name, QString::fromLatin1(c.screen));
    }
    for (const QString &name : std::as_const(added))
        ClassRegistry::remove(name);
}

TEST_F(HomeScreensTest, TopicOpenedInTheAppPopsOnBack)
{
    launchToMainScreen();
    auto *topic = new TopicListViewController;
    // The topic is pushed rather than presented, so Back pops it off the stack instead of
    // dismissing a presentation.
    rootNav()->pushViewController(topic, true);
    clock.advance(300);
    topic->Back();
    clock.advance(300);
    EXPECT_EQ(rootNav()->viewControllers().size(), 1);
}

} // namespace
