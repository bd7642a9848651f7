// The feedback screen: the order of its checks, the form it sends, how a success closes it and
// how a refusal or a missing reply keeps what was typed.
#include "AccountTest.h"

#include "account/ZorvYJFK.h"
#include "platform/widgets/Button.h"
#include "shell/LeftViewController.h"
#include "ui/HudOverlay.h"

#include <QTest>

namespace {

// Opens the feedback screen the way a reader does, through the left menu, after the server is
// given a menu with the feedback entry first.
class FeedbackTest : public AccountTest
{
protected:
    // As the left menu's entry of type 6 opens it.
    ZorvYJFK *openFromMenu()
    {
        // The menu has one top entry of type 6 and an empty foot, so row {0, 0} selects the
        // feedback entry.
        server->onAction(QStringLiteral("get_left_list"), [](const RecordedRequest &) {
            const QJsonArray top{QJsonObject{{"Name", "意见反馈"}, {"type", "6"}, {"Logo", ""}, {"Url", ""}, {"desc", ""}}};
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"top", top}, {"foot", QJsonArray()}}}});
        });
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no hint over the shots
        launchToMainScreen();
        // Draining brings the menu's reply to the side menu before a row is chosen.
        Dispatch::drain();
        auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
        menu->didSelectRow(menu->tableView(), {0, 0});
        // Moves the manual clock on so the push has taken place and the feedback screen is the top
        // view controller.
        clock.advance(400);
        return qobject_cast<ZorvYJFK *>(slider()->navigationController()->topViewController());
    }
    // The text of the newest overlay on the screen's view, or an empty string when none is shown.
    QString overlayText(ZorvYJFK *screen)
    {
        const QList<HudOverlay *> shown = HudOverlay::overlaysOn(screen->view());
        return shown.isEmpty() ? QString() : shown.last()->text();
    }
    // Every request the server recorded for the action "feedback".
    std::vector<RecordedRequest> sent() const { return server->requestsFor(QStringLiteral("feedback")); }
};

TEST_F(FeedbackTest, ChecksInOrderAndSendsNothingOnAProblem)
{
    // Checks run in order: content first, then whether a phone was given, then its format. An
    // empty content wins even with no phone, and ten digits, a letter, twelve digits or a "+86"
    // prefix all fail the format check.
    const struct { const char *content, *phone, *problem; } cases[] = {
        {"", "13812345678", "请输入反馈内容"},
        {"", "", "请输入反馈内容"},
        {"很好用", "", "请留下您的手机号码"},
        {"很好用", "1381234567", "手机号码格式不正确"},
        {"很好用", "1381234567a", "手机号码格式不正确"},
        {"很好用", "138123456789", "手机号码格式不正确"},
        {"很好用", "+8613812345", "手机号码格式不正确"},
        {"很好用", "13812345678", ""},
        {"   ", "13812345678", ""}, // blanks are content and go as typed
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZorvYJFK::inputProblem(QString::fromUtf8(c.content), QString::fromUtf8(c.phone)),
                  QString::fromUtf8(c.problem))
            << c.content << "/" << c.phone;

    // The screen's own submit path gives the same answer as inputProblem and sends nothing on a
    // problem.
    ZorvYJFK *screen = openFromMenu();
    ASSERT_TRUE(screen);
    // The untouched box holds no text: its hint is a placeholder, and typed text stays when the
    // box loses and regains the focus.
    EXPECT_EQ(screen->contentTextView()->placeholderText(), ZorvYJFK::Placeholder);
    EXPECT_TRUE(screen->contentTextView()->toPlainText().isEmpty());
    screen->contentTextView()->setFocus();
    QTest::keyClicks(screen->contentTextView(), QStringLiteral("abc"));
    screen->phoneTextField()->setFocus();
    screen->contentTextView()->setFocus();
    EXPECT_EQ(screen->contentTextView()->toPlainText(), QStringLiteral("abc"));
    // The content box is emptied while the phone stays valid, so the first check's message is the
    // one expected.
    screen->contentTextView()->clear();
    screen->phoneTextField()->setText(QStringLiteral("13812345678"));
    screen->submitButton()->click();
    Dispatch::drain();
    EXPECT_EQ(overlayText(screen), QStringLiteral("请输入反馈内容"));
    EXPECT_TRUE(sent().empty());
    // After MessageMs the problem overlay is gone from the view.
    clock.advance(ZorvYJFK::MessageMs);
    EXPECT_TRUE(HudOverlay::overlaysOn(screen->view()).isEmpty());
}

TEST_F(FeedbackTest, SendsExactlyTheFormAndClosesOneAndAHalfSecondsAfterSuccess)
{
    // Success is accepted whether statecode comes as the number 1 or the string "1".
    for (const QJsonValue statecode : {QJsonValue(1), QJsonValue(QStringLiteral("1"))}) {
        SCOPED_TRACE(statecode.toVariant().toString().toStdString());
        server->clearRequests();
        server->onAction(QStringLiteral("feedback"), [statecode](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", statecode}, {"message", "ok"}});
        });
        ZorvYJFK *screen = openFromMenu();
        ASSERT_TRUE(screen);
        // A reader may type the hint's own words: they are content like any other.
        screen->contentTextView()->setPlainText(QStringLiteral("  ") + ZorvYJFK::Placeholder + QStringLiteral("\n"));
        screen->phoneTextField()->setText(QStringLiteral("13812345678"));
        screen->submitButton()->click();
        EXPECT_FALSE(screen->submitButton()->isEnabled()); // while the request runs
        Dispatch::drain();

        ASSERT_EQ(sent().size(), 1u);
        // With no one signed in, tname is empty. content goes untrimmed, with its leading blanks
        // and trailing newline, and version is "3.9".
        const QMap<QString, QString> expected{
            {"action", "feedback"}, {"tname", ""}, {"content", "  " + ZorvYJFK::Placeholder + "\n"},
            {"phone", "13812345678"}, {"version", "3.9"}};
        EXPECT_EQ(sent().front().form, expected);
        EXPECT_EQ(overlayText(screen), ZorvYJFK::Succeeded);
        // A success empties both fields.
        EXPECT_TRUE(screen->contentTextView()->toPlainText().isEmpty());
        EXPECT_TRUE(screen->phoneTextField()->text().isEmpty());

        // The QPointer becomes null if the screen is deleted after being popped, so the later
        // comparison uses null rather than a dangling address.
        QPointer<ZorvYJFK> alive(screen);
        // One millisecond short of CloseAfterMs the screen is still on top; one more millisecond
        // plus 400 for the pop takes it off.
        clock.advance(ZorvYJFK::CloseAfterMs - 1);
        EXPECT_EQ(slider()->navigationController()->topViewController(), screen);
        clock.advance(1 + 400);
        EXPECT_NE(slider()->navigationController()->topViewController(), alive.data());
        // Each round restarts the app so the next pass opens the screen from scratch.
        TearDown();
        SetUp();
    }
}

TEST_F(FeedbackTest, TapsAfterTheFirstSendNothingAndLeaveTheSuccessShowing)
{
    server->onAction(QStringLiteral("feedback"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", "ok"}});
    });
    ZorvYJFK *screen = openFromMenu();
    ASSERT_TRUE(screen);
    screen->contentTextView()->setPlainText(QStringLiteral("希望增加夜间模式"));
    screen->phoneTextField()->setText(QStringLiteral("13812345678"));
    screen->submitButton()->click();
    screen->submitButton()->click(); // the second half of a double tap, before the reply
    Dispatch::drain();
    screen->submitButton()->click(); // one that comes after the reply, to the emptied fields
    Dispatch::drain();

    EXPECT_EQ(sent().size(), 1u);
    QStringList shown;
    for (HudOverlay *overlay : HudOverlay::overlaysOn(screen->view()))
        shown << overlay->text();
    // Only the one success overlay is shown; the later taps add no problem message even though the
    // fields are empty.
    EXPECT_EQ(shown, QStringList{ZorvYJFK::Succeeded});
    EXPECT_FALSE(screen->submitButton()->isEnabled()); // until the screen has closed
}

// When a reader is signed in, the form's tname carries that reader's name.
TEST_F(FeedbackTest, SignedInReaderIsNamed)
{
    signInAs(QStringLiteral("晨刊读者"));
    ZorvYJFK *screen = openFromMenu();
    ASSERT_TRUE(screen);
    screen->contentTextView()->setPlainText(QStringLiteral("建议增加夜间模式"));
    screen->phoneTextField()->setText(QStringLiteral("13900001111"));
    screen->submitButton()->click();
    Dispatch::drain();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent().front().form.value(QStringLiteral("tname")), QStringLiteral("晨刊读者"));
}

TEST_F(FeedbackTest, RefusalOrNoReplyKeepsTheInputAndSaysSo)
{
    // A refusal with a message shows that message. A silent refusal, an HTTP 500 and a reply that
    // is not JSON all show ZorvYJFK::Failed.
    const struct { const char *name; StandInReply reply; const char *shown; } cases[] = {
        {"refused", StandInReply::refused(QStringLiteral("提交太频繁")), "提交太频繁"},
        {"refused silently", StandInReply::refused(QString()), nullptr},
        {"server error", StandInReply::raw("<html>Internal Server Error</html>", "text/html", 500), nullptr},
        {"not JSON", StandInReply::raw("<html><body>maintenance</body></html>", "text/html"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StandInReply reply = c.reply;
        server->onAction(QStringLiteral("feedback"), [reply](const RecordedRequest &) { return reply; });
        ZorvYJFK *screen = openFromMenu();
        ASSERT_TRUE(screen);
        screen->contentTextView()->setPlainText(QStringLiteral("页面打不开"));
        screen->phoneTextField()->setText(QStringLiteral("13812345678"));
        screen->submitButton()->click();
        Dispatch::drain();
        EXPECT_EQ(overlayText(screen), c.shown ? QString::fromUtf8(c.shown) : ZorvYJFK::Failed);
        EXPECT_EQ(screen->contentTextView()->toPlainText(), QStringLiteral("页面打不开"));
        EXPECT_EQ(screen->phoneTextField()->text(), QStringLiteral("13812345678"));
        EXPECT_TRUE(screen->submitButton()->isEnabled());
        if (QString::fromUtf8(c.name) == u"refused")
            shoot(QStringLiteral("feedback.png"));
        // Even four times CloseAfterMs later the screen is still on top, because a failure never
        // schedules the close.
        clock.advance(ZorvYJFK::CloseAfterMs * 4);
        EXPECT_EQ(slider()->navigationController()->topViewController(), screen);
        TearDown();
        SetUp();
    }
}

}
