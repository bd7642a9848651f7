// The vote page against the stand-in server: what it shows of each question form, voting signed
// out and after the sign-in it asked for, refused votes, comments, the favourite and leaving.
#include "account/ZorvDL.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "net/SignInState.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"
#include "support/StandInScreenTest.h"
#include "support/TestSupport.h"
#include "support/ToastTexts.h"
#include "support/UiTest.h"
#include "ui/HudOverlay.h"
#include "ui/UCProgressView.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/ToastOverlay.h"
#include "utils/UserMgrInfo.h"
#include "viewers/InteractionViewController.h"
#include "viewers/Zorvzixunpinglun.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace {

// The server's sample content holds these three articles, and each test opens its page by one of
// these ids; kDebate is the two-sided question, kChoice the one with several options.
const QString kDebate = QStringLiteral("2361008");   // 312 : 188 in the sample content
// Voting option-12 turns its 54 into 55, so the new total is 96 + 55 + 30 + 0 = 181, and the
// second bar becomes 55/96 of the first.
const QString kChoice = QStringLiteral("2361018");   // four options, 96 / 54 / 30 / 0
const QString kNoVotes = QStringLiteral("2361028");  // the default vote: 0 : 0, no replies

// Fixture that gives each test a running server and a small-phone navigation, and hands over the
// page-wide flags in a known state. Tests open pages through open(), then read what the server
// recorded and what the widgets show.
class VotePageTest : public StandInScreenTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, then the server starts, and only then is the navigation
        // shown, so a page pushed later always has a server to load from.
        UiTest::SetUp();
        startStandIn();
        showSmallPhoneNavigation();
        // These flags live on a singleton, so a value left raised by an earlier test would carry
        // over to the next. optionClick, when raised, makes a reappearing page send its remembered
        // vote; the page lowers it once that vote is sent.
        UserMgrInfo::instance()->optionClick = false;
        UserMgrInfo::instance()->showInteractionComment = false;
        UserMgrInfo::instance()->interactionShoucangReload = false;
    }
    void TearDown() override
    {
        // Open alerts are dismissed before the UI is torn down, so none of them reaches the next
        // test's visibleAlerts().
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0);
        // Queued work is drained while the server still runs, so late replies are answered and not
        // left pending when it stops.
        Dispatch::drain();
        UiTest::TearDown();
        closeSmallPhone();
        stopStandIn();
    }
    static void signIn(const QString &token = QStringLiteral("tok-77"))
    {
        // The record is user "77" with the given token, and the test later expects that token in
        // the form of each vote. An ASSERT in a helper ends only the helper, so the test goes on
        // even if the write fails.
        ASSERT_TRUE(SignInState::write({QStringLiteral("77"), QStringLiteral("读者"), token, {}, {}, {}}));
    }
    // Returns the page once the push animation has ended and its replies and pictures have
    // arrived. A null classId (QString()) leaves the classid property unset.
    InteractionViewController *open(const QString &newsId, const QString &classId = QStringLiteral("2361"),
                                    const QString &pushtype = QString())
    {
        auto *page = new InteractionViewController;
        page->setProperty("newsid", newsId);
        // Only a null string is skipped: QString() is null, while an empty literal is not and
        // would still be set.
        if (!classId.isNull())
            page->setProperty("classid", classId);
        page->setProperty("shareurl", QStringLiteral("http://m.example/vote.html?id=") + newsId);
        page->pushtype = pushtype;
        nav->pushViewController(page, true);
        // The push is animated, so the test clock must pass SlideMs before the page counts as
        // shown and settle() can wait on its loads.
        clock.advance(NavigationController::SlideMs);
        settle();
        return page;
    }
    void settle() { waitForRepliesAndPictures(); }
    // The question row as the table shows it.
    static QWidget *questionRow(InteractionViewController *page)
    {
        TableViewCell *cell = page->tableView()->cellForRow({InteractionViewController::Question, 0});
        // Null when the table has no cell for that row.
        return cell ? cell->contentView() : nullptr;
    }
    static QStringList alertMessages()
    {
        QStringList out;
        for (AlertView *a : AlertView::visibleAlerts())
            out << a->title() + u'/' + a->message();
        return out;
    }
    static void closeAlerts()
    {
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0);
        // Events are processed so the dismissals take effect before the next check of
        // visibleAlerts().
        QCoreApplication::processEvents();
    }
    static QStringList toasts(QWidget *view) { return toastTexts(view); }
    QStringList votesSent() const
    {
        QStringList out;
        // Each recorded set_vote_up request becomes "newsid:oid", for example kChoice + ":12"; the
        // list is empty when no vote was sent.
        for (const RecordedRequest &r : server->requestsFor(QStringLiteral("set_vote_up")))
            out << r.form.value(QStringLiteral("newsid")) + u':' + r.form.value(QStringLiteral("oid"));
        return out;
    }
    static void shoot(const QString &name)
    {
        // Pending events run first so the latest layout is painted before the whole window is
        // grabbed.
        QCoreApplication::processEvents();
        AppWindow::instance()->grab().toImage().save(testOutputPath(name));
    }

};

TEST_F(VotePageTest, LoadsOnceAndShowsTheQuestionOfItsForm)
{
    InteractionViewController *page = open(kDebate);
    // The page sends exactly one get_news_vote request, carrying the article id as "id".
    const auto loads = server->requestsFor(QStringLiteral("get_news_vote"));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].form.value(QStringLiteral("id")), kDebate);
    EXPECT_EQ(loads[0].form.value(QStringLiteral("mt")), "1");
    EXPECT_FALSE(loads[0].form.contains(QStringLiteral("oauth_token"))); // signed out: no token at all

    EXPECT_EQ(page->headerTitle()->text(), QStringLiteral("你怎么看？桐浦上半年外贸进出口增长"));
    // A screen reader hears the page as its bar names it, as it opens.
    EXPECT_EQ(page->spokenTitle(), InteractionViewController::Title);
    // The title is set as plain text, so markup in a server title shows as written (see
    // RepliesAndServerTextsShowAsPlainText).
    EXPECT_EQ(page->headerTitle()->textFormat(), Qt::PlainText);
    QWidget *row = questionRow(page);
    ASSERT_TRUE(row);
    QStringList sides;
    // The buttons are collected in child order, so the check also fixes the order: pro first, then
    // con.
    for (Button *b : row->findChildren<Button *>())
        sides << b->title();
    EXPECT_EQ(sides, (QStringList{"正方", "反方"}));
    // Without a vote the row holds only the two buttons, not the result bar.
    EXPECT_FALSE(row->findChild<QWidget *>(QStringLiteral("debate-pro"))); // no results before a vote
    EXPECT_EQ(page->tableView()->numberOfRows(InteractionViewController::Replies), 3);
    EXPECT_EQ(page->tableView()->numberOfRows(InteractionViewController::Related), 2);

    // The share text: the article's text on one line, then the page's link and the signature.
    EXPECT_TRUE(page->shareText().startsWith(QStringLiteral("今年上半年，桐浦外贸进出口总值")));
    EXPECT_FALSE(page->shareText().contains(u'\n'));
    EXPECT_TRUE(page->shareText().endsWith(QStringLiteral("  http://m.example/vote.html?id=2361008  分享自@鹭洲晨刊")));

    // Shown again (back from a screen it opened): nothing is loaded again.
    page->beginAppearanceTransition(false, false);
    // Hiding and showing the page again is the same path as coming back from a screen it pushed.
    // The single request checked below shows that the page loads only on its first appearance.
    page->endAppearanceTransition();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    settle();
    EXPECT_EQ(server->requestsFor(QStringLiteral("get_news_vote")).size(), 1u);

    // Without replies the section has no header; with them it has one.
    InteractionViewController *empty = open(kNoVotes);
    EXPECT_EQ(empty->tableView()->numberOfRows(InteractionViewController::Replies), 0);
    EXPECT_EQ(empty->heightForHeader(empty->tableView(), InteractionViewController::Replies), 0);
    EXPECT_EQ(page->heightForHeader(page->tableView(), InteractionViewController::Replies), 30);
}

TEST_F(VotePageTest, AFailedLoadLeavesAnEmptyPage)
{
    // The page says why, in the server's words when it has some.
    const struct {
        const char *name;
        Behaviour behaviour;
        QString told;
    } cases[] = {
        {"refused", Behaviour::fixed(StandInReply::refused(QStringLiteral("不存在"))), QStringLiteral("不存在")},
        {"refused without a word", Behaviour::fixed(StandInReply::refused(QString())),
         InteractionViewController::NotLoadedText},
        {"not JSON", Behaviour::notJson(), InteractionViewController::NotLoadedText},
        {"status 500", Behaviour::status500(), InteractionViewController::NotLoadedText},
    };
    // In each case the content script misbehaves in one way. The page must show nothing of the
    // article, keep the question row at 53, open no alert, and put a single HUD notice on its
    // view.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->setBehaviour(StandInServer::kContentScript, c.behaviour);
        InteractionViewController *page = open(kDebate);
        EXPECT_FALSE(page->isLoaded());
        EXPECT_EQ(page->headerTitle()->text(), "");
        EXPECT_TRUE(questionRow(page)->findChildren<Button *>().isEmpty());
        EXPECT_EQ(page->heightForRow(page->tableView(), {InteractionViewController::Question, 0}), 53);
        EXPECT_TRUE(alertMessages().isEmpty());
        QStringList notices;
        for (HudOverlay *o : HudOverlay::overlaysOn(page->view()))
            notices << o->text();
        EXPECT_EQ(notices, QStringList{c.told});
        // Back still works.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        clock.advance(NavigationController::SlideMs);
        EXPECT_NE(nav->topViewController(), page);
        // The behaviour is cleared in each round, so the next case and the rest of the test meet a
        // server that answers normally.
        server->clearBehaviours();
    }
}

TEST_F(VotePageTest, ALoadThatReturnsAfterThePageClosedChangesNothing)
{
    // The content reply is held back, so the load is still in flight when the page is popped.
    server->setBehaviour(StandInServer::kContentScript, Behaviour::delay(300));
    auto *page = new InteractionViewController;
    page->setProperty("newsid", kDebate);
    nav->pushViewController(page, false);
    nav->popViewControllerAnimated(false);
    // Deferred deletions run before the drain, so the page is already deleted when its reply is
    // delivered. With the two steps swapped, the reply would reach a live page and the case would
    // not be covered.
    flushDeletes();
    Dispatch::drain(); // the load answers into a page that is gone
    QCoreApplication::processEvents();
    // Only the root controller remains and nothing crashed on the late reply.
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(VotePageTest, SignedOutVoteAsksForSignInAndIsSentOnceAfterIt)
{
    InteractionViewController *page = open(kChoice);
    Button *option = questionRow(page)->findChild<Button *>(QStringLiteral("option-12"));
    ASSERT_TRUE(option);
    option->click();
    // Signed out, the tap sends no vote and pushes the sign-in screen with an animation. comeFrom
    // tells that screen which page asked for it.
    clock.advance(NavigationController::SlideMs);
    settle();
    auto *signInScreen = qobject_cast<ZorvDL *>(nav->topViewController());
    ASSERT_TRUE(signInScreen);
    EXPECT_EQ(signInScreen->comeFrom, InteractionViewController::SignInFrom);
    EXPECT_TRUE(votesSent().isEmpty());

    // The sign-in succeeds, raises the page's flag and leaves.
    signIn();
    UserMgrInfo::instance()->optionClick = true;
    // Popping the sign-in screen makes the page appear again. With the flag raised and a sign-in
    // state present, it sends the remembered option once, then lowers the flag.
    nav->popViewControllerAnimated(true);
    clock.advance(NavigationController::SlideMs);
    settle();
    EXPECT_EQ(votesSent(), QStringList{kChoice + ":12"});
    EXPECT_FALSE(UserMgrInfo::instance()->optionClick);
    const auto vote = server->requestsFor(QStringLiteral("set_vote_up")).front();
    EXPECT_EQ(vote.form.value(QStringLiteral("id")), "80802"); // the question's id
    // The token comes from signIn()'s default.
    EXPECT_EQ(vote.form.value(QStringLiteral("oauth_token")), "tok-77");
    EXPECT_EQ(alertMessages(), QStringList{"提示/投票成功，感谢参与！"});

    // The results: one bar per option out of the new total, the tapped one counted.
    const QList<UCProgressView *> bars = questionRow(page)->findChildren<UCProgressView *>();
    ASSERT_EQ(bars.size(), 4);
    EXPECT_TRUE(questionRow(page)->findChildren<Button *>().isEmpty());
    // 54 + 1 = 55. The bar ratio is checked to within 0.01, which allows for whole-pixel widths.
    EXPECT_EQ(bars[1]->countLabel()->text(), QStringLiteral("55票"));
    EXPECT_NEAR(bars[1]->barWidth() / bars[0]->barWidth(), 55.0 / 96.0, 0.01);
    EXPECT_EQ(bars[3]->barWidth(), 0); // nobody chose it
    closeAlerts();
    // Alerts are closed first so the image shows the results and not the alert.
    shoot(QStringLiteral("vote-choice-results.png"));

    // Shown once more: the flag is down, nothing more is sent.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    settle();
    // Still one vote, so appearing again with the flag down sends nothing.
    EXPECT_EQ(votesSent().size(), 1);
}

TEST_F(VotePageTest, ARefusedRepeatVoteSaysWhyAndNoEarlierMessage)
{
    signIn();
    InteractionViewController *page = open(kDebate);
    // option-1 is the pro side of the debate. Voting it turns 312 : 188 into 313 : 188, a total of
    // 501.
    questionRow(page)->findChild<Button *>(QStringLiteral("option-1"))->click();
    settle();
    EXPECT_EQ(alertMessages(), QStringList{"提示/投票成功，感谢参与！"});
    QWidget *row = questionRow(page);
    EXPECT_EQ(row->findChild<Label *>(QStringLiteral("debate-pro-count"))->text(), QStringLiteral("313票"));
    EXPECT_EQ(row->findChild<Label *>(QStringLiteral("debate-con-count"))->text(), QStringLiteral("188票"));
    // The pro bar gets its share of the row's 300 pixels in integer arithmetic: 300 × 313 / 501 =
    // 93900 / 501 = 187.
    EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("debate-pro"))->width(), 300 * 313 / 501);
    shoot(QStringLiteral("vote-debate-results.png"));
    closeAlerts();

    // The buttons stay; the server refuses a second vote, or fails: the reader is told the
    // server's reason, never the earlier vote's message.
    const struct {
        const char *name;
        std::optional<Behaviour> behaviour;
        QString told;
    } cases[] = {{"refused", std::nullopt, QStringLiteral("提示/您已经投过票了")},
                 {"refused without a word", Behaviour::fixed(StandInReply::refused(QString())),
                  QStringLiteral("提示/") + InteractionViewController::VoteFailedText},
                 {"status 500", Behaviour::status500(), QStringLiteral("提示/") + InteractionViewController::VoteFailedText}};
    // The first case sets no behaviour: the server itself refuses, because this token has already
    // voted on kDebate. The other cases fake a refusal without a message and a status 500, and
    // both fall back to VoteFailedText.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.behaviour)
            server->setBehaviour(StandInServer::kContentScript, *c.behaviour);
        questionRow(page)->findChild<Button *>(QStringLiteral("option-2"))->click();
        settle();
        EXPECT_EQ(alertMessages(), QStringList{c.told});
        closeAlerts();
        // A refused or failed vote leaves the shown results at 313.
        EXPECT_EQ(questionRow(page)->findChild<Label *>(QStringLiteral("debate-pro-count"))->text(),
                  QStringLiteral("313票"));
        server->clearBehaviours();
    }
}

TEST_F(VotePageTest, DebateWithoutVotesHasNoRedPart)
{
    signIn(QStringLiteral("tok-zero"));
    // Two readers: the first votes, the second sees a 0 : 0 question as voted by itself.
    server->content().setState(QStringLiteral("voters/") + kNoVotes, QJsonArray{QStringLiteral("tok-zero")});
    // Because the server's voter list for kNoVotes already holds this token, the page opens as
    // voted (isAction), with results instead of buttons.
    InteractionViewController *page = open(kNoVotes);
    ASSERT_TRUE(page->isAction());
    QWidget *row = questionRow(page);
    // With 0 : 0 the pro share is 0, so the pro bar is hidden and the con bar takes the full 300.
    EXPECT_FALSE(row->findChild<QWidget *>(QStringLiteral("debate-pro"))->isVisible());
    EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("debate-con"))->width(), 300);
    EXPECT_EQ(row->findChild<Label *>(QStringLiteral("debate-pro-count"))->text(), QStringLiteral("0票"));
    EXPECT_EQ(row->findChild<Label *>(QStringLiteral("debate-con-count"))->text(), QStringLiteral("0票"));
}

TEST_F(VotePageTest, ShortOptionListsFromTheServerDoNotCrash)
{
    signIn();
    // Each reply is shaped for the already-voted case, so results are drawn straight from a short
    // or incomplete option list. A missing side or count reads as 0: one debate option with 4
    // gives "4票" and "0票".
    const struct {
        const char *name;
        const char *reply;
        QStringList proCon; // the debate's counts, or the bars' counts
    } cases[] = {
        {"debate, one option voted", R"({"statecode":1,"type":1,"option":{"yitou":1,"value":[{"ID":"1","voteNum":"4"}]}})",
         {"4票", "0票"}},
        {"debate, no options", R"({"statecode":1,"type":1,"option":{"yitou":1,"value":null}})", {"0票", "0票"}},
        {"choice, counts missing", R"({"statecode":1,"type":0,"option":{"yitou":1,"value":[{"ID":"1"},{"ID":"2"}]}})",
         {"0票", "0票"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->setBehaviour(StandInServer::kContentScript,
                             Behaviour::fixed(StandInReply::raw(c.reply, "application/json")));
        InteractionViewController *page = open(kDebate);
        ASSERT_TRUE(page->isAction());
        QWidget *row = questionRow(page);
        QStringList shown;
        // Only a debate row has the two count labels, and only a multiple-choice row has progress
        // bars. Both are gathered so that one expected list fits either form.
        if (auto *pro = row->findChild<Label *>(QStringLiteral("debate-pro-count")))
            shown << pro->text() << row->findChild<Label *>(QStringLiteral("debate-con-count"))->text();
        for (UCProgressView *bar : row->findChildren<UCProgressView *>())
            shown << bar->countLabel()->text();
        EXPECT_EQ(shown, c.proCon);
        server->clearBehaviours();
    }
}

TEST_F(VotePageTest, CommentsArePostedWithoutSignIn)
{
    // The stored locality is sent with each comment as cityname.
    Preferences::instance().setString(QStringLiteral("locality"), QStringLiteral("汐城"));
    InteractionViewController *page = open(kDebate);
    page->commentButton()->click();
    // The comment button shows a dim layer over the whole view, together with the input.
    EXPECT_TRUE(page->dimLayer()->isVisible());
    EXPECT_EQ(page->dimLayer()->size(), page->view()->size());
    page->myMsgInputView()->getInputTextView()->setText(QStringLiteral("支持正方"));
    page->myMsgInputView()->sendTextStr();
    settle();
    // Sending hides the dim layer again.
    EXPECT_FALSE(page->dimLayer()->isVisible());
    const auto posts = server->requests();
    std::vector<RecordedRequest> comments;
    // Only requests to the comment script are kept, so the page's load and picture requests do not
    // count.
    for (const auto &r : posts)
        if (r.path.endsWith(QStringLiteral("zorv_commit.php")))
            comments.push_back(r);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].form.value(QStringLiteral("tid")), kDebate);
    EXPECT_EQ(comments[0].form.value(QStringLiteral("classid")), "2361");
    EXPECT_EQ(comments[0].form.value(QStringLiteral("content")), QStringLiteral("支持正方"));
    EXPECT_EQ(comments[0].form.value(QStringLiteral("cityname")), QStringLiteral("汐城"));
    EXPECT_FALSE(comments[0].form.contains(QStringLiteral("oauth_token")));
    QStringList notices;
    for (HudOverlay *o : HudOverlay::overlaysOn(page->view()))
        notices << o->text();
    // A comment that goes through is reported in a HUD notice, not an alert.
    EXPECT_EQ(notices, QStringList{"评论成功"});
    EXPECT_TRUE(alertMessages().isEmpty());

    // Refused: the server's message in an alert.
    server->setBehaviour(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php"),
                         Behaviour::fixed(StandInReply::refused(QStringLiteral("评论太频繁"))));
    // AddPinlun is called before typing, where the first round clicked the comment button.
    page->AddPinlun();
    page->myMsgInputView()->getInputTextView()->setText(QStringLiteral("再说一句"));
    page->myMsgInputView()->sendTextStr();
    settle();
    EXPECT_EQ(alertMessages(), QStringList{"提示/评论太频繁"});
}

// A page without a column id sends none with a comment, rather than an empty one.
TEST_F(VotePageTest, ACommentLeavesOutAColumnIdThePageHasNot)
{
    // The null classId leaves the page without a classid property.
    InteractionViewController *page = open(kDebate, QString());
    page->AddPinlun();
    page->myMsgInputView()->getInputTextView()->setText(QStringLiteral("支持反方"));
    page->myMsgInputView()->sendTextStr();
    settle();
    std::vector<RecordedRequest> comments;
    for (const auto &r : server->requests())
        if (r.path.endsWith(QStringLiteral("zorv_commit.php")))
            comments.push_back(r);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].form.value(QStringLiteral("tid")), kDebate);
    // The field is left out entirely, not sent empty.
    EXPECT_FALSE(comments[0].form.contains(QStringLiteral("classid")));
    EXPECT_EQ(comments[0].form.value(QStringLiteral("content")), QStringLiteral("支持反方"));
}

TEST_F(VotePageTest, FavouriteToggleKeepsOneRowWithoutColumnId)
{
    // Opened from the favourites list or a push record: no column id.
    InteractionViewController *page = open(kDebate, QString());
    EXPECT_FALSE(page->isCollected());
    // Three taps, on, off and on again, each checked on the page's state, on the button's selected
    // state and on the first toast.
    for (bool expected : {true, false, true}) {
        page->collectButton()->click();
        settle();
        EXPECT_EQ(page->isCollected(), expected);
        EXPECT_EQ(page->collectButton()->isSelected(), expected);
        // value(0) gives an empty string when no toast is shown, which also fails the check.
        EXPECT_EQ(toasts(page->view()).value(0), expected ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
        // The clock moves on between taps so each round starts after the previous toast's time has
        // passed.
        clock.advance(2000);
        QCoreApplication::processEvents();
    }
    const QList<CollectItemModel> all = NewsDetailCollectDao::getAllCollectNewsDetail();
    // Toggling reuses one stored row: after on, off and on there is exactly one.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].newsType, "newsvote");
    // With no column id the row stores an empty classidstr, and reopening the page the same way
    // finds it by that pair.
    EXPECT_EQ(all[0].classidstr, "");
    EXPECT_EQ(all[0].newsidstr, kDebate);
    EXPECT_EQ(all[0].title, QStringLiteral("你怎么看？桐浦上半年外贸进出口增长"));
    EXPECT_TRUE(all[0].newsdetail.isEmpty());

    // Opened again the same way, the page finds its favourite.
    EXPECT_TRUE(open(kDebate, QString())->isCollected());
}

TEST_F(VotePageTest, BackAndSwipeLeaveByHowThePageCame)
{
    // Back and a right swipe leave the page, while a left swipe keeps it. A pushtype of "1"
    // presents the page in its own NavigationController, and any other value ("" or "0") pushes it
    // on nav.
    enum class Gesture { BackButton, SwipeRight, SwipeLeft };
    const struct {
        const char *name;
        QString pushtype;
        Gesture gesture;
        bool leaves;
    } cases[] = {
        {"pushed, back", "", Gesture::BackButton, true},   {"pushed, right swipe", "0", Gesture::SwipeRight, true},
        {"pushed, left swipe", "", Gesture::SwipeLeft, false}, {"push, back", "1", Gesture::BackButton, true},
        {"push, right swipe", "1", Gesture::SwipeRight, true}, {"push, left swipe", "1", Gesture::SwipeLeft, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool presented = c.pushtype == u"1";
        auto *page = new InteractionViewController;
        page->setProperty("newsid", kDebate);
        page->pushtype = c.pushtype;
        // The QPointer turns null once the page is deleted, which shows that leaving also deletes
        // it.
        QPointer<InteractionViewController> alive(page);
        if (presented)
            nav->presentViewController(new NavigationController(page), false);
        else
            nav->pushViewController(page, false);
        settle();
        switch (c.gesture) {
        case Gesture::BackButton: page->backButton()->click(); break;
        case Gesture::SwipeRight: page->handleSwipeFrom(SwipeGestureRecognizer::Right); break;
        case Gesture::SwipeLeft: page->handleSwipeFrom(SwipeGestureRecognizer::Left); break;
        }
        // Advancing by the longer of the two durations ends either transition, push or present.
        clock.advance(std::max(NavigationController::SlideMs, ViewController::PresentMs));
        settle();
        flushDeletes();
        // A presented page that stayed is still presented.
        EXPECT_EQ(nav->presentedViewController() != nullptr, presented && !c.leaves);
        // A pushed page that stayed leaves two controllers on the stack, and in every other case
        // only the root is left.
        EXPECT_EQ(nav->viewControllers().size(), !presented && !c.leaves ? 2 : 1);
        if (c.leaves)
            EXPECT_FALSE(alive);
        // Clean up what stayed.
        if (nav->presentedViewController())
            nav->dismissViewController(false);
        // What stayed is removed, so the next case starts from the root alone.
        if (nav->viewControllers().size() > 1)
            nav->popViewControllerAnimated(false);
        settle();
        flushDeletes();
    }
}

TEST_F(VotePageTest, RepliesAndServerTextsShowAsPlainText)
{
    // Each text the server sends carries markup: title, question, option, reply content and
    // author.
    server->setBehaviour(
        StandInServer::kContentScript,
        Behaviour::fixed(StandInReply::raw(
            R"({"statecode":1,"title":"<b>粗</b>","type":0,"option":{"yitou":0,"title":"<i>问</i>","value":[{"ID":"1","title":"<u>甲</u>","voteNum":"0"}]},"reply":[{"pid":"1","content":"<img src=x>","author":"<b>A</b>","dateline":"0"}]})",
            "application/json")));
    InteractionViewController *page = open(kDebate);
    // Every label on the page must be plain text, so "<img src=x>" and the tags show as written
    // and are never rendered.
    for (Label *l : page->view()->findChildren<Label *>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    EXPECT_EQ(page->headerTitle()->text(), "<b>粗</b>");
}

}
