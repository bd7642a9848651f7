/*
 * UI tests for the comment list screen in its two modes: news comments read through the forum's
 * get_news_reply action, and board comments read through the cmts operation. The fixture starts a
 * local test server, points the app at it and builds a navigation stack. Each test opens the
 * screen by setting its properties and pushing it, then drives it with settle() and a test clock
 * that ends animations and timed delays. The tests check the pages and fields requested, how
 * posted, refused and repeated comments change the rows, the notices, the layout at two phone
 * sizes and how the screen is left.
 */
#include "account/ZorvDL.h"
#include "net/NetRequestUtils.h"
#include "net/RequestFields.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "server/BoardRecords.h"
#include "server/DemoSwitches.h"
#include "support/TapPlaces.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "viewers/ZorvPinglunCell.h"
#include "viewers/Zorvzixunpinglun.h"

#include <QJsonArray>
#include <QTest>
#include <QJsonObject>

namespace {

// The forum's reply script; news comments the screen posts are found among the recorded requests
// by this path.
const QString kReplyScript = QStringLiteral("/app/mobile/bbsapi/zorv_commit.php");

// Takes the new comment count as the article screens do.
class CountingOpener : public QObject
{
    Q_OBJECT
public:
    // Each count the screen reports, in arrival order; one news post on a ten-row list should
    // leave exactly "11".
    QStringList counts;
public slots:
    void setCommetCount(const QString &count) { counts << count; }
};

// Fixture for every test below. It owns the test server and a fresh data folder, and holds the
// navigation controller that screens are pushed onto.
class CommentListTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = std::make_unique<FreshDataFolder>();
        server = std::make_unique<StandInServer>();
        // The server is started, and its start result must be positive, before the app is pointed
        // at it.
        ASSERT_GT(server->start(0), 0);
        pointAppAt(*server);
        // The root is a bare view controller, so after a pop the stack's size is 1, which the
        // leaving tests check.
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        shownWindow();
    }
    void TearDown() override
    {
        // Queued work is drained before the base teardown and before the server stops. Then the
        // app's server addresses are reset, and the data folder is removed last.
        Dispatch::drain();
        UiTest::TearDown();
        server->stop();
        resetAppServers();
        data.reset();
    }

    // Opened as the article screens open it: by property, pushed on their navigation.
    Zorvzixunpinglun *open(const QVariantMap &properties)
    {
        // Properties are set before the push because the first page request, which tests inspect
        // as soon as open() returns, is made with them. Advancing the clock by SlideMs ends the
        // push animation, and settle() runs the load.
        auto *screen = new Zorvzixunpinglun;
        for (auto it = properties.begin(); it != properties.end(); ++it)
            screen->setProperty(it.key().toUtf8().constData(), it.value());
        nav->pushViewController(screen, true);
        clock.advance(NavigationController::SlideMs);
        settle();
        return screen;
    }
    void settle()
    {
        // One pass of the dispatch queue and then of Qt's event queue; tests call it after each
        // action whose effect arrives later.
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    QStringList pagesAsked(const QString &operation) const
    {
        // The page field of each request for the operation, in the order sent, so a test can
        // compare the exact sequence, such as the start page four times and then the next.
        QStringList pages;
        for (const RecordedRequest &r : server->requestsFor(operation))
            pages << r.form.value(QStringLiteral("page"));
        return pages;
    }
    static QStringList overlayTexts(Zorvzixunpinglun *screen)
    {
        QStringList texts;
        for (HudOverlay *o : HudOverlay::overlaysOn(screen->view()))
            texts << o->text();
        return texts;
    }
    static QString contentAt(Zorvzixunpinglun *screen, int row)
    {
        // A row holds either a news CommentItem or a board PoliticsCommentModel. The generic
        // lambda reads the optional content of either, giving an empty string when there is none.
        return std::visit([](const auto &r) { return r.content.value_or(QString()); },
                          screen->tableViewDataSource().at(row));
    }
    // Types into the comment bar and sends, as the reader does.
    static void send(Zorvzixunpinglun *screen, const QString &text)
    {
        // AddPinlun opens the comment bar first, then the text is set and sent, the order a reader
        // follows.
        screen->AddPinlun();
        screen->myMsgInputView()->getInputTextView()->setText(text);
        screen->myMsgInputView()->sendTextStr();
    }
    // Signed in as the stand-in's sample reader, as the sign-in screen does it; the account's name.
    static QString signIn()
    {
        // Logs in with the server's sample account and stores the reply's name, uid and auth in
        // the user file, leaving the other three fields empty, so later posts carry this reader's
        // name.
        const std::optional<QJsonObject> reply = ZorvDL::LoginToUserToWeb(QStringLiteral("13812345678"), QStringLiteral("qiyu1234"));
        EXPECT_TRUE(ZorvDL::isAccepted(reply));
        const QString name = reply.value_or(QJsonObject()).value(QStringLiteral("username")).toString();
        EXPECT_TRUE(ZorvDL::writeUserDateInfile(name, reply.value_or(QJsonObject()).value(QStringLiteral("uid")).toString(),
                                                reply.value_or(QJsonObject()).value(QStringLiteral("auth")).toString(),
                                                QString(), QString(), QString()));
        return name;
    }
    // A comment by another reader, posted straight to the server: the forum's script for news,
    // the board's, published at once by its moderators, for the board.
    void postAsAnotherReader(const QVariantMap &properties, const QString &text)
    {
        // Board comments go through the board script's addcmt and wait for moderation, so they are
        // published at once to appear in the listed pages. News comments go to the forum script
        // with an empty oauth_token. Either answer must carry statecode 1.
        const QString id = properties.value("Id").toString();
        std::optional<QJsonValue> reply;
        if (properties.value("newsType") == Zorvzixunpinglun::BoardMode) {
            reply = NetRequestUtils::requestServerByPost(
                AppConfig::instance().boardScriptUrl(),
                {{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "addcmt"}, {"id", id},
                 {"isNews", properties.value("isNews")}, {"content", text}, {"name", "滨海路居民"}});
            BoardRecords::publishComments(server->content());
        } else {
            reply = NetRequestUtils::requestServerByPost(AppConfig::instance().bbsApiUrl(QStringLiteral("zorv_commit.php")),
                                                         {{"tid", id}, {"content", text}, {"oauth_token", ""}});
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->toObject().value("statecode").toInt(), 1) << text.toStdString();
    }
    // Each row's comment id (the forum's post id, the board's comment id), "" for none.
    static QStringList rowIds(Zorvzixunpinglun *screen)
    {
        QStringList ids;
        // A row that is not a CommentItem must be a PoliticsCommentModel, so std::get reads its
        // board comment id.
        for (const Zorvzixunpinglun::Row &row : screen->tableViewDataSource()) {
            if (const auto *news = std::get_if<CommentItem>(&row))
                ids << news->pid.value_or(QString());
            else
                ids << std::get<PoliticsCommentModel>(row).cmtid.value_or(QString());
        }
        return ids;
    }
    // The window again at `size`, with an empty stack to open the list on.
    AppWindow *windowAt(QSize size)
    {
        // The size is set before the old window is destroyed and a new one is built, so the new
        // window lays out at that size; nav is pointed at the new stack.
        Screen::setSize(size);
        AppWindow::destroy();
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        return shownWindow();
    }
    // A row's text runs from the content's left to 10 points short of the row's right edge.
    static int contentWidth(int rowWidth) { return rowWidth - ZorvPinglunCell::ContentLeft - 10; }
    // Every row of `screen` is as tall as its drawn text + 48: the content label shows the whole
    // comment as `lines[row]` lines, no "…", and no empty line under it.
    static void expectRowsFitTheirText(Zorvzixunpinglun *screen, const QStringList &texts, const QList<int> &lines)
    {
        // Each row is scrolled to the top so the table has a cell for it. The row must be its
        // label's heightForWidth + 48. The drawn lines must number lines[row] and join to exactly
        // the text, so no character is cut or replaced by an ellipsis. The label may exceed its
        // need by less than one font line. The table is scrolled back to the top afterwards.
        TableView *table = screen->tableView();
        ASSERT_EQ(table->numberOfRows(0), texts.size());
        for (int row = 0; row < texts.size(); ++row) {
            SCOPED_TRACE(row);
            table->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
            auto *cell = qobject_cast<ZorvPinglunCell *>(table->cellForRow({0, row}));
            ASSERT_TRUE(cell);
            Label *content = cell->lbContent();
            // On the 320-point phone this is the 256 points that the small-phone test wraps at.
            EXPECT_EQ(content->width(), contentWidth(table->width()));
            const int needed = content->heightForWidth(content->width());
            EXPECT_EQ(table->rectForRow({0, row}).height(), needed + 48);
            EXPECT_EQ(content->displayedLines().size(), lines.at(row)) << content->displayedLines().join(u'|').toStdString();
            EXPECT_EQ(content->displayedLines().join(QString()), texts.at(row));
            EXPECT_LT(content->height() - needed, QFontMetrics(content->font()).height());
        }
        table->scrollToTop(false);
    }

    // The data folder is released in TearDown after the server has stopped; the server object
    // itself goes with the fixture.
    std::unique_ptr<FreshDataFolder> data;
    std::unique_ptr<StandInServer> server;
    // Points into the window's controller tree and is not owned here; windowAt() replaces it.
    NavigationController *nav = nullptr;
};

// The news mode's properties: article 5001 in class 12, opened from the comments, with pushType
// "2".
const QVariantMap kNews{{"Titlename", "汐城新区三条公交线路今日起调整"}, {"Id", "5001"}, {"classid", "12"},
                        {"newsType", "200"}, {"pushType", "2"}, {"clickFrom", "comment"}};
// The board mode's properties: item 1001 with isNews "0"; its newsType is the one compared with
// Zorvzixunpinglun::BoardMode.
const QVariantMap kBoard{{"Titlename", "汐城市滨海路路灯连续一周不亮"}, {"Id", "1001"}, {"isNews", "0"},
                         {"newsType", "100"}, {"pushType", "2"}};

TEST_F(CommentListTest, PagesCountFromTheModesStartAndAPullStartsAgain)
{
    struct Case {
        const char *name;
        QVariantMap properties;
        QString operation;
        int start;
    };
    // News pages start at 0 and board pages at 1, so each mode is checked with its own operation
    // and start.
    for (const Case &c : {Case{"news", kNews, "get_news_reply", 0}, Case{"board", kBoard, "cmts", 1}}) {
        server->clearRequests();
        Zorvzixunpinglun *screen = open(c.properties);
        // The server's sample pages are full pages of ten, so the list can load more.
        ASSERT_EQ(screen->tableViewDataSource().size(), 10) << c.name;
        // A screen reader hears the list by the title its bar shows, as it opens.
        EXPECT_EQ(screen->spokenTitle(), QStringLiteral("评论")) << c.name;
        EXPECT_TRUE(screen->isCanLoadMore()) << c.name;
        // Three pulls each request the start page again, and each refresh must end.
        for (int pull = 0; pull < 3; ++pull) {
            screen->refreshHeader()->beginRefreshing();
            settle();
            EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
        }
        screen->footerLoadMore();
        settle();
        const QString s = QString::number(c.start), next = QString::number(c.start + 1);
        // Opening and the three pulls request the start page four times, and the footer load
        // requests the next page. News therefore gives 0,0,0,0,1 and board gives 1,1,1,1,2.
        // currentPage then holds the page to request next, start + 2.
        EXPECT_EQ(pagesAsked(c.operation), QStringList({s, s, s, s, next})) << c.name;
        EXPECT_EQ(screen->currentPage(), c.start + 2) << c.name;
        EXPECT_GT(screen->tableViewDataSource().size(), 10) << c.name;
        EXPECT_TRUE(screen->loadMoreFooter()->isRefreshing()); // until the list is done, 2 s later
        clock.advance(Zorvzixunpinglun::DoneDelayMs);
        EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
        // Popped without animation and deleted, so the next mode opens a new screen with its own
        // counters.
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(CommentListTest, AnEmptyPageSaysNoMoreAndKeepsTheCounter)
{
    // Exactly one full page, then nothing.
    server->onAction(QStringLiteral("get_news_reply"), [](const RecordedRequest &r) {
        QJsonArray posts;
        if (r.form.value(QStringLiteral("page")) == QLatin1String("0"))
            for (int i = 0; i < 10; ++i)
                posts.append(QJsonObject{{"author", "读者"}, {"content", QStringLiteral("第%1条").arg(i)}});
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"posts", posts}}}});
    });
    Zorvzixunpinglun *screen = open(kNews);
    ASSERT_TRUE(screen->isCanLoadMore());
    for (int attempt = 0; attempt < 2; ++attempt) {
        screen->footerLoadMore();
        settle();
        // An empty answer neither moves currentPage past 1 nor ends the list, and it adds no rows.
        EXPECT_EQ(screen->currentPage(), 1);
        EXPECT_TRUE(screen->isCanLoadMore());
        EXPECT_EQ(screen->tableViewDataSource().size(), 10);
        const QList<HudOverlay *> overlays = HudOverlay::overlaysOn(screen->view());
        ASSERT_EQ(overlays.size(), 1); // the earlier notice made way
        EXPECT_EQ(overlays[0]->text(), QStringLiteral("没有更多数据"));
        // The notice lasts NoMoreDataMs, with margin 10 and a y offset of 150.
        EXPECT_EQ(overlays[0]->durationMs(), Zorvzixunpinglun::NoMoreDataMs);
        EXPECT_EQ(overlays[0]->margin(), 10);
        EXPECT_EQ(overlays[0]->yOffset(), 150);
        // Loading must have ended before the next attempt starts.
        clock.advance(Zorvzixunpinglun::DoneDelayMs);
        EXPECT_FALSE(screen->isLoading());
    }
    // Each empty answer is asked again: a later pull or load may find more.
    EXPECT_EQ(pagesAsked("get_news_reply"), QStringList({"0", "1", "1"}));
}

TEST_F(CommentListTest, AShortPageEndsTheListWithoutAskingAgain)
{
    Zorvzixunpinglun *screen = open(kNews); // 23 sample comments: 10, 10, 3
    for (int i = 0; i < 2; ++i) {
        screen->footerLoadMore();
        settle();
        clock.advance(Zorvzixunpinglun::DoneDelayMs);
    }
    // The two full pages show no notice.
    EXPECT_TRUE(HudOverlay::overlaysOn(screen->view()).isEmpty());
    screen->footerLoadMore();
    settle();
    // The third page returns three comments, fewer than the limit of 10, so the list ends.
    // currentPage becomes 3, isCanLoadMore goes false, and the notice shows without a fourth
    // request.
    EXPECT_EQ(pagesAsked("get_news_reply"), QStringList({"0", "1", "2"}));
    EXPECT_EQ(screen->tableViewDataSource().size(), 23);
    EXPECT_EQ(screen->currentPage(), 3);
    EXPECT_FALSE(screen->isCanLoadMore());
    EXPECT_EQ(overlayTexts(screen), QStringList({"没有更多数据"}));
}

TEST_F(CommentListTest, APageThatReturnsAfterAPullIsDropped)
{
    Zorvzixunpinglun *screen = open(kBoard);
    screen->footerLoadMore();          // page 2 on its way...
    screen->refreshHeader()->beginRefreshing(); // ...when the reader pulls
    settle();
    // The answer for page 2 arrives after the pull began and is dropped. The rows stay the ten of
    // the restarted first page, and currentPage is 2, board's start 1 plus one, with no load left
    // running.
    EXPECT_EQ(screen->tableViewDataSource().size(), 10);
    EXPECT_EQ(screen->currentPage(), 2);
    EXPECT_FALSE(screen->isLoading());
}

TEST_F(CommentListTest, WithoutCommentsTheEmptyPictureShows)
{
    QVariantMap properties = kNews;
    // Without an Id the news request is still sent, only without its aid field, and the empty
    // answer shows the none picture.
    properties.remove("Id");
    Zorvzixunpinglun *screen = open(properties);
    EXPECT_TRUE(screen->tableViewDataSource().isEmpty());
    EXPECT_TRUE(screen->noneimage()->isVisible());
    EXPECT_FALSE(server->requestsFor("get_news_reply").at(0).form.contains("aid"));

    // Without a mode nothing is asked at all.
    server->clearRequests();
    QVariantMap modeless = kNews;
    modeless.remove("newsType");
    // The none picture still shows and currentPage stays at 0.
    Zorvzixunpinglun *none = open(modeless);
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(none->noneimage()->isVisible());
    EXPECT_EQ(none->currentPage(), 0);
}

TEST_F(CommentListTest, LoadRequestsCarryTheirFields)
{
    Preferences &prefs = Preferences::instance();
    const QString device = RequestFields::deviceId();
    using M = QMap<QString, QString>;
    struct Case {
        const char *name;
        QVariantMap properties;
        bool signedIn;
        QString operation;
        M expected;
    };
    // Variants of the two modes: a topic article (clickFrom "topic"), a photo set (newsType "0",
    // no classid) and a board item without isNews.
    QVariantMap topic = kNews;
    topic["clickFrom"] = "topic";
    QVariantMap photoSet = kNews;
    photoSet.remove("classid");
    photoSet["newsType"] = "0";
    QVariantMap boardNoFlag = kBoard;
    boardNoFlag.remove("isNews");
    // Each expected form is compared whole, so an added or missing field fails. The forms show
    // that oauth_token, cityname and uid come from the stored token, locality and UID, and are
    // empty when signed out. type is "1" for a topic and "0" for a photo set, classid and isNews
    // are sent only when their property is set, and board pages start at 1.
    const Case cases[] = {
        {"topic article, signed in", topic, true, "get_news_reply",
         M{{"action", "get_news_reply"}, {"aid", "5001"}, {"oauth_token", "tok"}, {"page", "0"}, {"limit", "10"},
           {"deviceid", device}, {"cityname", "汐城"}, {"version", "3.9"}, {"type", "1"}, {"classid", "12"}}},
        {"photo set, signed out", photoSet, false, "get_news_reply",
         M{{"action", "get_news_reply"}, {"aid", "5001"}, {"oauth_token", ""}, {"page", "0"}, {"limit", "10"},
           {"deviceid", device}, {"cityname", ""}, {"version", "3.9"}, {"type", "0"}}},
        {"board item, signed in", kBoard, true, "cmts",
         M{{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "cmts"}, {"id", "1001"}, {"isNews", "0"}, {"uid", "77"},
           {"device_id", device}, {"page", "1"}, {"limit", "10"}, {"version", "2"}}},
        {"board item without its flag, signed out", boardNoFlag, false, "cmts",
         M{{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "cmts"}, {"id", "1001"}, {"uid", ""},
           {"device_id", device}, {"page", "1"}, {"limit", "10"}, {"version", "2"}}},
    };
    for (const Case &c : cases) {
        // Preferences persist across the cases of this test, so each case sets or removes all
        // three keys itself.
        if (c.signedIn) {
            prefs.setString(QStringLiteral("token"), QStringLiteral("tok"));
            prefs.setString(QStringLiteral("UID"), QStringLiteral("77"));
            prefs.setString(QStringLiteral("locality"), QStringLiteral("汐城"));
        } else {
            prefs.removeKeys({QStringLiteral("token"), QStringLiteral("UID"), QStringLiteral("locality")});
        }
        server->clearRequests();
        open(c.properties);
        const auto asked = server->requestsFor(c.operation);
        // Exactly one request per opening: only the first page is requested.
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].form, c.expected) << c.name;
    }
}

TEST_F(CommentListTest, ANewsCommentShowsAtTheTopAtOnce)
{
    CountingOpener opener;
    QVariantMap properties = kNews;
    properties["delegate"] = QVariant::fromValue<QObject *>(&opener);
    Zorvzixunpinglun *screen = open(properties);
    // The text holds a newline. The form must carry it as typed, while the new row shows the text
    // without it.
    send(screen, QStringLiteral("末班车\n能再晚些吗"));
    // Sent as typed, with every field of the list's own form.
    settle();
    const auto posts = server->requestsTo(kReplyScript);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].form, (QMap<QString, QString>{{"tid", "5001"}, {"oauth_token", ""}, {"content", "末班车\n能再晚些吗"},
                                                     {"type", "0"}, {"version", "3.9"}, {"mt", "1"}, {"classid", "12"},
                                                     {"device_id", RequestFields::deviceId()}, {"cityname", "栖屿"}}));
    // The comment is put first among the rows at once, 10 + 1 = 11. It carries a signed-out
    // reader's default name, no avatar and the current time within 5 s, and the delegate hears the
    // new count "11".
    ASSERT_EQ(screen->tableViewDataSource().size(), 11);
    const auto &mine = std::get<CommentItem>(screen->tableViewDataSource().first());
    EXPECT_EQ(mine.content, QStringLiteral("末班车能再晚些吗"));
    EXPECT_EQ(mine.author, QStringLiteral("栖屿用户"));
    EXPECT_EQ(mine.avatar, QString());
    EXPECT_NEAR(mine.dateline->toLongLong(), QDateTime::currentSecsSinceEpoch(), 5);
    EXPECT_EQ(opener.counts, QStringList({"11"}));
    const QList<HudOverlay *> overlays = HudOverlay::overlaysOn(screen->view());
    ASSERT_EQ(overlays.size(), 1); // the spinner went
    // The success notice is a picture overlay lasting 1000 ms, and the input is emptied.
    EXPECT_EQ(overlays[0]->mode(), HudOverlay::Mode::Picture);
    EXPECT_EQ(overlays[0]->text(), QStringLiteral("评论成功"));
    EXPECT_EQ(overlays[0]->durationMs(), 1000);
    EXPECT_EQ(screen->myMsgInputView()->getInputTextView()->text(), QString());

    // The first row shows the new comment; a signed-out reader has the anonymous picture.
    auto *cell = qobject_cast<ZorvPinglunCell *>(screen->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lbName()->text(), QStringLiteral("栖屿用户"));
    EXPECT_EQ(cell->lbContent()->text(), QStringLiteral("末班车能再晚些吗"));
    EXPECT_EQ(cell->lbTime()->text(), QStringLiteral("刚刚"));
    EXPECT_EQ(cell->userHeader()->image().toImage(), Images::named(QStringLiteral("user_a1")).toImage());
    // Plain text format keeps comment text from being read as markup.
    EXPECT_EQ(cell->lbContent()->textFormat(), Qt::PlainText);
}

// Pages are asked by number, so each comment published after the list's first page pushes the
// later pages back by a row. Whoever posted meanwhile (the reader through the list, other readers
// straight to the server, one or a whole page of them), paging to the end lists every comment
// once, keeps the reader's own news comment first and ends where the server's list ends.
TEST_F(CommentListTest, PagingToTheEndListsEachCommentOnceWhateverWasPostedMeanwhile)
{
    // The reader signs in first, so their news comment is expected under the account's name.
    const QString name = signIn();
    // The server's sample ids are 88001 to 88023 for news, 23 comments in pages of 10, 10 and 3.
    // For the board they are 7001 to 7012, 12 comments in pages of 10 and 2.
    QStringList news, board;
    for (int i = 1; i <= 23; ++i)
        news << QString::number(88000 + i);
    for (int i = 1; i <= 12; ++i)
        board << QString::number(7000 + i);
    const auto item = [](QVariantMap properties, const char *id) {
        properties["Id"] = id;
        return properties;
    };
    struct Case {
        const char *name;
        QVariantMap properties;
        bool readerPosts;
        int othersPost;
        QStringList pages; // asked by the footer until the list ends
        QStringList rows;  // the rows' comment ids at the end
    };
    // Each case opens its own item, so posts made in one case do not shift another's pages. With
    // one extra comment, news still ends at page 2 and the board at page 2, but ten extra push a
    // whole page back, so one more page is requested. Rows end as every served id once, with ""
    // first for the reader's own news comment, which has no id. Comments by others are not among
    // them.
    const Case cases[] = {
        {"news: the reader posts", item(kNews, "5001"), true, 0, {"1", "2"}, QStringList{""} + news},
        {"news: another reader posts", item(kNews, "5002"), false, 1, {"1", "2"}, news},
        {"news: others post a whole page", item(kNews, "5003"), false, 10, {"1", "2", "3"}, news},
        {"news: the reader and another post", item(kNews, "5004"), true, 1, {"1", "2"}, QStringList{""} + news},
        {"board: the reader posts, then it is published", item(kBoard, "1001"), true, 0, {"2"}, board},
        {"board: another reader posts", item(kBoard, "1002"), false, 1, {"2"}, board},
        {"board: others post a whole page", item(kBoard, "1003"), false, 10, {"2", "3"}, board},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool onBoard = c.properties.value("newsType") == Zorvzixunpinglun::BoardMode;
        const QString operation = onBoard ? QStringLiteral("cmts") : QStringLiteral("get_news_reply");
        Zorvzixunpinglun *screen = open(c.properties);
        ASSERT_EQ(screen->tableViewDataSource().size(), 10);
        const QString mine = QStringLiteral("春耕正忙，%1").arg(c.name);
        if (c.readerPosts) {
            send(screen, mine);
            settle();
            if (onBoard)
                BoardRecords::publishComments(server->content());
        }
        for (int i = 0; i < c.othersPost; ++i)
            postAsAnotherReader(c.properties, QStringLiteral("路过看看，第%1条").arg(i + 1));
        // Waiting PostResultMs lets the post's notice go, since each load below must show no
        // notice.
        clock.advance(Zorvzixunpinglun::PostResultMs);

        server->clearRequests();
        // At most five loads, stopping as soon as the screen says the list has ended.
        for (int load = 0; load < 5 && screen->isCanLoadMore(); ++load) {
            screen->footerLoadMore();
            settle();
            EXPECT_TRUE(overlayTexts(screen).isEmpty()) << load;
            clock.advance(Zorvzixunpinglun::DoneDelayMs);
            EXPECT_FALSE(screen->isLoading()) << load;
            EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing()) << load;
        }
        EXPECT_EQ(pagesAsked(operation), c.pages);
        EXPECT_EQ(rowIds(screen), c.rows);
        if (c.readerPosts && !onBoard) {
            const auto &first = std::get<CommentItem>(screen->tableViewDataSource().first());
            EXPECT_EQ(first.content, mine);
            EXPECT_EQ(first.author, name);
        }
        EXPECT_EQ(screen->tableView()->numberOfRows(0), c.rows.size());
        if (c.readerPosts && !onBoard && !c.othersPost) {
            TableView *table = screen->tableView();
            // Screenshots are taken only for the news case where the reader alone posted, once at
            // the top and once from row 9 down.
            AppWindow::instance()->grab().save(testOutputPath(QStringLiteral("comment-list-paged-top.png")));
            table->setContentOffset(QPoint(0, table->rectForRow({0, 9}).top()));
            AppWindow::instance()->grab().save(testOutputPath(QStringLiteral("comment-list-paged-middle.png")));
            table->setContentOffset(QPoint(0, 0));
        }

        // The end: one more load asks nothing and says so.
        EXPECT_FALSE(screen->isCanLoadMore());
        screen->footerLoadMore();
        settle();
        EXPECT_EQ(pagesAsked(operation), c.pages);
        EXPECT_EQ(overlayTexts(screen), QStringList({"没有更多数据"}));

        // Pulled again, the list starts with the newest comment, the reader's own when it is that.
        screen->headerRefresh();
        // Only where the reader alone posted is the newest comment known to be theirs, so only
        // then is row 0 checked.
        settle();
        if (c.readerPosts && !c.othersPost)
            EXPECT_EQ(contentAt(screen, 0), mine);
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

// Only what names one comment merges two rows: its id. A comment named twice is listed once, in the
// first page as in a later one; rows without an id, or with another id, stay however alike.
TEST_F(CommentListTest, OnlyTheSameCommentIdMakesOneRow)
{
    using Served = QList<std::pair<QString, QString>>; // id, text
    // The first page holds id 1 twice and two id-less rows with the same text. Its ten rows keep
    // isCanLoadMore true, but the repeated id leaves nine rows.
    const Served first{{"1", "甲"}, {"1", "甲"}, {"", "乙"}, {"", "乙"}, {"2", "丙"},
                       {"3", "丁"}, {"4", "戊"}, {"5", "己"}, {"6", "庚"}, {"7", "辛"}};
    // The second page repeats id 7 from the first page, gives id 8 twice, one more id-less row and
    // id 9 with an earlier text. It adds 8, the id-less row and 9, so 9 + 3 = 12 rows, as listed.
    const Served second{{"7", "辛"}, {"8", "壬"}, {"8", "壬"}, {"", "乙"}, {"9", "甲"}};
    const QStringList listed{"甲", "乙", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "乙", "甲"};
    // Builds a served page, putting the id under pid for news and cmtid for the board, and leaving
    // it out when it is empty.
    const auto rows = [](const Served &served, const char *idKey) {
        QJsonArray out;
        for (const auto &[id, text] : served) {
            QJsonObject row{{"author", "读者"}, {"content", text}, {"dateline", "1700000000"}, {"time", "1700000000"},
                            {"id", "1001"}, {"isNews", "0"}};
            if (!id.isEmpty())
                row.insert(QString::fromLatin1(idKey), id);
            out.append(row);
        }
        return out;
    };
    server->onAction(QStringLiteral("get_news_reply"), [&](const RecordedRequest &r) {
        const QString page = r.form.value(QStringLiteral("page"));
        const QJsonArray posts = page == "0" ? rows(first, "pid") : page == "1" ? rows(second, "pid") : QJsonArray();
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"posts", posts}}}});
    });
    server->onBoardOp(QStringLiteral("cmts"), [&](const RecordedRequest &r) {
        const QString page = r.form.value(QStringLiteral("page"));
        const QJsonArray data = page == "1" ? rows(first, "cmtid") : page == "2" ? rows(second, "cmtid") : QJsonArray();
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", data}});
    });
    for (const QVariantMap &mode : {kNews, kBoard}) {
        SCOPED_TRACE(mode.value("newsType").toString().toStdString());
        Zorvzixunpinglun *screen = open(mode);
        EXPECT_EQ(screen->tableViewDataSource().size(), 9);
        EXPECT_TRUE(screen->isCanLoadMore()); // ten came
        screen->footerLoadMore();
        settle();
        QStringList texts;
        for (int row = 0; row < int(screen->tableViewDataSource().size()); ++row)
            texts << contentAt(screen, row);
        EXPECT_EQ(texts, listed);
        // Five were served, fewer than the limit of 10, so the list ends.
        EXPECT_FALSE(screen->isCanLoadMore()); // five came
        clock.advance(Zorvzixunpinglun::DoneDelayMs);
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(CommentListTest, ASignedInReadersCommentCarriesTheirNameAndToken)
{
    Preferences &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("UserName"), QStringLiteral("鹭洲阿梅"));
    // The picture does not exist on the server; the row's avatar must still be the stored URL.
    const QString photo = server->baseUrl() + QStringLiteral("/no-such-picture.png");
    prefs.setString(QStringLiteral("photo"), photo);
    prefs.setString(QStringLiteral("token"), QStringLiteral("tok"));
    prefs.setString(QStringLiteral("locality"), QStringLiteral("汐城"));
    QVariantMap properties = kNews;
    properties["clickFrom"] = "topic";
    Zorvzixunpinglun *screen = open(properties);
    send(screen, QStringLiteral("说得好"));
    settle();
    const auto posts = server->requestsTo(kReplyScript);
    ASSERT_EQ(posts.size(), 1u);
    // The token, the topic's type "1" and the stored locality go into the post.
    EXPECT_EQ(posts[0].form.value("oauth_token"), QStringLiteral("tok"));
    EXPECT_EQ(posts[0].form.value("type"), QStringLiteral("1"));
    EXPECT_EQ(posts[0].form.value("cityname"), QStringLiteral("汐城"));
    const auto &mine = std::get<CommentItem>(screen->tableViewDataSource().first());
    EXPECT_EQ(mine.author, QStringLiteral("鹭洲阿梅"));
    EXPECT_EQ(mine.avatar, photo);
}

TEST_F(CommentListTest, ABoardCommentWaitsForModerationAndTheListReloads)
{
    Preferences::instance().setString(QStringLiteral("Nick"), QStringLiteral("滨海路居民"));
    Zorvzixunpinglun *screen = open(kBoard);
    screen->footerLoadMore();
    settle();
    // One footer load brings the board's 12 sample comments.
    ASSERT_EQ(screen->tableViewDataSource().size(), 12);
    server->clearRequests();
    send(screen, QStringLiteral("今晚已经亮了"));
    settle();
    const auto posts = server->requestsFor("addcmt");
    ASSERT_EQ(posts.size(), 1u);
    // The whole form is compared: the name comes from the stored Nick, uid is empty and address is
    // sent empty.
    EXPECT_EQ(posts[0].form,
              (QMap<QString, QString>{{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "addcmt"}, {"version", "2"},
                                      {"id", "1001"}, {"isNews", "0"}, {"content", "今晚已经亮了"}, {"mt", "1"},
                                      {"name", "滨海路居民"}, {"uid", ""}, {"device_id", RequestFields::deviceId()},
                                      {"address", ""}}));
    // After a board post only the first page is requested again. That gives ten rows without the
    // new comment, which waits for moderation, and currentPage back at 2. The notice says so, the
    // input is emptied, and the header does not keep spinning.
    EXPECT_EQ(pagesAsked("cmts"), QStringList({"1"}));
    EXPECT_EQ(screen->tableViewDataSource().size(), 10); // the first page again, without the new one
    EXPECT_EQ(screen->currentPage(), 2);
    EXPECT_EQ(overlayTexts(screen), QStringList({"评论成功，审核通过后可见"}));
    EXPECT_EQ(screen->myMsgInputView()->getInputTextView()->text(), QString());
    EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
}

TEST_F(CommentListTest, ARefusedCommentShowsTheMessageAndKeepsRowsAndText)
{
    struct Case {
        const char *name;
        QVariantMap properties;
        std::function<void()> refuse;
        QString expected;
    };
    // Three refusals: the board refuses the next addcmt, the news script answers with its own
    // message, and the news script answers with HTML, which shows the network-error text.
    const Case cases[] = {
        {"board", kBoard, [&] { DemoSwitches::refuseNext(server->content(), "addcmt"); }, "服务器繁忙,请稍后再试"},
        {"news", kNews,
         [&] { server->onPath(kReplyScript, [](const RecordedRequest &) { return StandInReply::refused("评论太频繁"); }); },
         "评论太频繁"},
        {"news, no reply", kNews, [&] { server->setBehaviour(kReplyScript, Behaviour::fixed(StandInReply::raw("<html>", "text/html"))); },
         "当前网络异常，请检查网络设置"},
    };
    for (const Case &c : cases) {
        Zorvzixunpinglun *screen = open(c.properties);
        // The refusal is set up after opening, so the first page loads normally.
        c.refuse();
        server->clearRequests();
        send(screen, QStringLiteral("再说一遍"));
        settle();
        // A refused comment leaves the ten rows, requests no page and keeps the typed text for
        // another try.
        EXPECT_EQ(screen->tableViewDataSource().size(), 10) << c.name;
        EXPECT_TRUE(server->requestsFor("cmts").empty()) << c.name;
        EXPECT_EQ(overlayTexts(screen), QStringList({c.expected})) << c.name;
        EXPECT_EQ(screen->myMsgInputView()->getInputTextView()->text(), QStringLiteral("再说一遍")) << c.name;
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(CommentListTest, BlankCommentsAreRefusedWithoutAPost)
{
    Zorvzixunpinglun *screen = open(kNews);
    // Spaces and a newline count as blank. No post is made, and an error notice with its picture
    // shows for 2000 ms and is gone once the clock passes that.
    send(screen, QStringLiteral(" \n "));
    settle();
    EXPECT_TRUE(server->requestsTo(kReplyScript).empty());
    const QList<HudOverlay *> overlays = HudOverlay::overlaysOn(screen->view());
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays[0]->text(), QStringLiteral("请输入评论内容"));
    EXPECT_EQ(overlays[0]->durationMs(), 2000);
    EXPECT_EQ(overlays[0]->picture().toImage(), Images::named(QStringLiteral("cuowu.png")).toImage());
    clock.advance(2000);
    EXPECT_TRUE(HudOverlay::overlaysOn(screen->view()).isEmpty());
}

// The list runs down to the comment bar, whose last row shows whole when scrolled to the end, and
// the pull-to-refresh words stay out of sight until the reader pulls the list down.
TEST_F(CommentListTest, TheListEndsAtTheCommentBarAndHidesItsPullWordsUntilPulled)
{
    // Restores the default screen size when the test ends, even if an ASSERT leaves it early.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, QSize(375, 667)}) {
        AppWindow *window = windowAt(size);
        const std::string on = std::to_string(size.width()) + "x" + std::to_string(size.height());
        Zorvzixunpinglun *screen = open(kNews);
        Animator::finishAll();
        ASSERT_FALSE(screen->tableViewDataSource().isEmpty()) << on;
        TableView *table = screen->tableView();
        const QRect bar = screen->backButton()->parentWidget()->geometry();
        // QRect::bottom() is the last row of pixels, so bottom + 1 equal to the bar's top means
        // the table ends exactly at the bar, with no gap and no overlap.
        EXPECT_EQ(table->geometry().bottom() + 1, bar.top()) << on;
        if (size == Screen::Small)
            window->grab().save(testOutputPath(QStringLiteral("comment-list-top.png")));

        // Before any pull, and after a refresh has ended, no pull words show over the rows.
        RefreshHeader *header = screen->refreshHeader();
        // The pull words count as in sight only when the header is visible and its rect, mapped
        // into the table, overlaps what the table shows.
        const auto wordsInSight = [&] {
            return header->isVisible() && table->rect().intersects(QRect(header->mapTo(table, QPoint(0, 0)), header->size()));
        };
        EXPECT_FALSE(header->isRefreshing()) << on;
        EXPECT_FALSE(wordsInSight()) << on << " on opening";
        header->beginRefreshing();
        settle();
        Animator::finishAll();
        EXPECT_FALSE(wordsInSight()) << on << " after a refresh";

        // Pulled down, the words come into sight.
        table->setContentOffset(QPoint(0, -RefreshHeader::Height));
        // Scrolling to a content offset of minus the header's height brings the header into the
        // table's view.
        EXPECT_TRUE(wordsInSight()) << on << " pulled";
        table->setContentOffset(QPoint(0, 0));

        // At the end of the list the last row ends above the bar, in full.
        table->setContentOffset(table->maximumContentOffset());
        Animator::finishAll();
        const int rows = int(screen->tableViewDataSource().size());
        // The last row is moved into table coordinates by subtracting the content offset, then
        // mapped into the window to compare with the bar's top.
        const QRect last = table->rectForRow(IndexPath{0, rows - 1}).translated(-table->contentOffset());
        EXPECT_LE(table->mapTo(window, last.bottomLeft()).y(), bar.top()) << on;
        if (size == Screen::Small)
            window->grab().save(testOutputPath(QStringLiteral("comment-list-end.png")));
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

// The top band is a bar: a back arrow with its picture and the title "评论", on the small and the
// large phone; the arrow is a full 44-point target and leaves as "原文" does.
TEST_F(CommentListTest, TheTopBarHasABackArrowAndATitle)
{
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, Screen::Large}) {
        const std::string on = std::to_string(size.width()) + "x" + std::to_string(size.height());
        AppWindow *window = windowAt(size);
        Zorvzixunpinglun *screen = open(kNews);
        Animator::finishAll();
        // The top band is the view's first 64 points; the arrow and the title must lie wholly
        // inside it.
        const QRect band(0, 0, screen->view()->width(), 64);

        Button *arrow = screen->barBackButton();
        ASSERT_TRUE(arrow) << on;
        EXPECT_FALSE(arrow->image().isNull()) << on;
        EXPECT_GE(arrow->width(), 44) << on;
        EXPECT_GE(arrow->height(), 44) << on;
        EXPECT_TRUE(band.contains(QRect(arrow->mapTo(screen->view(), QPoint(0, 0)), arrow->size()))) << on;
        Label *title = screen->barTitle();
        ASSERT_TRUE(title) << on;
        EXPECT_EQ(title->text(), QStringLiteral("评论")) << on;
        const QRect titleRect(title->mapTo(screen->view(), QPoint(0, 0)), title->size());
        EXPECT_TRUE(band.contains(titleRect)) << on;
        // The title is centred on the band within 1 point and does not overlap the arrow.
        EXPECT_NEAR(titleRect.center().x(), band.center().x(), 1) << on;
        EXPECT_FALSE(titleRect.intersects(QRect(arrow->mapTo(screen->view(), QPoint(0, 0)), arrow->size()))) << on;

        // Drawn: the band holds dark pixels of the arrow and the title, not one flat grey.
        const QImage shot = window->grab().toImage();
        shot.save(testOutputPath(QStringLiteral("comment-list-bar-%1.png").arg(size.width())));
        const QPoint origin = screen->view()->mapTo(window, QPoint(0, 0));
        // Counts pixels with a grey value below 160 in a rect of the view, so a band of light flat
        // colour gives zero.
        const auto darkIn = [&](const QRect &r) {
            int dark = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    dark += qGray(shot.pixel(origin + QPoint(x, y))) < 160 ? 1 : 0;
            return dark;
        };
        EXPECT_GT(darkIn(titleRect), 20) << on;
        EXPECT_GT(darkIn(QRect(arrow->mapTo(screen->view(), QPoint(0, 0)), arrow->size())), 10) << on;

        // Every control has a full place to tap; a tap beside the small "原文" box leaves too.
        expectFullPlacesToTap({arrow, screen->backButton(), screen->addButton()});
        // The back button's tap place reaches past the button itself. Its top-right corner is
        // checked to lie outside the button's widget, so the tap there shows that the larger place
        // also leaves.
        const QRect place = HitArea::of(screen->backButton());
        QWidget *bottom = screen->backButton()->parentWidget();
        ASSERT_NE(bottom->childAt(place.topRight()), screen->backButton()) << on;
        Finger(bottom).tap(place.topRight(), bottom);
        clock.advance(NavigationController::SlideMs);
        flushDeletes();
        // After the pop only the root is left.
        EXPECT_EQ(nav->viewControllers().size(), 1) << on;
        screen = open(kNews);

        QTest::mouseClick(screen->barBackButton(), Qt::LeftButton);
        clock.advance(NavigationController::SlideMs);
        flushDeletes();
        EXPECT_EQ(nav->viewControllers().size(), 1) << on;
    }
}

// A comment's row is as tall as its text drawn at the row's width + 48, at both phone sizes, in
// both modes, on opening and once the list has taken a posted comment: a line that just fits the
// wider phone's row is one line, and line breaks the row does not draw add no lines.
TEST_F(CommentListTest, RowsAreAsTallAsTheirDrawnText)
{
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    // The font is taken from a fresh cell's content label, so the expected text is measured as the
    // rows draw it.
    const QFont font = ZorvPinglunCell().lbContent()->font();
    const QFontMetricsF metrics(font);
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        const qreal width = contentWidth(size.width());
        // The longest run of these characters that fits one line.
        const auto fitting = [&](const QString &from) {
            // Adds characters, cycling through the given string, while the line still fits the
            // content width; the result is the longest line that does not wrap.
            QString line;
            for (int i = 0; metrics.horizontalAdvance(line + from.at(i % from.size())) <= width; ++i)
                line += from.at(i % from.size());
            return line;
        };
        const QString full = fitting(QStringLiteral("全省春耕进度过半各地抢抓农时"));
        // One word of 'a' about one and a half content widths long, with no space to break at, so
        // it must wrap mid-word into two lines.
        const QString word = QString(int(1.5 * width / metrics.horizontalAdvance(u'a')), u'a');
        // served is what the server sends and drawn is what the row shows. Line breaks are
        // dropped, so three short lines become one drawn line.
        const struct {
            const char *name;
            QString served;
            QString drawn;
            int lines;
        } cases[] = {
            {"one short line", QStringLiteral("说得好，点赞！"), QStringLiteral("说得好，点赞！"), 1},
            {"a line that just fits", full, full, 1},
            {"two lines", full + QStringLiteral("再多几字"), full + QStringLiteral("再多几字"), 2},
            {"three lines", full + full + QStringLiteral("再多"), full + full + QStringLiteral("再多"), 3},
            {"line breaks in the text", QStringLiteral("第一行\n第二行\r\n第三行"), QStringLiteral("第一行第二行第三行"), 1},
            {"a word longer than a line", word, word, 2},
        };
        QJsonArray posts, boardComments;
        QStringList drawn;
        QList<int> lines;
        for (const auto &c : cases) {
            posts.append(QJsonObject{{"author", "读者"}, {"content", c.served}, {"dateline", "1700000000"}});
            boardComments.append(QJsonObject{{"author", "居民"}, {"content", c.served}, {"time", "1700000000"}});
            drawn << c.drawn;
            lines << c.lines;
        }
        // The arrays are captured by value, so the handlers keep them after this loop's iteration
        // ends.
        server->onAction(QStringLiteral("get_news_reply"), [posts](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"posts", posts}}}});
        });
        server->onBoardOp(QStringLiteral("cmts"), [boardComments](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", boardComments}});
        });
        for (const QVariantMap &mode : {kNews, kBoard}) {
            const bool board = mode == kBoard;
            SCOPED_TRACE(board ? "board" : "news");
            AppWindow *window = windowAt(size);
            Zorvzixunpinglun *screen = open(mode);
            Animator::finishAll();
            expectRowsFitTheirText(screen, drawn, lines);
            if (!board)
                window->grab().save(testOutputPath(QStringLiteral("comment-list-rows-%1-opened.png").arg(size.width())));

            // News shows the posted comment at the top; the board reloads its first page.
            const QString mine = full + QStringLiteral("我也说");
            // The posted text is one full line plus a few characters, so it takes two lines. News
            // puts it first, while the board reloads its unchanged first page.
            send(screen, mine);
            settle();
            ASSERT_EQ(overlayTexts(screen).size(), 1);
            EXPECT_TRUE(overlayTexts(screen).first().startsWith(QStringLiteral("评论成功")));
            if (!board)
                expectRowsFitTheirText(screen, QStringList{mine} + drawn, QList<int>{2} + lines);
            else
                expectRowsFitTheirText(screen, drawn, lines);
            if (!board) {
                clock.advance(Zorvzixunpinglun::PostResultMs);
                window->grab().save(testOutputPath(QStringLiteral("comment-list-rows-%1-posted.png").arg(size.width())));
            }
            nav->popViewControllerAnimated(false);
            flushDeletes();
        }
    }
}

// On the small phone the rows keep the heights they have always had: the comment in the content
// label's font, wrapped at the label's 256 points, + 48. The sample comments are one or two lines.
TEST_F(CommentListTest, RowsOnTheSmallPhoneKeepTheirHeights)
{
    const QFontMetricsF metrics(ZorvPinglunCell().lbContent()->font());
    for (const QVariantMap &mode : {kNews, kBoard}) {
        Zorvzixunpinglun *screen = open(mode);
        TableView *table = screen->tableView();
        // The default window is the 320-point phone.
        ASSERT_EQ(table->width(), 320);
        ASSERT_EQ(table->numberOfRows(0), 10);
        QSet<int> heights;
        for (int row = 0; row < 10; ++row) {
            const QString text = contentAt(screen, row);
            // A tall box leaves the wrap unclipped. The height is rounded up, so a box of, say,
            // 17.2 points gives 18 + 48 = 66 for the row.
            const QRectF box = metrics.boundingRect(QRectF(0, 0, 256, 5000), Qt::AlignLeft | Qt::TextWordWrap, text);
            EXPECT_EQ(table->rectForRow({0, row}).height(), int(std::ceil(box.height())) + 48) << text.toStdString();
            heights << table->rectForRow({0, row}).height();
        }
        EXPECT_EQ(heights.size(), 2);
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(CommentListTest, LeavingPopsOrClosesThePresentation)
{
    // Pushed: "原文" and a right swipe pop; the platform bar comes back only for pushType "2".
    struct Case {
        const char *name;
        QString pushType;
        bool swipe;
        bool barHiddenAfter;
    };
    // Back with pushType "2" leaves the bar hidden, a right swipe with "2" shows it again, and a
    // right swipe with "1" leaves it hidden.
    for (const Case &c : {Case{"back", "2", false, true}, Case{"swipe, 2", "2", true, false},
                          Case{"swipe, 1", "1", true, true}}) {
        QVariantMap properties = kNews;
        properties["pushType"] = c.pushType;
        Zorvzixunpinglun *screen = open(properties);
        if (c.swipe) {
            // A left swipe does nothing: the screen stays on top until the right swipe.
            screen->handleSwipeFrom(SwipeGestureRecognizer::Left);
            EXPECT_EQ(nav->topViewController(), screen) << c.name;
            screen->handleSwipeFrom(SwipeGestureRecognizer::Right);
        } else {
            screen->backButton()->click();
        }
        clock.advance(NavigationController::SlideMs);
        flushDeletes();
        EXPECT_EQ(nav->viewControllers().size(), 1) << c.name;
        EXPECT_EQ(nav->isNavigationBarHidden(), c.barHiddenAfter) << c.name;
    }

    // Presented (from a push): "原文" closes the presentation.
    auto *presenter = nav;
    // Presented rather than pushed, with clickFrom "push"; back must close the presentation, which
    // takes PresentMs.
    auto *screen = new Zorvzixunpinglun;
    screen->setProperty("newsType", "0");
    screen->setProperty("Id", "5001");
    screen->setProperty("clickFrom", "push");
    presenter->presentViewController(screen, false);
    settle();
    ASSERT_EQ(presenter->presentedViewController(), screen);
    screen->backButton()->click();
    clock.advance(ViewController::PresentMs);
    flushDeletes();
    EXPECT_FALSE(presenter->presentedViewController());
}

} // namespace

#include "CommentListTest.moc"
