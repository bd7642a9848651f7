// The live room against the stand-in server with the manual clock: the first load, the poll,
// the chat's red point, the reader's own lines, posting, the favourite, and the frame's pages,
// folding, comment bar and back navigation.
#include "DBHelper/NewsDetailCollectDao.h"
#include "participation/LiveSegmentedControl.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableViewCell.h"
#include "server/DemoSwitches.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/ToastOverlay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kBusyRoom = QStringLiteral("2361010"); // the sample room: posts 5003.., chat 903..
const QString kQuietRoom = QStringLiteral("2388020"); // no posts, no chat
// The column every room in these tests opens under; it is sent as classid.
const QString kLiveColumn = QStringLiteral("2361");

// Each test gets a fresh data folder, a server on a free port, the app pointed at that server, an
// analytics recorder, and a navigation controller with a blank root as the window's root.
class LiveRoomTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = std::make_unique<FreshDataFolder>();
        server = std::make_unique<StandInServer>();
        // Port 0 lets the server choose; a non-positive return means it did not start, and SetUp
        // stops there.
        ASSERT_GT(server->start(0), 0);
        pointAppAt(*server);
        Analytics::setCurrent(&analytics);
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        shownWindow();
    }
    void TearDown() override
    {
        // Queued work is drained first, so any alert it raises is dismissed by the loop that
        // follows.
        Dispatch::drain();
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0);
        UiTest::TearDown();
        // Analytics is unhooked only after the UI teardown, so events sent while screens close
        // still reach the live recorder.
        Analytics::setCurrent(nullptr);
        server->stop();
        resetAppServers();
        // The data folder goes last, after the server has stopped and the app's servers are reset.
        data.reset();
    }
    PhotoLiveViewController *open(const QString &newsid, const QString &pushtype = QString())
    {
        auto *room = new PhotoLiveViewController;
        // The ids are set as properties before the push, so the room has them when it loads.
        // pushtype is set only when one is given.
        room->setProperty("_classid", kLiveColumn);
        room->setProperty("_newsid", newsid);
        if (!pushtype.isEmpty())
            room->setProperty("pushtype", pushtype);
        nav->pushViewController(room, true);
        // Advancing one slide ends the push animation. settle then answers the first load, which
        // starts with the push.
        clock.advance(NavigationController::SlideMs);
        settle();
        return room;
    }
    void settle()
    {
        // Runs dispatched work, such as handling the server's replies, then any Qt events it
        // posted.
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    // One poll period, and whatever it asked answered.
    void poll()
    {
        clock.advance(PhotoLiveViewController::PollMs);
        settle();
    }
    static QStringList postIds(PhotoLiveViewController *room)
    {
        QStringList ids;
        // With no model or no post list the result is empty; a post without an id shows as an
        // empty string.
        if (room->liveModel() && room->liveModel()->dataList)
            for (const LiveDataItem &p : *room->liveModel()->dataList)
                ids << p.dataId.value_or(QString());
        return ids;
    }
    static QStringList chatIds(PhotoLiveViewController *room)
    {
        QStringList ids;
        for (const LiveTalkItem &l : room->_chatAarray)
            ids << l.tid.value_or(QString());
        return ids;
    }
    std::vector<RecordedRequest> asked(const char *action) const { return server->requestsFor(QString::fromLatin1(action)); }
    static QStringList labelTexts(QWidget *w)
    {
        QStringList texts;
        for (Label *l : w->findChildren<Label *>())
            texts << l->text();
        return texts;
    }
    static QStringList toasts(PhotoLiveViewController *room)
    {
        QStringList texts;
        for (ToastOverlay *t : room->view()->findChildren<ToastOverlay *>())
            texts << t->text();
        return texts;
    }
    int favouriteRows(const QString &newsid) const
    {
        int rows = 0;
        for (const CollectItemModel &m : NewsDetailCollectDao::getAllCollectNewsDetail())
            rows += m.newsidstr == newsid;
        return rows;
    }
    static void send(PhotoLiveViewController *room, const QString &text)
    {
        // Opens the bar, types and sends, in the order a user would.
        room->messageAction();
        room->inputView()->getInputTextView()->setText(text);
        room->inputView()->sendTextStr();
    }

    std::unique_ptr<FreshDataFolder> data;
    std::unique_ptr<StandInServer> server;
    Analytics analytics;
    NavigationController *nav = nullptr;
};

TEST_F(LiveRoomTest, TheFirstLoadFillsTheHeadThePostsAndTheChat)
{
    // The first load asks from the start: lastid "0", page "0", size "50" and an empty token, and
    // the chat read also uses lastid "0". chatid takes the newest line, 903. No red point shows on
    // the first load.
    PhotoLiveViewController *room = open(kBusyRoom);
    EXPECT_EQ(room->navTitle(), "直播间");
    EXPECT_EQ(room->titleLabel()->text(), "汐城国际马拉松鸣枪开跑 图文直播");
    EXPECT_EQ(room->descriptionLabel()->text(), "本报记者在起点、折返点和终点三处接力报道，带您看两万名跑者穿城而过。");
    EXPECT_EQ(room->badgeName(), "live_livein");
    EXPECT_TRUE(room->badge()->isVisible());
    EXPECT_EQ(room->badge()->pos(), QPoint(0, 0));
    EXPECT_EQ(postIds(room), (QStringList{"5003", "5002", "5001"}));
    EXPECT_EQ(chatIds(room), (QStringList{"903", "902", "901"}));
    EXPECT_EQ(room->chatid(), "903");
    EXPECT_FALSE(room->redPointImage()->isVisible());

    const RecordedRequest first = asked("get_direct_content").front();
    EXPECT_EQ(first.form.value("lastid"), "0");
    EXPECT_EQ(first.form.value("page"), "0");
    EXPECT_EQ(first.form.value("size"), "50");
    EXPECT_EQ(first.form.value("oauth_token"), "");
    EXPECT_EQ(asked("get_direct_talk").front().form.value("lastid"), "0");

    // Every host post shows the room's date, not its own; a chat line shows its own.
    const QString roomDate = QDateTime::fromSecsSinceEpoch(1796716800).toString(QStringLiteral("yyyy年MM月dd日"));
    for (TableViewCell *cell : room->newsTable()->visibleCells())
        EXPECT_TRUE(labelTexts(cell).contains(roomDate)) << labelTexts(cell).join('|').toStdString();
    const QStringList chatTexts = labelTexts(room->chatTable()->cellForRow(IndexPath{0, 2}));
    EXPECT_TRUE(chatTexts.contains(QStringLiteral("第一次看图文直播，感觉很方便。")));
    EXPECT_TRUE(chatTexts.contains(QString())) << "no user name: an empty head line";
}

// A room title and description without break points wrap inside the window at both phone
// sizes: the labels stay inside it and break the long word over their lines.
TEST_F(LiveRoomTest, ALongTitleAndDescriptionWrapInsideTheWindow)
{
    // Its destructor puts the screen size back even when an ASSERT leaves the loop early.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        // The window is rebuilt so the new screen size applies, and a new navigation controller
        // becomes its root.
        AppWindow::destroy();
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        AppWindow *window = shownWindow();
        PhotoLiveViewController *room = open(kBusyRoom);
        // Text with no break points: "Qiyu" followed by forty letters, and an address followed by
        // sixty.
        room->titleLabel()->setText(QStringLiteral("Qiyu") + QString(40, QLatin1Char('A')));
        room->descriptionLabel()->setText(QStringLiteral("https://example.org/") + QString(60, QLatin1Char('a')));
        for (Label *label : {room->titleLabel(), room->descriptionLabel()}) {
            // The label's frame is mapped into window coordinates, so its right edge can be
            // checked against the window's width. A height above one line spacing means the text
            // wrapped onto at least two lines.
            const QRect frame(label->mapTo(window, QPoint(0, 0)), label->size());
            EXPECT_LE(frame.right(), window->width() - 1);
            EXPECT_GT(label->heightForWidth(label->width()), label->fontMetrics().lineSpacing() + 1);
        }
        // A screenshot is saved for each width so the layout can be looked at.
        window->grab().save(testOutputPath(QStringLiteral("live-room-long-title-%1.png").arg(size.width())));
    }
}

TEST_F(LiveRoomTest, TheBadgeShowsTheFirstLoadsState)
{
    struct Case {
        const char *name;
        QJsonValue status; // undefined: no status at all
        const char *badge;
    };
    // An absent status, 0 and null all give "live_notbegin". Status 1, even as text, gives
    // "live_livein", and 2 gives "live_end".
    const std::vector<Case> table{
        {"absent", QJsonValue(QJsonValue::Undefined), "live_notbegin"},
        {"0", 0, "live_notbegin"},
        {"1 as text", QStringLiteral("1"), "live_livein"},
        {"ended", 2, "live_end"},
        {"null", QJsonValue(QJsonValue::Null), "live_notbegin"},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        QJsonObject reply{{"statecode", 1}, {"Title", "T"}, {"data", QJsonObject{{"posts", QJsonArray()}}}};
        // Undefined stands for leaving the key out; null is inserted as a JSON null.
        if (!c.status.isUndefined())
            reply.insert("status", c.status);
        // The handler replaces the sample reply for every later content request in this test.
        server->onAction(QStringLiteral("get_direct_content"), [reply](const RecordedRequest &) { return StandInReply::json(reply); });
        PhotoLiveViewController *room = open(kBusyRoom);
        EXPECT_EQ(room->badgeName(), c.badge);
        // Popping without animation and settling lets the next case open a new room.
        nav->popViewControllerAnimated(false);
        settle();
    }
    // A room that starts while open keeps the first state.
    server->onAction(QStringLiteral("get_direct_content"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"status", 0}, {"Title", "T"}, {"data", QJsonObject()}});
    });
    PhotoLiveViewController *room = open(kBusyRoom);
    server->onAction(QStringLiteral("get_direct_content"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"status", 1}, {"Title", "T2"}, {"data", QJsonObject()}});
    });
    // The poll serves status 1 and title "T2", but the badge and title keep what the first load
    // set.
    poll();
    EXPECT_EQ(room->badgeName(), "live_notbegin");
    EXPECT_EQ(room->titleLabel()->text(), "T");
}

TEST_F(LiveRoomTest, APollAsksSinceTheNewestAndPutsNewPostsOnTop)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    // Clearing the recorded requests leaves only the poll's own requests to count.
    server->clearRequests();
    // The poll runs from the room's load, which was a slide ago.
    clock.advance(PhotoLiveViewController::PollMs - NavigationController::SlideMs - 1);
    settle();
    EXPECT_TRUE(asked("get_direct_content").empty()) << "not before 20 s";
    clock.advance(1);
    settle();
    ASSERT_EQ(asked("get_direct_content").size(), 1u);
    EXPECT_EQ(asked("get_direct_content").front().form.value("lastid"), "5003");
    EXPECT_EQ(asked("get_direct_talk").front().form.value("lastid"), "903");
    EXPECT_EQ(postIds(room), (QStringList{"5004", "5003", "5002", "5001"}));
    EXPECT_EQ(room->newsTable()->numberOfRows(0), 4);
    EXPECT_EQ(chatIds(room), (QStringList{"904", "903", "902", "901"}));
    EXPECT_EQ(room->chatid(), "904");
    EXPECT_TRUE(room->redPointImage()->isVisible()) << "a later line while the posts show";

    // Looking at the chat puts the point away; lines that come meanwhile raise none.
    QTest::mouseClick(room->segmentedControl(), Qt::LeftButton, {}, room->segmentedControl()->segmentRect(1).center());
    EXPECT_EQ(room->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_FALSE(room->redPointImage()->isVisible());
    server->clearRequests();
    poll();
    // The next poll asks since the post it just added, 5004.
    EXPECT_EQ(asked("get_direct_content").front().form.value("lastid"), "5004");
    EXPECT_EQ(chatIds(room).first(), "905");
    EXPECT_FALSE(room->redPointImage()->isVisible());
}

TEST_F(LiveRoomTest, OnePollAtATime)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    server->clearRequests();
    // Two ticks in a row, with no settle between them.
    room->timerFired();
    room->timerFired(); // the first has not answered yet
    EXPECT_TRUE(room->isTickInFlight());
    settle();
    // Only one content request went out, and settling clears the in-flight flag.
    EXPECT_EQ(asked("get_direct_content").size(), 1u);
    EXPECT_FALSE(room->isTickInFlight());
}

TEST_F(LiveRoomTest, AQuietRoomsFirstLinesComeWithoutTheRedPoint)
{
    PhotoLiveViewController *room = open(kQuietRoom);
    EXPECT_TRUE(room->_chatAarray.isEmpty());
    EXPECT_TRUE(room->isChatFirst());
    int calls = 0;
    // Each call serves two lines with ids 10+2n and 9+2n: 12 and 11 on the first call, 14 and 13
    // on the second.
    server->onAction(QStringLiteral("get_direct_talk"), [&calls](const RecordedRequest &) {
        ++calls;
        return StandInReply::json(QJsonObject{
            {"statecode", 1},
            {"data", QJsonArray{QJsonObject{{"id", 10 + 2 * calls}, {"content", "新"}},
                                QJsonObject{{"id", 9 + 2 * calls}, {"content", "旧"}}}}});
    });
    poll();
    EXPECT_EQ(chatIds(room), (QStringList{"12", "11"}));
    EXPECT_EQ(room->chatid(), "12");
    // The first lines after an empty chat set chatid to 12 without raising the point. The second
    // batch is the one that raises it.
    EXPECT_FALSE(room->redPointImage()->isVisible());
    poll();
    EXPECT_EQ(chatIds(room), (QStringList{"14", "13", "12", "11"}));
    EXPECT_TRUE(room->redPointImage()->isVisible());
}

// Where the first load brought no room or no posts, what comes later is shown on the next poll.
TEST_F(LiveRoomTest, ARoomOrPostsAfterAnEmptyFirstLoadShowOnTheNextPoll)
{
    struct Case {
        const char *name;
        bool refuseFirst;
        QString room;
        const char *lastidAsked; // nullptr: no lastid field
        QStringList posts;
    };
    // After a refused first load, isFirst stays set and the next poll asks from "0", taking the
    // sample room's posts and title. A room without posts polls without lastid and takes the
    // served 7002 and 7001.
    const std::vector<Case> table{
        {"refused first load", true, kBusyRoom, "0", {"5003", "5002", "5001"}},
        {"room without posts", false, kQuietRoom, nullptr, {"7002", "7001"}},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        if (c.refuseFirst)
            DemoSwitches::refuseNext(server->content(), QStringLiteral("get_direct_content"));
        PhotoLiveViewController *room = open(c.room);
        EXPECT_TRUE(postIds(room).isEmpty());
        if (c.refuseFirst) {
            EXPECT_TRUE(room->isFirst());
            EXPECT_FALSE(room->badge()->isVisible());
        } else {
            server->onAction(QStringLiteral("get_direct_content"), [](const RecordedRequest &) {
                return StandInReply::json(QJsonObject{
                    {"statecode", 1},
                    {"Title", "新标题"},
                    {"data", QJsonObject{{"posts", QJsonArray{QJsonObject{{"ID", 7002}}, QJsonObject{{"ID", 7001}}}}}}});
            });
        }
        server->clearRequests();
        poll();
        const RecordedRequest tick = asked("get_direct_content").front();
        if (c.lastidAsked)
            EXPECT_EQ(tick.form.value("lastid"), c.lastidAsked);
        else
            EXPECT_FALSE(tick.form.contains("lastid"));
        EXPECT_EQ(postIds(room), c.posts);
        EXPECT_EQ(room->newsTable()->numberOfRows(0), c.posts.size());
        // One answered poll clears isFirst in both cases.
        EXPECT_FALSE(room->isFirst());
        if (c.refuseFirst)
            EXPECT_EQ(room->titleLabel()->text(), "汐城国际马拉松鸣枪开跑 图文直播");
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(LiveRoomTest, PollingStopsWhileCoveredAndGoesOnWhenShownAgain)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    EXPECT_TRUE(room->isPolling());
    // Covering the room with another controller stops the poll. Three full poll periods then send
    // no request of either kind.
    nav->pushViewController(new ViewController, true);
    clock.advance(NavigationController::SlideMs);
    settle();
    EXPECT_FALSE(room->isPolling());
    server->clearRequests();
    clock.advance(3 * PhotoLiveViewController::PollMs);
    settle();
    EXPECT_TRUE(asked("get_direct_content").empty());
    EXPECT_TRUE(asked("get_direct_talk").empty());

    nav->popViewControllerAnimated(true);
    clock.advance(NavigationController::SlideMs);
    settle();
    // Showing the room again resumes polling, and the next poll brings post 5004.
    EXPECT_TRUE(room->isPolling());
    poll();
    ASSERT_EQ(asked("get_direct_content").size(), 1u);
    EXPECT_EQ(postIds(room).first(), "5004");

    // A poll whose answer comes after the room has closed changes nothing and breaks nothing.
    room->timerFired();
    nav->popViewControllerAnimated(false);
    settle();
}

TEST_F(LiveRoomTest, OwnLinesStandOnTheRight)
{
    struct Case {
        const char *name;
        std::optional<QString> uid;
        QString lineUid;
        bool own;
    };
    // A line is the reader's own only when the stored UID and the line's uid match and neither is
    // empty. Two empty values do not count.
    const std::vector<Case> table{
        {"signed in, own line", QStringLiteral("20001"), QStringLiteral("20001"), true},
        {"signed in, another's", QStringLiteral("20001"), QStringLiteral("20002"), false},
        {"not signed in, empty uid", std::nullopt, QString(), false},
        {"empty UID, empty uid", QString(), QString(), false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        if (c.uid)
            Preferences::instance().setString(QStringLiteral("UID"), *c.uid);
        else
            Preferences::instance().remove(QStringLiteral("UID"));
        server->onAction(QStringLiteral("get_direct_talk"), [c](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{
                {"statecode", 1}, {"data", QJsonArray{QJsonObject{{"id", 1}, {"uid", c.lineUid}, {"content", "你好"}}}}});
        });
        PhotoLiveViewController *room = open(kBusyRoom);
        const int w = room->view()->width();
        const auto layout = room->chatLayout(room->_chatAarray.first());
        EXPECT_EQ(layout.own, c.own);
        // Own lines put the avatar 50 from the right edge and others 10 from the left; for a view
        // 320 wide an own avatar sits at x 270.
        EXPECT_EQ(layout.avatar.x(), c.own ? w - 50 : 10);
        if (c.own)
            EXPECT_EQ(layout.bubble.right() + 1, layout.arrow.x());
        else
            EXPECT_EQ(layout.bubble.x(), layout.arrow.right() + 1);
        TableViewCell *cell = room->chatTable()->cellForRow(IndexPath{0, 0});
        ASSERT_TRUE(cell);
        // The cell holds an image named popright for own lines and popleft for others, never both.
        EXPECT_EQ(bool(cell->findChild<ImageView *>(QStringLiteral("popright"))), c.own);
        EXPECT_EQ(bool(cell->findChild<ImageView *>(QStringLiteral("popleft"))), !c.own);
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(LiveRoomTest, HostPostRowsFollowTheirContent)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    struct Case {
        const char *name;
        LiveDataItem post;
        int bubbleExtra; // the bubble's height besides the text's own
        int rowExtra;    // the row's height besides the text's own
        bool picture;
    };
    LiveDataItem empty, emptyWithPicture, text, textWithPicture, nullPicture;
    empty.content = QString();
    emptyWithPicture.content = QString();
    emptyWithPicture.picurl = QStringLiteral("http://x/p.jpg");
    text.content = QStringLiteral("领跑集团已经通过跨海大桥");
    text.picurl = QString();
    textWithPicture.content = QStringLiteral("男子组第一名选手冲过终点，成绩2小时11分08秒，刷新赛会纪录！");
    textWithPicture.picurl = QStringLiteral("http://x/p.jpg");
    nullPicture.content = std::nullopt;
    // The bubble's height is the text height plus a fixed extra, and so is the row's. For example,
    // empty text with a picture gives a bubble of 200 and a row of 210. Empty and absent text both
    // count as no text, and an empty picture address counts as no picture.
    const std::vector<Case> table{
        {"empty text, no picture", empty, 35, 60, false},
        {"empty text, picture", emptyWithPicture, 200, 210, true},
        {"text, empty picture address", text, 35, 60, false},
        {"absent text and picture", nullPicture, 35, 60, false},
        {"text under a picture", textWithPicture, 220, 240, true},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const auto l = room->postLayout(c.post);
        const bool hasText = !c.post.content.value_or(QString()).isEmpty();
        EXPECT_EQ(hasText, l.textHeight > 0);
        EXPECT_EQ(l.hasPicture, c.picture);
        EXPECT_EQ(l.bubble.height(), c.bubbleExtra + l.textHeight);
        EXPECT_EQ(l.rowHeight, l.textHeight + c.rowExtra);
        // Text starts at y 205 under a picture and at 25 otherwise.
        EXPECT_EQ(l.text.y(), c.picture ? 205 : 25);
        // The bubble takes 70% of the view's width, truncated: 224 for a view 320 wide.
        EXPECT_EQ(l.bubble.width(), int(0.7 * room->view()->width()));
        // A text's lines stay inside the bubble, and the bubble inside the row.
        if (hasText) {
            EXPECT_LE(l.text.y() + l.textHeight, l.bubble.height());
            EXPECT_LE(l.bubble.y() + l.bubble.height(), l.rowHeight);
        }
    }
    LiveDataItem anonymous;
    // A post with no author or source shows "主持人" and "来源：栖屿".
    EXPECT_EQ(room->postAuthorText(anonymous), "主持人");
    EXPECT_EQ(room->postSourceText(anonymous), "来源：栖屿");
    anonymous.Source = QString();
    EXPECT_EQ(room->postSourceText(anonymous), "") << "an empty source stays empty";
}

TEST_F(LiveRoomTest, PostingALine)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    ASSERT_FALSE(room->redPointImage()->isVisible());

    // Accepted: the bar empties, the chat is asked since the newest line, the line goes on top,
    // its markup shown as typed.
    server->clearRequests();
    send(room, QStringLiteral("<b>终点</b>见！"));
    settle();
    // An accepted post sends the text as typed, with the room id and column. The chat is then read
    // since 903, and the line goes on top.
    const RecordedRequest post = asked("set_direct_talk").front();
    EXPECT_EQ(post.form.value("content"), "<b>终点</b>见！");
    EXPECT_EQ(post.form.value("id"), kBusyRoom);
    EXPECT_EQ(post.form.value("classid"), kLiveColumn);
    EXPECT_EQ(asked("get_direct_talk").front().form.value("lastid"), "903");
    EXPECT_EQ(room->_chatAarray.first().content, "<b>终点</b>见！");
    EXPECT_TRUE(labelTexts(room->chatTable()->cellForRow(IndexPath{0, 0})).contains(QStringLiteral("<b>终点</b>见！")));
    EXPECT_EQ(room->inputView()->getInputTextView()->text(), "");
    EXPECT_FALSE(room->inputViewBackground()->isVisible());
    EXPECT_FALSE(room->redPointImage()->isVisible());
    // After sending, the bar is closed and cleared, its background hidden, and the add button back
    // to its 0x191919 title colour. No red point and no alert show.
    EXPECT_EQ(room->inputView()->getAddCommentBtn()->currentTitleColor(), QColor(0x19, 0x19, 0x19));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());

    // Refused, or no answer at all: "提示" with the server's message, and the text stays.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    // A refusal shows the server's message; a reply that is not JSON shows an empty one.
    const std::vector<Case> table{
        {"refused", [&] { DemoSwitches::refuseNext(server->content(), QStringLiteral("set_direct_talk")); },
         QStringLiteral("发言过于频繁，请稍后再试")},
        {"no reply", [&] { server->setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::notJson()); },
         QString()},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QStringList before = chatIds(room);
        send(room, QStringLiteral("再说一句"));
        settle();
        ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->buttonTitle(0), "确定");
        // A failed post keeps the typed text and leaves the chat unchanged.
        EXPECT_EQ(room->inputView()->getInputTextView()->text(), "再说一句");
        EXPECT_EQ(chatIds(room), before);
        // Each case dismisses its alert, clears the server behaviour and empties the bar, so the
        // next case starts clean.
        alert->dismissWithClickedButtonIndex(0);
        server->clearBehaviours();
        room->inputView()->getInputTextView()->setText(QString());
    }
}

TEST_F(LiveRoomTest, TheFavouriteIsReadAtLoadAndToggledOneRowAtATime)
{
    // Stored earlier; the quiet room draws no rows, and still shows it.
    NewsDetailCollectDao::saveNewsDetail(QJsonValue(), kLiveColumn, kQuietRoom, QStringLiteral("newslive"),
                                         QStringLiteral("newslive"), QStringLiteral("发布会"), QString());
    PhotoLiveViewController *room = open(kQuietRoom);
    EXPECT_TRUE(room->isCollected());
    EXPECT_TRUE(room->collectBtn()->isSelected());

    room->collectBtn()->click();
    // Each click deletes or adds exactly one row and shows its toast.
    EXPECT_EQ(favouriteRows(kQuietRoom), 0);
    EXPECT_FALSE(room->collectBtn()->isSelected());
    EXPECT_TRUE(toasts(room).contains(QStringLiteral("取消收藏成功")));

    room->collectBtn()->click();
    EXPECT_EQ(favouriteRows(kQuietRoom), 1);
    EXPECT_TRUE(room->collectBtn()->isSelected());
    EXPECT_TRUE(toasts(room).contains(QStringLiteral("收藏成功")));
    // The re-added row takes the title from the room's load and the type "newslive".
    const auto stored = NewsDetailCollectDao::getNewsDetailByClassid(kLiveColumn, kQuietRoom, QStringLiteral("newslive"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, "汐城两会新闻发布会（预告）");
    EXPECT_EQ(stored->newsType, "newslive");
    // Each click sends one ClickNewsCollect event, two in all, and no request reaches the server.
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsCollect")), 2);
    EXPECT_TRUE(server->requestsFor(QStringLiteral("set_news_collect")).empty()) << "local only";
}

TEST_F(LiveRoomTest, ShareOffersTheRoomsLinkAndCopiesIt)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    room->shareBtn()->click();
    // Sharing first logs ShareLive, then offers the room's title and link. Copying the link puts
    // it on the clipboard and shows "拷贝成功".
    EXPECT_EQ(analytics.events().last(), "ShareLive");
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    ShareSheet *sheet = ShareSheet::visibleSheets().first();
    EXPECT_EQ(sheet->content().text, "汐城国际马拉松鸣枪开跑 图文直播");
    EXPECT_EQ(sheet->content().url, "https://m.qiyu.example/live/marathon.html");
    sheet->choose(ShareSheet::Service::CopyLink);
    EXPECT_EQ(Clipboard::text(), "https://m.qiyu.example/live/marathon.html");
    ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(AlertView::visibleAlerts().last()->message(), "拷贝成功");
}

// The frame: pages, red point, folding, comment bar, back.

TEST_F(LiveRoomTest, BackDismissesAPresentedRoomAndPopsAPushedOne)
{
    struct Case {
        const char *name;
        QString pushtype;
        bool backIcon;
        bool dismisses;
    };
    // pushtype "1" means the room was presented, while an empty pushtype or "2" means it was
    // pushed. Back is taken either by the bar button or by the icon that folding shows.
    const std::vector<Case> table{
        {"presented, bar button", QStringLiteral("1"), false, true},
        {"presented, back icon", QStringLiteral("1"), true, true},
        {"pushed, bar button", QString(), false, false},
        {"pushed, back icon", QStringLiteral("2"), true, false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        auto *room = new PhotoLiveViewController;
        room->setProperty("_classid", kLiveColumn);
        room->setProperty("_newsid", kBusyRoom);
        room->setProperty("pushtype", c.pushtype);
        if (c.dismisses)
            nav->presentViewController(room, false);
        else
            nav->pushViewController(room, false);
        settle();
        if (c.backIcon) {
            // The room is folded first, because the icon only shows while folded.
            room->foldAction();
            ASSERT_TRUE(room->iconImageView()->isVisible());
            room->iconImageView()->click();
        } else {
            room->leftBtn()->click();
        }
        // Waiting out both transitions covers either path. Afterwards nothing is presented and the
        // room is no longer on top.
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs);
        settle();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_NE(nav->topViewController(), room);
    }
}

TEST_F(LiveRoomTest, PagesAndTheRedPoint)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    const int w = room->view()->width();
    LiveSegmentedControl *bar = room->segmentedControl();
    EXPECT_EQ(bar->titles(), (QStringList{" 直播 ", " 聊天 "}));
    // The bar sits at x 40, y 204, is 40 high and fills the rest of the width. The pages scroll
    // across twice the view's width.
    EXPECT_EQ(bar->geometry(), QRect(40, 204, w - 40, 40));
    EXPECT_EQ(room->scrollView()->contentSize().width(), 2 * w);

    // " 直播 " leaves the point; " 聊天 " hides it.
    room->redPointImage()->show();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(0).center());
    EXPECT_TRUE(room->redPointImage()->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(1).center());
    EXPECT_FALSE(room->redPointImage()->isVisible());
    clock.advance(ScrollView::SettleMs);
    // Choosing the chat segment scrolls the pages one view width along once the scroll settles.
    EXPECT_EQ(room->scrollView()->contentOffset().x(), w);

    // A swipe that ends on a page selects it; ending on the chat hides the point.
    struct Swipe {
        int from, to, selected;
        bool pointAfter;
    };
    // Each swipe runs the drag's begin, the offset change and the end of deceleration, in that
    // order.
    for (const Swipe &s : {Swipe{1, 0, 0, true}, Swipe{0, 1, 1, false}}) {
        room->redPointImage()->show();
        room->scrollView()->setContentOffset(QPoint(s.from * w, 0));
        room->scrollViewWillBeginDragging(room->scrollView());
        room->scrollView()->setContentOffset(QPoint(s.to * w, 0));
        room->scrollViewDidEndDecelerating(room->scrollView());
        EXPECT_EQ(bar->selectedSegmentIndex(), s.selected);
        EXPECT_EQ(room->redPointImage()->isVisible(), s.pointAfter);
    }
}

TEST_F(LiveRoomTest, ScrollingFoldsTheHeadAndPullingPastTheTopOpensIt)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    // A separate ScrollView child serves as the list, with scrollViewDidScroll called by hand
    // after each offset.
    ScrollView list(room->view());
    list.resize(100, 100);
    list.setContentSize(QSize(100, 1000));
    const auto scrollTo = [&](int y) {
        list.setContentOffset(QPoint(0, y));
        room->scrollViewDidScroll(&list);
    };
    const auto foldAnimations = [] {
        int n = 0;
        // Counts geometry animations that last FoldMs, the fold's own.
        for (const Animator::Record &r : Animator::log())
            n += r.property == "geometry" && r.durationMs == ChatViewController::FoldMs;
        return n;
    };

    // Pulling down while open does nothing.
    room->scrollViewWillBeginDragging(&list);
    scrollTo(-20);
    EXPECT_FALSE(room->isFold);

    Animator::clearLog();
    room->scrollViewWillBeginDragging(&list);
    // Dragging 30 points down the content folds the head. Going on to 60 starts no further
    // animation.
    scrollTo(30);
    EXPECT_TRUE(room->isFold);
    const int started = foldAnimations();
    EXPECT_GT(started, 0);
    scrollTo(60);
    EXPECT_EQ(foldAnimations(), started) << "folds once";
    clock.advance(ChatViewController::FoldMs);
    EXPECT_EQ(room->segmentedControl()->y(), 20);
    EXPECT_EQ(room->scrollView()->y(), 60);
    // The list fills what is left below y 60 above the 44-high bar: 464 for a view 568 high.
    EXPECT_EQ(room->scrollView()->height(), room->view()->height() - 60 - 44);
    EXPECT_TRUE(room->iconImageView()->isVisible());
    EXPECT_FALSE(room->flodBtn()->isSelected());

    room->scrollViewWillBeginDragging(&list);
    // Pulling past the top unfolds, returning the bar to y 204, hiding the icon and selecting the
    // fold button again.
    scrollTo(-10);
    EXPECT_FALSE(room->isFold);
    clock.advance(ChatViewController::FoldMs);
    EXPECT_EQ(room->segmentedControl()->y(), 204);
    EXPECT_FALSE(room->iconImageView()->isVisible());
    EXPECT_TRUE(room->flodBtn()->isSelected());
}

TEST_F(LiveRoomTest, TheFoldButtonSwitchesAtOnceButNotDuringADrag)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    // The fold button is ignored while a drag is in progress; the end of deceleration releases it.
    room->scrollViewWillBeginDragging(room->newsTable());
    room->flodBtn()->click();
    EXPECT_FALSE(room->isFold);
    room->scrollViewDidEndDecelerating(room->newsTable());

    Animator::clearLog();
    room->flodBtn()->click();
    EXPECT_TRUE(room->isFold);
    // Outside a drag the button folds at once, with no animation: the bar at 20, the head hidden
    // and the icon shown. A second click undoes it.
    EXPECT_EQ(room->segmentedControl()->y(), 20);
    EXPECT_FALSE(room->headView()->isVisible());
    EXPECT_TRUE(room->iconImageView()->isVisible());
    EXPECT_TRUE(Animator::log().empty()) << "no animation";
    room->flodBtn()->click();
    EXPECT_FALSE(room->isFold);
    EXPECT_EQ(room->segmentedControl()->y(), 204);
    EXPECT_TRUE(room->headView()->isVisible());
}

TEST_F(LiveRoomTest, TheCommentButtonOpensTheOneBarOnTheChatPage)
{
    PhotoLiveViewController *room = open(kBusyRoom);
    room->commentBtn()->click();
    UIMessageInputView *bar = room->inputView();
    ASSERT_TRUE(bar);
    // The comment button switches to the chat page, dims the screen and shows the bar with focus
    // in its text view.
    EXPECT_EQ(room->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_TRUE(room->inputViewBackground()->isVisible());
    EXPECT_TRUE(bar->isAlwaysShow());
    EXPECT_TRUE(bar->getInputTextView()->hasFocus());

    // A tap on the dimmed screen closes the bar and the keyboard.
    Finger(room->view()).tap(QPoint(160, 100), room->inputViewBackground());
    // Waiting MoveMs lets the bar finish moving away before its state is checked.
    clock.advance(UIMessageInputView::MoveMs);
    EXPECT_FALSE(room->inputViewBackground()->isVisible());
    EXPECT_FALSE(bar->getInputTextView()->hasFocus());

    room->commentBtn()->click();
    EXPECT_EQ(room->inputView(), bar) << "the same bar each time";
    // The bar is closed before teardown.
    room->exitEdit();
}

}
