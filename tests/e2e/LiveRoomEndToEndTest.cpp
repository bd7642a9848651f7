// A reader opens a live room from a row of the news home and leaves it open: the stand-in
// server's room brings a new host post and a chat line on each poll. Screenshots of both pages
// go to build/test-output.
#include "detail/HandleNewsClass.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "participation/LiveSegmentedControl.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Label.h"
#include "support/AppTest.h"
#include "support/NewsColumns.h"
#include "ui/SegmentTableView.h"

namespace {

class LiveRoomEndToEndTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
};

TEST_F(LiveRoomEndToEndTest, ALiveRowOpensTheRoomWhichKeepsUpWithTheServer)
{
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    clock.advance(HomeViewController::HintMs);
    shownWindow();

    // The column "要闻" (2361), and its first live row.
    NewsVController *list = tapNewsColumn(home(), QStringLiteral("2361"));
    ASSERT_TRUE(list);
    settleWithPictures();
    int row = -1;
    for (int i = 0; i < list->newsItemFrames().size() && row < 0; ++i)
        if (list->newsItemFrames()[i] && HandleNewsClass::skipRoute(list->newsItemFrames()[i]).className == "PhotoLiveViewController")
            row = i;
    ASSERT_GE(row, 0);
    list->didSelectRow(list->table_view(), IndexPath{0, row});
    clock.advance(1000);
    settleWithPictures();
    auto *room = qobject_cast<PhotoLiveViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(room);

    EXPECT_EQ(room->titleLabel()->text(), "汐城国际马拉松鸣枪开跑 图文直播");
    EXPECT_EQ(room->badgeName(), "live_livein");
    EXPECT_EQ(room->newsTable()->numberOfRows(0), 3);
    EXPECT_EQ(room->chatTable()->numberOfRows(0), 3);
    shoot(QStringLiteral("live-room-posts.png"));

    // Twenty seconds on: the newest post and a chat line have come, the point marks the chat.
    clock.advance(PhotoLiveViewController::PollMs);
    settleWithPictures();
    ASSERT_TRUE(room->liveModel() && room->liveModel()->dataList);
    EXPECT_EQ(room->liveModel()->dataList->first().dataId, "5004");
    EXPECT_EQ(room->newsTable()->numberOfRows(0), 4);
    EXPECT_EQ(room->_chatAarray.first().tid, "904");
    EXPECT_TRUE(room->redPointImage()->isVisible());
    EXPECT_EQ(server->requestsFor(QStringLiteral("get_direct_content")).back().form.value("lastid"), "5003");
    shoot(QStringLiteral("live-room-new-post.png"));

    QTest::mouseClick(room->segmentedControl(), Qt::LeftButton, {}, room->segmentedControl()->segmentRect(1).center());
    clock.advance(1000);
    settleWithPictures();
    EXPECT_FALSE(room->redPointImage()->isVisible());
    shoot(QStringLiteral("live-room-chat.png"));

    room->flodBtn()->click();
    settleWithPictures();
    shoot(QStringLiteral("live-room-folded.png"));
}

}
