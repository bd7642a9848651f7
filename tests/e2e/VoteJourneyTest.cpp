// A reader's road to the vote page and back to it: from a vote row of the news home to the page,
// a vote with its results, the page kept as a favourite, then through the left menu and the
// personal centre to the favourites list, whose row opens the page again.
#include "account/RightViewController.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "home/HomeViewController.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "net/SignInState.h"
#include "platform/controllers/AlertView.h"
#include "platform/core/Reachability.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"
#include "support/NewsColumns.h"
#include "ui/SegmentTableView.h"
#include "ui/UCProgressView.h"
#include "viewers/InteractionViewController.h"
#include "viewers/ZorvzixunShoucang.h"

namespace {

class VoteJourneyTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
    }
    void TearDown() override
    {
        // Alerts still open, for instance after an assertion ended the test early, are dismissed
        // before the base teardown runs.
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0);
        AppTest::TearDown();
        Reachability::setProbe({});
    }
    // The home screen is the root of the first tab's navigation stack. Gives null when the first
    // tab is not a navigation controller or its root is not the home screen.
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // Follows presentedViewController down from the root navigation to the last screen presented.
    // The favourites come up presented, so the root's topViewController would not reach them.
    ViewController *topPresented() const
    {
        ViewController *top = rootNav();
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return top;
    }
};

TEST_F(VoteJourneyTest, FromAVoteRowToTheFavouritesAndBack)
{
    // Writes a signed-in state before launch, so the app starts with a reader signed in.
    ASSERT_TRUE(SignInState::write({QStringLiteral("77"), QStringLiteral("读者"), QStringLiteral("tok-e2e"), {}, {}, {}}));
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    clock.advance(HomeViewController::HintMs);
    // The votes of the sample content are in the 要闻 column (2361).
    NewsVController *list = tapNewsColumn(home(), QStringLiteral("2361"));
    ASSERT_TRUE(list);
    settleWithPictures();
    int row = -1;
    QString title;
    // Takes the first row whose IsAtlas is "9"; row < 0 in the loop condition stops the scan once
    // one is found. The dynamic_cast skips frames of other kinds. The title is kept to compare on
    // the page and in the favourites.
    for (int i = 0; i < list->newsItemFrames().size() && row < 0; ++i) {
        auto *frame = dynamic_cast<const IndexNewsItemFrame *>(list->newsItemFrames()[i].get());
        if (frame && frame->newsItemModel()->IsAtlas.value_or(QString()) == u"9") {
            row = i;
            title = frame->newsItemModel()->title.value_or(QString());
        }
    }
    ASSERT_GE(row, 0);

    list->didSelectRow(list->table_view(), IndexPath{0, row});
    // Lets the push slide finish before the top screen is read.
    clock.advance(1000);
    settleWithPictures();
    auto *page = qobject_cast<InteractionViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->headerTitle()->text(), title);
    // The first row of the question section holds the option buttons, and clicking the first one
    // casts the vote.
    TableViewCell *question = page->tableView()->cellForRow({InteractionViewController::Question, 0});
    ASSERT_TRUE(question);
    QList<Button *> options = question->findChildren<Button *>();
    ASSERT_FALSE(options.isEmpty());
    options.first()->click();
    settleWithPictures();
    // The vote answers with a success alert, which is dismissed before the page is used again.
    // After that, isAction reports the vote as made.
    ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(AlertView::visibleAlerts().last()->message(), QStringLiteral("投票成功，感谢参与！"));
    AlertView::visibleAlerts().last()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(page->isAction());
    // Keeps the page as a favourite, and isCollected confirms that it was stored.
    page->collectButton()->click();
    settleWithPictures();
    ASSERT_TRUE(page->isCollected());
    page->backButton()->click();
    clock.advance(1000);
    settleWithPictures();

    // The left menu's user row opens the personal centre; its first row the favourites.
    auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(menu);
    menu->LoginAction();
    clock.advance(1000);
    settleWithPictures();
    auto *centre = qobject_cast<RightViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(centre);
    static_cast<TableViewDelegate *>(centre)->didSelectRow(centre->table(), {0, 0});
    // Advancing by PresentMs lets the presentation finish before the presented screens are looked
    // up.
    clock.advance(ViewController::PresentMs);
    settleWithPictures();
    auto *favNav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(favNav);
    auto *favourites = qobject_cast<ZorvzixunShoucang *>(favNav->topViewController());
    ASSERT_TRUE(favourites);
    // Exactly one favourite, the vote page just kept; its cell must show the same title and the 投票
    // tag.
    ASSERT_EQ(favourites->favInfoArray().size(), 1);
    TableViewCell *first = favourites->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<Label *>(QStringLiteral("title"))->text(), title);
    EXPECT_EQ(first->findChild<Label *>(QStringLiteral("tag"))->text(), QStringLiteral("投票"));
    shoot(QStringLiteral("e2e-favourites.png"));

    favourites->didSelectRow(favourites->tableView(), {0, 0});
    clock.advance(1000);
    settleWithPictures();
    // The page is pushed onto the favourites' own navigation controller, not onto the root one.
    auto *again = qobject_cast<InteractionViewController *>(favNav->topViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->headerTitle()->text(), title);
    EXPECT_TRUE(again->isCollected());
    EXPECT_TRUE(again->isAction()); // the server remembers this reader's vote
    shoot(QStringLiteral("e2e-vote-from-favourites.png"));
}

}
