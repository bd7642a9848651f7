/*
 * Tests the password change screen: the order of its input checks, its masked fields, what a
 * successful change sends and keeps, and that a refusal or unusable reply changes nothing. Each
 * test signs in first, either by writing the sign-in record or by logging in through the server.
 * It then presents the screen, fills the three fields and taps save, and drains the request before
 * looking at the hud, the server's recorded requests and the sign-in record.
 */
#include "AccountTest.h"

#include "account/ZorvGRZXMimaxiugai.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/Button.h"

#include <QLineEdit>

namespace {

class PasswordChangeTest : public AccountTest
{
protected:
    // Presents the screen, unanimated, in its own navigation controller over the slider, so
    // topPresented finds it until it is dismissed.
    ZorvGRZXMimaxiugai *open()
    {
        launchToMainScreen();
        auto *screen = new ZorvGRZXMimaxiugai;
        slider()->presentViewController(new NavigationController(screen), false);
        return screen;
    }
    void type(ZorvGRZXMimaxiugai *screen, const QString &oldPassword, const QString &newPassword,
              const QString &confirmation)
    {
        screen->oldField()->setText(oldPassword);
        screen->newField()->setText(newPassword);
        screen->confirmField()->setText(confirmation);
    }
};

TEST_F(PasswordChangeTest, FirstFailingCheckWinsAndNothingIsSent)
{
    // The checks run in order: old password present, new password at least six characters, new
    // differs from old, confirmation at least six characters, confirmation matches. The first that
    // fails is the answer.
    const struct { const char *oldPw, *newPw, *confirm, *problem; } cases[] = {
        {"", "", "", "请输入原始密码"},
        {"", "abcdef", "abcdef", "请输入原始密码"},
        {"old123", "abcde", "abcde", "请输入新密码(长度不小于6位)"},
        {"old123", "", "abcdef", "请输入新密码(长度不小于6位)"},
        // Equal to the old one is told before the confirmation is looked at.
        {"same12", "same12", "", "与原始密码一致，建议重新设置。"},
        {"old123", "abcdef", "abc", "请再次输入新密码(长度不小于6位)"},
        {"old123", "abcdef", "abcdeg", "新密码不匹配"},
        {"old123", "abcdef", "abcdef", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZorvGRZXMimaxiugai::inputProblem(QString::fromUtf8(c.oldPw), QString::fromUtf8(c.newPw),
                                                   QString::fromUtf8(c.confirm)),
                  QString::fromUtf8(c.problem))
            << c.oldPw << "/" << c.newPw << "/" << c.confirm;

    signInAs();
    ZorvGRZXMimaxiugai *screen = open();
    type(screen, QStringLiteral("old123"), QStringLiteral("abcdef"), QStringLiteral("abcdeg"));
    screen->saveButton()->click();
    settle();
    ASSERT_TRUE(AccountHud::on(screen->view()));
    EXPECT_EQ(AccountHud::on(screen->view())->text(), "新密码不匹配");
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kChangePassword)).empty());
}

TEST_F(PasswordChangeTest, EveryFieldIsMasked)
{
    signInAs();
    ZorvGRZXMimaxiugai *screen = open();
    for (QLineEdit *field : {screen->oldField(), screen->newField(), screen->confirmField()})
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordChangeTest, SuccessKeepsTheWholeSignInState)
{
    signInThroughServer(kNumber, kPassword);
    // The whole sign-in record from before the change, to be compared afterwards.
    const auto before = PropertyList::read(SignInState::recordPath());
    ASSERT_TRUE(before);
    const QString token = SignInState::token();

    ZorvGRZXMimaxiugai *screen = open();
    type(screen, kPassword, QStringLiteral("newpass9"), QStringLiteral("newpass9"));
    screen->saveButton()->click();
    settle();

    const auto sent = server->requestsTo(QString::fromLatin1(kChangePassword));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.value("pwdold"), kPassword);
    EXPECT_EQ(sent[0].form.value("pwdnew"), "newpass9");
    // The request authenticates with the token the sign-in left.
    EXPECT_EQ(sent[0].form.value("oauth_token"), token);
    ASSERT_TRUE(AccountHud::on(screen->view()));
    EXPECT_EQ(AccountHud::on(screen->view())->text(), ZorvGRZXMimaxiugai::Changed);

    EXPECT_TRUE(AppDelegate::ChekInfo());
    EXPECT_EQ(PropertyList::read(SignInState::recordPath()), before);
    EXPECT_EQ(SignInState::token(), token);
    // The record file stays readable and writable by its owner only.
    EXPECT_EQ(modeOf(SignInState::recordPath()), 0600);

    // Once the hud's time and the dismissal have passed, no screen is presented any more.
    clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
    EXPECT_FALSE(topPresented());
    // The server took the new password.
    EXPECT_TRUE(ZorvDL::isAccepted(ZorvDL::LoginToUserToWeb(kNumber, QStringLiteral("newpass9"))));
}

TEST_F(PasswordChangeTest, RefusalOrNoReplyChangesNothing)
{
    // With no reply given, the server's own handling answers, rejecting "notmine1" as the old
    // password. An empty object stands for a reply that is not JSON.
    const struct { const char *name; std::optional<QJsonObject> reply; } cases[] = {
        {"wrong old password", std::nullopt},
        {"not JSON", QJsonObject()},
        {"statecode 0", QJsonObject{{"statecode", 0}, {"message", "原始密码错误"}}},
    };
    signInThroughServer(kNumber, kPassword);
    const auto before = PropertyList::read(SignInState::recordPath());
    ZorvGRZXMimaxiugai *screen = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the behaviours each round keeps an earlier round's fixed reply from answering
        // this one.
        server->clearBehaviours();
        if (c.reply && c.reply->isEmpty())
            server->setBehaviour(QString::fromLatin1(kChangePassword), Behaviour::fixed(StandInReply::raw("oops", "text/plain")));
        else if (c.reply)
            answer(kChangePassword, *c.reply);
        type(screen, QStringLiteral("notmine1"), QStringLiteral("newpass9"), QStringLiteral("newpass9"));
        screen->saveButton()->click();
        settle();
        ASSERT_TRUE(AccountHud::on(screen->view()));
        EXPECT_EQ(AccountHud::on(screen->view())->text(), ZorvGRZXMimaxiugai::Refused);
        EXPECT_EQ(PropertyList::read(SignInState::recordPath()), before);
        clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
        // The screen stays presented after a refusal, so the next round types into it again.
        EXPECT_TRUE(topPresented());
    }
}

} // namespace
