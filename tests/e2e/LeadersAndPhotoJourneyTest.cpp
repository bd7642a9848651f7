// A reader opens the leaders' column and the photo community from the news home's column bar,
// against the stand-in server and its sample content.
#include "affairs/XZDetailViewController.h"
#include "affairs/XZNewsVController.h"
#include "affairs/XZViewController.h"
#include "home/HomeViewController.h"
#include "participation/PhotographIndexController.h"
#include "participation/PhotographListController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Screen.h"
#include "support/AppTest.h"
#include "ui/SegmentTableView.h"

#include <QLabel>

namespace {

class LeadersAndPhotoJourney : public AppTest
{
protected:
    void SetUp() override
    {
        // Set before AppTest::SetUp so that whatever the base setup builds already sees the small
        // size; TearDown restores the default only after the base teardown.
        Screen::setSize(Screen::Small);
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    HomeViewController *home() const
    {
        // The news home is the root of the first tab's navigation stack; value(0) yields null on
        // an empty list, so home() returns null rather than crashing, and the tests ASSERT on it.
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    void tapOn(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        // A negative x (the default QPoint(-1, -1)) means "tap the widget's centre"; `at` is in
        // the widget's own coordinates. Settling, advancing the test clock one second, then
        // settling again lets timed work such as slides finish and the pictures it starts load.
        Finger(delegate->getWindow()).tap(at.x() < 0 ? widget->rect().center() : at, widget);
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
    }
    ViewController *openColumn(const QString &title)
    {
        // indexOf gives -1 for a title the bar does not list; the EXPECT records the failure and
        // the null return makes the caller's ASSERT_TRUE stop the test.
        const int column = int(home()->segmentTable()->cellDataSource().indexOf(title));
        EXPECT_GE(column, 0);
        if (column < 0)
            return nullptr;
        // The bar reports the reader's pick of a column that may lie past the window's edge.
        home()->barSelectedIndexChanged(column);
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
        // Page controllers sit at the same index as their bar titles; value() gives null past the
        // end.
        return home()->controllerArray().value(column);
    }
};

}

TEST_F(LeadersAndPhotoJourney, LeadersColumnToALeadersNews)
{
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    shownWindow();
    auto *column = qobject_cast<XZViewController *>(openColumn(QStringLiteral("政声")));
    ASSERT_TRUE(column);
    ASSERT_GE(column->leaders().size(), 1);
    TableView *table = column->leaderTable();
    // Row 0 of section 0 is the first leader's card; the expected name comes from the server's
    // sample content.
    TableViewCell *card = table->cellForRow({0, 0});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("leaderName"))->text(), QStringLiteral("林望舒"));
    clock.advance(1000);
    shoot(QStringLiteral("leaders-1-column.png"));

    // The card's "moreNews" child pushes the leader's own page onto the root stack.
    tapOn(card->findChild<QWidget *>(QStringLiteral("moreNews")));
    auto *page = qobject_cast<XZDetailViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->newsVC());
    ASSERT_FALSE(page->newsVC()->newsItemFrames().isEmpty());
    // The page opens with lingdaoBtn selected, the tab that the menu keys test pairs with the
    // leader's news page.
    EXPECT_TRUE(page->lingdaoBtn()->isSelected());
    shoot(QStringLiteral("leaders-2-leader-page.png"));
}

TEST_F(LeadersAndPhotoJourney, PhotoHomeToAChannelFeed)
{
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    shownWindow();
    auto *photoHome = qobject_cast<PhotographIndexController *>(openColumn(QStringLiteral("光影")));
    ASSERT_TRUE(photoHome);
    ASSERT_GE(photoHome->items().size(), 1);
    EXPECT_EQ(photoHome->items().first().Title, QStringLiteral("城市光影"));
    clock.advance(1000);
    shoot(QStringLiteral("photo-1-home.png"));

    TableView *cards = photoHome->table_view();
    // rectForRow is in content coordinates, so subtracting contentOffset turns it into the table's
    // visible coordinates: a row centred at y 60 with the list scrolled by 40 is tapped at y 20.
    tapOn(cards, cards->rectForRow({0, 0}).center() - cards->contentOffset());
    auto *feed = qobject_cast<PhotographListController *>(rootNav()->topViewController());
    ASSERT_TRUE(feed);
    // Both the feed's classid and every post's ClassID must be "31", so the tap opened that one
    // channel and its feed holds only that channel's posts.
    EXPECT_EQ(feed->classid, QStringLiteral("31"));
    ASSERT_FALSE(feed->items().isEmpty());
    for (const PhotographListItem &post : feed->items())
        EXPECT_EQ(post.ClassID, QStringLiteral("31"));
    clock.advance(1000);
    shoot(QStringLiteral("photo-2-channel-feed.png"));
}
