// Writing to the board and posting a photo as a reader does, against the stand-in server: the
// board page's publish button, the kind chooser, the submission screen with pictures, the
// pipeline's notices and my board items afterwards; the photo publishing form signed out,
// offline and online. Screenshots (320 × 568) go to build/test-output.
#include "affairs/AdviceView.h"
#include "affairs/ComplainView.h"
#include "affairs/ConsultView.h"
#include "affairs/ConsultViewController.h"
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffBoard.h"
#include "affairs/TipOffViewController.h"
#include "affairs/TipTypeViewController.h"
#include "home/HomeViewController.h"
#include "participation/PublishPhotographController.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/DDownListView.h"
#include "ui/DropDownListView.h"
#include "ui/HudOverlay.h"
#include "ui/ImagesPickerCell.h"
#include "ui/SegmentTableView.h"
#include "utils/StatusBarNotice.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QTest>

namespace {

// The largest body one picture-upload request may carry, in bytes. The first test checks every
// "uppic" body against it and wants at least one body exactly this long, so each picture must have
// gone up in full pieces plus a remainder.
constexpr qsizetype kPiece = 102400;

class BoardSubmissionEndToEnd : public AppTest
{
protected:
    void SetUp() override
    {
        // Set before AppTest::SetUp so the app is laid out at the small size from its launch;
        // TearDown restores Default only after the base teardown.
        Screen::setSize(Screen::Small);
        AppTest::SetUp();
        startServer();
        // An empty probe counts as online here, as the photo-form tests show when they switch back
        // from their offline probe.
        Reachability::setProbe({});
        // Marks the first login as done, so no first-run hint covers the screens under test.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        // Library picks made in any form reach this fixture's picker, whose pendingPhotos callback
        // the tests answer themselves.
        MediaPicker::setCurrent(&picker);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the picker, a member destroyed with the fixture, is
        // no longer current once the test ends.
        MediaPicker::setCurrent(nullptr);
        AppTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    // Pictures load, then a second of the test clock lets pushes and fades finish, then any
    // pictures those asked for load too.
    void settle()
    {
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
    }
    // A noisy picture whose upload takes several pieces.
    QString noisyPicture(const QString &name, int seed)
    {
        // Random pixels from a fixed seed give a picture that compresses badly and is the same on
        // every run: 480 × 480 × 4 bytes is 921600 bytes of pixels, far above kPiece, so its
        // upload needs several pieces.
        QImage image(480, 480, QImage::Format_RGB32);
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random.generate());
        // Saved under the test output folder; this path is what a PhotoAsset carries to the form.
        const QString path = testOutputPath(name);
        image.save(path);
        return path;
    }
    void pickFromLibrary(QWidget *form, const std::function<void()> &add, const QList<PhotoAsset> &photos)
    {
        // Works for any form with a pictures cell: add is the cell's block that opens the action
        // sheet.
        add();
        // The newest sheet on the form's window is the one add just opened; its button at index 1
        // has to hand over to the picker, or the pending callback checked next is empty.
        auto sheets = form->window()->findChildren<ActionSheet *>();
        ASSERT_FALSE(sheets.isEmpty());
        sheets.last()->dismissWithClickedButtonIndex(1);
        ASSERT_TRUE(picker.pendingPhotos);
        // Answering the callback stands for the reader's choice in the library; settle then lets
        // the thumbnails load and the row finish its move.
        picker.pendingPhotos(photos);
        settle();
    }
    // Waits until the send is over (the post came in, or the send gave up), then lets the
    // outcome notice come up.
    void waitForNotice(const QString &text, const QString &post, Button *submit)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            Dispatch::drain();
            return !server->requestsFor(post).empty() || submit->isEnabled();
        }, 30000));
        // A short real wait and one more drain take in the reply's last callbacks. The 500 ms on
        // the test clock let the notice come up before its text is compared; tests that wait for a
        // close delay count these 500 ms.
        QTest::qWait(200);
        Dispatch::drain();
        clock.advance(500);
        EXPECT_EQ(StatusBarNotice::text(), text);
    }
    ConsultViewController *openSubmission(int kind)
    {
        launchToMainScreen();
        settleWithPictures();
        shownWindow();
        // Pushes the type chooser straight from the launched main screen, without going through
        // the board page.
        TipOffBoard::push(TipOffBoard::typeChooser(), nullptr);
        settle();
        auto *chooser = qobject_cast<TipTypeViewController *>(rootNav()->topViewController());
        // qobject_cast gives nullptr when another screen is on top; the failure names what is
        // there and whether the chooser class is registered, and the caller's ASSERT_TRUE then
        // stops the test.
        if (!chooser) {
            ADD_FAILURE() << "top: " << ClassRegistry::classNameOf(rootNav()->topViewController()).toStdString()
                          << " chooser known " << ClassRegistry::contains(QStringLiteral("TipTypeViewController"));
            return nullptr;
        }
        // A screen reader hears the chooser by its bar's title as it opens.
        EXPECT_EQ(chooser->spokenTitle(), QStringLiteral("选择类型"));
        TableView *table = chooser->table_view();
        // Kinds map to rows: 0 complaint, 1 consultation, 2 suggestion. The row's title must match
        // before it is tapped.
        EXPECT_EQ(chooser->titleArray().value(kind).value(QStringLiteral("title")).toString(),
                  (QStringList{QStringLiteral("投诉"), QStringLiteral("咨询"), QStringLiteral("建议")}).value(kind));
        if (kind == 0)
            shoot(QStringLiteral("board-submit-0-chooser.png"));
        // rectForRow gives the row in the table's content coordinates, so the tap is aimed at the
        // content widget and needs no correction for the scroll offset.
        Finger(delegate->getWindow()).tap(table->rectForRow({0, kind}).center(), table->contentWidget());
        settle();
        // nullptr when the tapped row did not open a submission screen.
        auto *screen = qobject_cast<ConsultViewController *>(rootNav()->topViewController());
        return screen;
    }
    static void signIn()
    {
        // The user file and the UserName preference together make the reader signed in; this
        // telephone number is the one the upload file names may carry.
        PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                            {{"UserName", "林晓"}, {"telephone", "13800001111"}});
        Preferences::instance().setString(QStringLiteral("UserName"), QStringLiteral("林晓"));
    }

    // Lives as long as the fixture: SetUp makes it current and TearDown clears it.
    FakeMediaPicker picker;
};

}

TEST_F(BoardSubmissionEndToEnd, ComplaintWithTwoPicturesGoesInPiecesThenOpensMyItems)
{
    Preferences::instance().setString(QStringLiteral("locality"), QStringLiteral("汐城市"));
    Preferences::instance().setString(QStringLiteral("subLocality"), QStringLiteral("滨海区"));
    ConsultViewController *screen = openSubmission(0);
    ASSERT_TRUE(screen);
    // Kind 0 opens the submission screen with its drop-down already on the complaint title.
    EXPECT_EQ(screen->dropDown()->sectionButton(0)->title(), QStringLiteral("发布投诉"));
    ComplainView *form = screen->complainView();
    ASSERT_TRUE(form->isVisible());
    form->titleField()->insert(QStringLiteral("滨海路路灯不亮"));
    form->textView()->setPlainText(QStringLiteral("入夜后整条滨海路一片漆黑，行人很不方便。"));
    form->tapPlace();
    form->complainField()->setText(QStringLiteral("市政管理处"));
    form->nameField()->setText(QStringLiteral("林晓"));
    form->phoneField()->setText(QStringLiteral("13800001111"));
    // Two noisy pictures with different seeds, so there are two uploads of several pieces each.
    pickFromLibrary(form, form->picturesCell()->addPicturesBlock,
                    {PhotoAsset{noisyPicture(QStringLiteral("board-e2e-a.png"), 1)},
                     PhotoAsset{noisyPicture(QStringLiteral("board-e2e-b.png"), 2)}});
    ASSERT_EQ(form->curTipOff()->pickerImages.size(), 2);
    shoot(QStringLiteral("board-submit-1-complaint.png"));

    // The first tap posts the sending notice and disables the button at once, before any reply
    // comes.
    Finger(delegate->getWindow()).tap(screen->publishBtn()->rect().center(), screen->publishBtn());
    EXPECT_EQ(StatusBarNotice::text(), QStringLiteral("正在发送投诉"));
    EXPECT_FALSE(screen->publishBtn()->isEnabled());
    screen->publishAction(); // a second tap while sending does nothing
    waitForNotice(QStringLiteral("投诉发送成功"), QStringLiteral("addts"), screen->publishBtn());

    // Each piece fits the limit and at least one is full: a 250000-byte file sent as 102400,
    // 102400 and 45200 would pass both checks.
    const auto pieces = server->requestsFor(QStringLiteral("uppic"));
    ASSERT_FALSE(pieces.empty());
    bool fullPiece = false;
    for (const RecordedRequest &piece : pieces) {
        EXPECT_LE(piece.body.size(), kPiece);
        fullPiece |= piece.body.size() == kPiece;
        // The upload's own naming: "qel", or the signed-in telephone number, and the stamp.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(qel|13800001111)_\\d{14}$"))
                        .match(piece.queryItems.value(QStringLiteral("FileName"))).hasMatch())
            << piece.queryItems.value(QStringLiteral("FileName")).toStdString();
    }
    EXPECT_TRUE(fullPiece);
    // A single post, despite the second publishAction made during the send.
    const auto posts = server->requestsFor(QStringLiteral("addts"));
    ASSERT_EQ(posts.size(), 1u);
    const QMap<QString, QString> &sent = posts.front().form;
    // A complaint goes out as cid 1; the other test expects 2 for a consultation and 3 for a
    // suggestion.
    EXPECT_EQ(sent.value(QStringLiteral("cid")), QStringLiteral("1"));
    EXPECT_EQ(sent.value(QStringLiteral("title")), QStringLiteral("滨海路路灯不亮"));
    EXPECT_EQ(sent.value(QStringLiteral("tname")), QStringLiteral("林晓"));
    // The name field goes out as tname and the phone field as memo.
    EXPECT_EQ(sent.value(QStringLiteral("memo")), QStringLiteral("13800001111"));
    // Whom it is about leads the content.
    EXPECT_EQ(sent.value(QStringLiteral("content")),
              QStringLiteral("投诉对象：市政管理处\n入夜后整条滨海路一片漆黑，行人很不方便。"));
    // img1 and img2 carry the two uploaded pictures; only that they are present is checked.
    EXPECT_FALSE(sent.value(QStringLiteral("img1")).isEmpty());
    EXPECT_FALSE(sent.value(QStringLiteral("img2")).isEmpty());

    // After success the screen stays on top until its close delay is over.
    EXPECT_EQ(rootNav()->topViewController(), screen);
    // With the 500 ms already advanced in waitForNotice this reaches the close delay exactly, and
    // settle's further second lets the push finish.
    clock.advance(ConsultViewController::CloseDelayMs - 500);
    settle();
    ASSERT_TRUE(qobject_cast<MyTipOffViewController *>(rootNav()->topViewController()));
    // Two controllers, the root and my items: the submission screen was replaced, not left under
    // the new one.
    EXPECT_EQ(rootNav()->viewControllers().size(), 2);
    shoot(QStringLiteral("board-submit-2-my-items.png"));
}

TEST_F(BoardSubmissionEndToEnd, OnlyTheVisibleDraftIsSentWithItsOwnKind)
{
    struct Case {
        const char *what;
        int kind;
        QString cid;
        bool hasContact; // tname and memo present (possibly empty)
    };
    const std::vector<Case> cases = {
        {"consultation", 1, QStringLiteral("2"), false},
        {"suggestion", 2, QStringLiteral("3"), true},
    };
    bool first = true;
    // Each case switches the drop-down to another kind and checks that only that kind's form is
    // sent.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConsultViewController *screen = nullptr;
        // Only the first case goes through the chooser; the second pushes a new kind-0 screen
        // directly, after the first screen's close delay has passed.
        if (first) {
            screen = openSubmission(0);
            first = false;
        } else {
            auto *made = ConsultViewController::initWithType(0);
            rootNav()->pushViewController(made, false);
            settle();
            screen = made;
        }
        ASSERT_TRUE(screen);
        // Dropped so the single-post check below counts only this case's send.
        server->clearRequests();
        // A complaint half written stays in its own form.
        screen->complainView()->titleField()->setText(QStringLiteral("滨海路路灯不亮"));
        // The kind is switched with the drop-down, not the chooser, while the complaint form still
        // holds its text.
        screen->dropDown()->setSelect(c.kind, 0);
        EXPECT_EQ(screen->dropDown()->sectionButton(0)->title(), screen->chooseArray().value(c.kind));
        // The form now on show; the text goes into it, not into the complaint form.
        BoardFormView *form = screen->visibleForm();
        form->textView()->setPlainText(QStringLiteral("新区图书馆周末几点开门？"));
        // Emptied so tname and memo, when sent, are blank; the checks then only ask whether those
        // keys exist.
        form->nameField()->clear();
        form->phoneField()->clear();
        if (c.kind == 1) {
            form->nameField()->setText(QStringLiteral("林晓")); // shown, never read
            shoot(QStringLiteral("board-submit-3-consultation.png"));
        } else {
            shoot(QStringLiteral("board-submit-4-suggestion.png"));
        }
        screen->publishAction();
        waitForNotice(c.kind == 1 ? QStringLiteral("咨询发送成功") : QStringLiteral("建议发送成功"), QStringLiteral("addts"), screen->publishBtn());
        const auto posts = server->requestsFor(QStringLiteral("addts"));
        ASSERT_EQ(posts.size(), 1u);
        const QMap<QString, QString> &sent = posts.front().form;
        EXPECT_EQ(sent.value(QStringLiteral("cid")), c.cid);
        // A title may be sent only when empty, so the complaint's title never reaches this kind's
        // post.
        EXPECT_FALSE(sent.contains(QStringLiteral("title")) && !sent.value(QStringLiteral("title")).isEmpty());
        EXPECT_EQ(sent.contains(QStringLiteral("tname")), c.hasContact);
        EXPECT_EQ(sent.contains(QStringLiteral("memo")), c.hasContact);
        // Empty whether tname was left out, as for a consultation, or sent blank, as for a
        // suggestion; the name typed for a consultation is never read.
        EXPECT_EQ(sent.value(QStringLiteral("tname")), QString());
        // The complaint draft survives the other kind's send.
        EXPECT_EQ(screen->complainView()->titleField()->text(), QStringLiteral("滨海路路灯不亮"));
        // Lets this screen close before the next case opens its own.
        clock.advance(ConsultViewController::CloseDelayMs);
        settle();
    }
}

TEST_F(BoardSubmissionEndToEnd, RefusedSendLetsTheReaderTryAgainWithEverythingKept)
{
    ConsultViewController *screen = openSubmission(1);
    ASSERT_TRUE(screen);
    // From here every request to the board script is answered with a refusal carrying the reason
    // text.
    server->setBehaviour(QString::fromLatin1(StandInServer::kBoardScript), Behaviour::fixed(StandInReply::refused(QStringLiteral("系统维护"))));
    screen->consultView()->textView()->setPlainText(QStringLiteral("医保卡在哪里办理？"));
    screen->publishAction();
    // The refused post is still recorded, which ends the wait, and the failure notice follows.
    waitForNotice(QStringLiteral("咨询发送失败"), QStringLiteral("addts"), screen->publishBtn());
    // The button may come back after the notice, so it gets its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->publishBtn()->isEnabled(); }, 5000));
    EXPECT_EQ(screen->consultView()->textView()->toPlainText(), QStringLiteral("医保卡在哪里办理？"));
    // Two seconds later the screen is still on top: a failed send does not start the close.
    clock.advance(2000);
    EXPECT_EQ(rootNav()->topViewController(), screen);
}

TEST_F(BoardSubmissionEndToEnd, PhotoFormSignedOutOfflineAndOnline)
{
    launchToMainScreen();
    settleWithPictures();
    shownWindow();
    // Each call builds a new photo form for the "城市光影" channel, pushes it, and answers it only if
    // it came out on top.
    const auto open = [&] {
        ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
        made->setProperty("columnName", QStringLiteral("城市光影"));
        TipOffBoard::push(made, nullptr);
        settle();
        return qobject_cast<PublishPhotographController *>(rootNav()->topViewController());
    };

    // Offline: only "默认", column "30".
    Reachability::setProbe([] { return false; });
    // Opened with the probe saying offline: the form offers only the default column and asks the
    // server for none.
    PublishPhotographController *form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->chooseArray(), QList<QStringList>{{QStringLiteral("默认")}});
    EXPECT_EQ(form->curTipOff()->columns, QStringLiteral("30"));
    EXPECT_TRUE(server->requestsFor(QStringLiteral("get_cenying_class")).empty());

    // Signed out: "提交" opens sign-in even with nothing typed.
    form->publishAction();
    settle();
    // The sign-in screen may hang from the form or from the root navigation, so both are tried.
    ViewController *presented = form->presentedViewController() ? form->presentedViewController()
                                                                 : rootNav()->presentedViewController();
    ASSERT_TRUE(presented);
    auto *signInNav = qobject_cast<NavigationController *>(presented);
    ASSERT_TRUE(signInNav);
    EXPECT_EQ(ClassRegistry::classNameOf(signInNav->topViewController()), QStringLiteral("ZorvDL"));
    EXPECT_EQ(signInNav->topViewController()->property("comeFrom").toString(), QStringLiteral("xiangqing"));
    // Dismissed and popped so the next open starts from the main screen.
    presented->dismissViewController(false);
    rootNav()->popViewControllerAnimated(false);
    settle();

    // Online and signed in: the channel's column is preselected and sent as classid.
    Reachability::setProbe({});
    // Signed in before the form opens, so publishing goes past sign-in this time.
    signIn();
    form = open();
    ASSERT_TRUE(form);
    // The columns came from the server this time, and the channel's name picks key 31 out of them.
    ASSERT_TRUE(form->netColumns());
    EXPECT_EQ(form->chooseArray().value(0).value(1), QStringLiteral("城市光影"));
    EXPECT_EQ(form->curTipOff()->columns, QStringLiteral("31"));
    EXPECT_EQ(form->dropDownView()->sectionButton(0)->title(), QStringLiteral("城市光影"));
    // Leading and trailing spaces are kept all the way into the post, as the title checks below
    // show.
    form->titleField()->insert(QStringLiteral(" 秋日的汐江 "));
    form->textView()->setPlainText(QStringLiteral("傍晚的江面"));
    form->nameField()->setText(QStringLiteral("林晓"));
    form->phoneField()->setText(QStringLiteral("13800001111"));
    // The form's view is passed, since pickFromLibrary looks for the action sheet on that widget's
    // window.
    pickFromLibrary(form->view(), form->picturesCell()->addPicturesBlock,
                    {PhotoAsset{noisyPicture(QStringLiteral("photo-e2e-a.png"), 3)}});
    shoot(QStringLiteral("photo-publish-1-form.png"));

    // A refused post enables "提交" again.
    server->setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::fixed(StandInReply::refused(QStringLiteral("系统维护"))));
    form->publishAction();
    // Disabled while the send is out.
    EXPECT_FALSE(form->publishBtn()->isEnabled());
    waitForNotice(QStringLiteral("岑影发送失败"), QStringLiteral("set_info_cenying"), form->publishBtn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->publishBtn()->isEnabled(); }, 5000));
    // The typed title, spaces included, survives the refusal.
    EXPECT_EQ(form->titleField()->text(), QStringLiteral(" 秋日的汐江 "));

    server->clearBehaviours();
    server->clearRequests();
    form->publishAction();
    waitForNotice(QStringLiteral("发送成功"), QStringLiteral("set_info_cenying"), form->publishBtn());
    const auto posts = server->requestsFor(QStringLiteral("set_info_cenying"));
    ASSERT_EQ(posts.size(), 1u);
    const QMap<QString, QString> &sent = posts.front().form;
    // The preselected column goes out as classid, the name field as Source and the phone as
    // mobile.
    EXPECT_EQ(sent.value(QStringLiteral("classid")), QStringLiteral("31"));
    EXPECT_EQ(sent.value(QStringLiteral("title")), QStringLiteral(" 秋日的汐江 "));
    EXPECT_EQ(sent.value(QStringLiteral("Source")), QStringLiteral("林晓"));
    EXPECT_EQ(sent.value(QStringLiteral("mobile")), QStringLiteral("13800001111"));
    // Once the close delay has passed, the form is no longer on top.
    clock.advance(PublishPhotographController::CloseDelayMs);
    settle();
    EXPECT_NE(rootNav()->topViewController(), form);
}

TEST_F(BoardSubmissionEndToEnd, PhotoFormWaitsForTheColumnsAndSendsOnlyToAColumnItShows)
{
    launchToMainScreen();
    settleWithPictures();
    shownWindow();
    // Signed in, so publishAction goes on to the column check rather than opening sign-in.
    signIn();
    struct Case {
        const char *what;
        bool offline, refused;
        QString columnName;
        QString shown, key;
        bool told; // the reader hears that the columns could not be loaded
    };
    // The server has a column of the channel's name; it has none, so the first listed one, 江景 with
    // key 41, is taken; the column request is refused; offline, nothing is asked. The last two
    // fall back to 默认 with key 30 and tell the reader.
    const std::vector<Case> cases = {
        {"the channel's own column", false, false, QStringLiteral("城市光影"), QStringLiteral("城市光影"), QStringLiteral("42"), false},
        {"no column of the channel's name", false, false, QStringLiteral("别处"), QStringLiteral("江景"), QStringLiteral("41"), false},
        {"columns refused", false, true, QStringLiteral("城市光影"), QStringLiteral("默认"), QStringLiteral("30"), true},
        {"offline", true, false, QStringLiteral("城市光影"), QStringLiteral("默认"), QStringLiteral("30"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Copied so the handler the server keeps does not refer to the loop's case.
        const bool refused = c.refused;
        // Replaces the column reply for this case with either a refusal or two columns, keys 41
        // and 42.
        server->onAction(QStringLiteral("get_cenying_class"), [refused](const RecordedRequest &) {
            if (refused)
                return StandInReply::refused(QStringLiteral("服务器繁忙"));
            const QJsonArray columns{QJsonObject{{"keys", "41"}, {"values", "江景"}},
                                     QJsonObject{{"keys", "42"}, {"values", "城市光影"}}};
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", columns}});
        });
        if (c.offline)
            Reachability::setProbe([] { return false; });
        else
            Reachability::setProbe({});
        ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
        made->setProperty("columnName", c.columnName);
        TipOffBoard::push(made, nullptr);
        auto *form = qobject_cast<PublishPhotographController *>(made);
        ASSERT_TRUE(form);
        // Loads the view without settling, so the column request is still out when the button is
        // checked.
        form->view();
        // Offline the form asks for nothing, so there is no wait in which to tap.
        if (!c.offline) {
            // Before the columns are in, "提交" cannot send the post anywhere.
            EXPECT_FALSE(form->publishBtn()->isEnabled());
            form->titleField()->setText(QStringLiteral("秋日的汐江"));
            form->textView()->setPlainText(QStringLiteral("傍晚的江面"));
            form->nameField()->setText(QStringLiteral("林晓"));
            form->phoneField()->setText(QStringLiteral("13800001111"));
            // Tapped while the columns are still missing; the empty post list checked below proves
            // this tap sent nothing, not even once the columns came in.
            form->publishAction();
        }
        settleWithPictures();
        EXPECT_TRUE(server->requestsFor(QStringLiteral("set_info_cenying")).empty());
        // Every case ends with the button enabled, the fallback cases included.
        EXPECT_TRUE(form->publishBtn()->isEnabled());
        EXPECT_EQ(form->dropDownView()->sectionButton(0)->title(), c.shown);
        EXPECT_EQ(form->curTipOff()->columns, c.key);
        QStringList told;
        // The overlays on the form's view hold what the reader was told; only the fallback cases
        // expect the one message.
        for (HudOverlay *overlay : HudOverlay::overlaysOn(form->view()))
            told << overlay->text();
        EXPECT_EQ(told, c.told ? QStringList{QStringLiteral("栏目未能加载，图片将发往默认栏目")} : QStringList());
        // Popped so each case opens a fresh form.
        rootNav()->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(BoardSubmissionEndToEnd, PhotoColumnListOpensWithEveryColumnInReach)
{
    launchToMainScreen();
    settleWithPictures();
    QWidget *window = delegate->getWindow();
    shownWindow();
    // Touched first so the keyboard exists before any field takes focus.
    Keyboard::instance();
    struct Case {
        const char *what;
        std::function<QWidget *(PublishPhotographController *)> typing;
    };
    const std::vector<Case> cases = {
        {"title", [](PublishPhotographController *f) -> QWidget * { return f->titleField(); }},
        {"name, the form lifted", [](PublishPhotographController *f) -> QWidget * { return f->nameField(); }},
    };
    int shot = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
        made->setProperty("columnName", QStringLiteral("城市光影"));
        TipOffBoard::push(made, nullptr);
        settle();
        auto *form = qobject_cast<PublishPhotographController *>(made);
        ASSERT_TRUE(form);
        ASSERT_EQ(form->chooseArray().value(0).size(), 4);
        // The window is activated so the focus takes, and the keyboard's slide is finished before
        // its visibility is checked.
        window->activateWindow();
        QCoreApplication::processEvents();
        c.typing(form)->setFocus();
        QCoreApplication::processEvents();
        Animator::finishAll();
        ASSERT_TRUE(Keyboard::instance().isVisible());

        Button *section = form->dropDownView()->sectionButton(0);
        // A tap on the first section button opens the column list under the chooser.
        Finger(window).tap(section->rect().center(), section);
        QCoreApplication::processEvents();
        Animator::finishAll();
        QCoreApplication::processEvents();
        TableView *list = form->dropDownView()->mTableView();
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->isVisible());
        shoot(QStringLiteral("photo-publish-columns-open-%1.png").arg(++shot));
        // An empty rectangle when the keyboard went away, which intersects nothing.
        const QRect keyboard = Keyboard::instance().isVisible() ? Keyboard::instance().frame() : QRect();
        // The list hangs right under the chooser, and every choice can be reached.
        QWidget *chooser = form->dropDownView();
        // The list's top edge in window coordinates equals the chooser's bottom edge.
        EXPECT_EQ(list->mapTo(window, QPoint(0, 0)).y(), chooser->mapTo(window, QPoint(0, chooser->height())).y());
        // Each of the four rows lies fully inside the window and clear of the keyboard, and the
        // widget at its centre belongs to the list, so nothing lies over it.
        for (int row = 0; row < 4; ++row) {
            const QRect r = list->rectForRow({0, row});
            const QRect inWindow(list->contentWidget()->mapTo(window, r.topLeft()), r.size());
            EXPECT_TRUE(window->rect().contains(inWindow)) << row;
            EXPECT_FALSE(inWindow.intersects(keyboard)) << row;
            EXPECT_TRUE(list->isAncestorOf(window->childAt(inWindow.center()))) << row;
        }
        const QRect third = list->rectForRow({0, 2});
        // The third row, index 2, is tapped in content coordinates and picks key 32.
        Finger(window).tap(third.center(), list->contentWidget());
        Animator::finishAll();
        EXPECT_EQ(form->curTipOff()->columns, QStringLiteral("32"));
        rootNav()->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(BoardSubmissionEndToEnd, PictureThumbnailsMoveWithTheFormOnScreen)
{
    launchToMainScreen();
    settleWithPictures();
    shownWindow();
    signIn();
    QWidget *window = delegate->getWindow();
    const QString sample = testOutputPath(QStringLiteral("thumbnail-sample.png"));
    QImage image(160, 120, QImage::Format_RGB32);
    // One flat colour (200, 40, 160), so the tile can be found in a screen grab by colour alone.
    image.fill(QColor(200, 40, 160));
    image.save(sample);
    // What the screen shows now (the window's own pixels, not a fresh rendering).
    const auto onScreen = [window] {
        QCoreApplication::processEvents();
        // grabWindow reads the screen's pixels for the window, so a thumbnail painted at an old
        // place and never repainted shows up here.
        return window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    };
    // The share of the tile's middle that shows the picture's colour.
    const auto pictureShare = [](const QImage &shot, QRect tile) {
        // Keeps the middle half of the tile each way: an 80 × 60 tile becomes 40 × 30, 1200
        // pixels, and 1100 matching ones give about 0.92, above the 0.9 asked below.
        tile = tile.adjusted(tile.width() / 4, tile.height() / 4, -tile.width() / 4, -tile.height() / 4);
        int hits = 0, all = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y)
            for (int x = tile.left(); x <= tile.right(); ++x, ++all) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts when each channel is within 30 of the picture's colour.
                hits += qAbs(c.red() - 200) < 30 && qAbs(c.green() - 40) < 30 && qAbs(c.blue() - 160) < 30;
            }
        // An empty tile gives 0 instead of a division by zero.
        return all ? double(hits) / all : 0.0;
    };
    const auto tileOf = [window](ImagesPickerCell *cell) {
        // The first picture's image view, in window coordinates.
        ImageView *view = cell->imageViewsDict().at({0, 0}).data();
        return QRect(view->mapTo(window, QPoint(0, 0)), view->size());
    };

    // open gives the screen's view and its pictures cell; move shifts the form on screen without
    // touching the cell.
    struct Case {
        const char *what;
        std::function<std::pair<QWidget *, ImagesPickerCell *>()> open;
        std::function<void(QWidget *)> move;
    };
    // Set by the second case's open and read by its move, hence captured by reference.
    PublishPhotographController *photoForm = nullptr;
    const std::vector<Case> cases = {
        {"complaint form scrolled",
         [&] {
             auto *screen = ConsultViewController::initWithType(0);
             TipOffBoard::push(screen, nullptr);
             settle();
             return std::make_pair<QWidget *, ImagesPickerCell *>(screen->view(), screen->complainView()->picturesCell());
         },
         [window](QWidget *root) {
             auto *form = root->findChild<ComplainView *>();
             // Scrolls the complaint table down 150 points, moving the pictures row up.
             form->table()->setContentOffset(QPoint(0, 150));
         }},
        {"photo form lifted by the name field",
         [&] {
             ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
             made->setProperty("columnName", QStringLiteral("城市光影"));
             TipOffBoard::push(made, nullptr);
             settle();
             photoForm = qobject_cast<PublishPhotographController *>(made);
             return std::make_pair<QWidget *, ImagesPickerCell *>(photoForm->view(), photoForm->picturesCell());
         },
         [window, &photoForm](QWidget *root) {
             window->activateWindow();
             QCoreApplication::processEvents();
             ASSERT_TRUE(photoForm && photoForm->view() == root);
             // Focusing the name field brings up the keyboard, which lifts the photo form.
             photoForm->nameField()->setFocus();
         }},
    };
    int shot = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto [root, cell] = c.open();
        // The pictures come back and their row fades in; the reader moves on at once.
        cell->addPicturesBlock();
        auto sheets = root->window()->findChildren<ActionSheet *>();
        ASSERT_FALSE(sheets.isEmpty());
        sheets.last()->dismissWithClickedButtonIndex(1);
        ASSERT_TRUE(picker.pendingPhotos);
        picker.pendingPhotos({PhotoAsset{sample}});
        ASSERT_EQ(cell->curTipOff()->pickerImages.size(), 1);
        // 100 ms into the fade.
        clock.advance(100);
        // Called for its event processing and grab, so the picture has been drawn at its first
        // place before the form moves.
        onScreen();
        const QRect before = tileOf(cell);
        c.move(root);
        QCoreApplication::processEvents();
        onScreen();
        // A second of the test clock, finished animations and loaded pictures bring every move to
        // its end.
        clock.advance(1000);
        Animator::finishAll();
        settleWithPictures();
        const QRect after = tileOf(cell);
        // The tile must have moved, or the checks below would compare a place with itself.
        ASSERT_NE(after.topLeft(), before.topLeft());
        const QImage seen = onScreen();
        seen.save(testOutputPath(QStringLiteral("thumbnail-moved-%1.png").arg(++shot)));
        // The new place is checked only when its centre is in the window; the old place must stop
        // showing the picture in every case.
        if (window->rect().contains(after.center()))
            EXPECT_GT(pictureShare(seen, after), 0.9) << "the picture is not where its tile went";
        EXPECT_LT(pictureShare(seen, before), 0.1) << "the picture stayed where the tile was";
        // Back to the main screen before the next case.
        rootNav()->popToRootViewControllerAnimated(false);
        settle();
    }
}
