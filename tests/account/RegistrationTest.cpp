/*
 * Exercises the registration screen reached from the sign-in screen's register button. It covers
 * the length check on the number and password, the form a valid entry sends, the alert and timed
 * return to the sign-in screen on success, the server's refusal text on failure, and the privacy
 * statement page. Each fixture test opens the screens through open(), which keeps the sign-in
 * screen and its navigation controller in guarded pointers so later steps can tell whether they
 * still exist. Time moves only when the test clock is advanced, so each slide and the return timer
 * are stepped explicitly.
 */
#include "AccountTest.h"

#include "account/ZorvDL.h"
#include "account/ZorvZC.h"
#include "platform/widgets/Button.h"
#include "shell/WebDetailViewController.h"

#include <QLineEdit>

namespace {

// Fixture whose open() builds the sign-in screen, presents it in a new navigation controller and
// pushes the registration screen over it.
class RegistrationTest : public AccountTest
{
protected:
    // The sign-in screen presented in its own stack, the registration screen pushed over it.
    ZorvZC *open()
    {
        // The main screen has to exist first, since slider() is what presents the new stack.
        launchToMainScreen();
        signInScreen = new ZorvDL;
        // "1" is the push type the other tests use for a sign-in screen presented in its own
        // stack.
        signInScreen->pushType = QStringLiteral("1");
        nav = new NavigationController(signInScreen);
        slider()->presentViewController(nav, false);
        signInScreen->registerButton()->click();
        // The push only finishes after the slide, so without this advance the registration screen
        // would not yet be on top, and qobject_cast would yield null for the callers' ASSERT_TRUE
        // to catch.
        clock.advance(NavigationController::SlideMs);
        return qobject_cast<ZorvZC *>(nav->topViewController());
    }

    // QPointer becomes null if the screen is deleted, so the success test can check that the
    // sign-in screen survived the return.
    QPointer<ZorvDL> signInScreen;
    QPointer<NavigationController> nav;
};

TEST_F(RegistrationTest, LengthsAreCheckedInCharactersBeforeAnythingIsSent)
{
    const QString four = QStringLiteral("1234");
    // The bounds traced here: number "123" fails and "1234" passes, 32 characters pass and 33
    // fail; password "12345" fails and "123456" passes; with both empty the number problem is
    // reported first.
    const struct { QString number; QString password; QString problem; } cases[] = {
        {QStringLiteral("123"), QStringLiteral("123456"), ZorvZC::NumberProblem},
        {four, QStringLiteral("123456"), QString()},
        {QString(32, u'9'), QStringLiteral("123456"), QString()},
        {QString(33, u'9'), QStringLiteral("123456"), ZorvZC::NumberProblem},
        {four, QStringLiteral("12345"), ZorvZC::PasswordProblem},
        {QString(), QString(), ZorvZC::NumberProblem},
        // Four characters outside the basic plane are four characters, not eight units.
        {QStringLiteral("𠀀𠀁𠀂𠀃"), QStringLiteral("123456"), QString()},
        {QStringLiteral("𠀀𠀁𠀂"), QStringLiteral("123456"), ZorvZC::NumberProblem},
    };
    // The static check is called directly, so these cases need no screen and no server.
    for (const auto &c : cases)
        EXPECT_EQ(ZorvZC::inputProblem(c.number, c.password), c.problem) << c.number.toStdString();

    // The same check through the screen: a three-character number shows the problem on the
    // overlay, no request reaches the server and the password stays masked.
    ZorvZC *screen = open();
    ASSERT_TRUE(screen);
    screen->numberField()->setText(QStringLiteral("123"));
    screen->passwordField()->setText(QStringLiteral("123456"));
    screen->registerButton()->click();
    settle();
    ASSERT_TRUE(AccountHud::on(screen->view()));
    EXPECT_EQ(AccountHud::on(screen->view())->text(), ZorvZC::NumberProblem);
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kRegister)).empty());
    EXPECT_EQ(screen->passwordField()->echoMode(), QLineEdit::Password);
}

// Covers the whole success path: the request, the stored number, the alert, the timed return and a
// sign-in with the new account.
TEST_F(RegistrationTest, SuccessReturnsToTheSignInScreenWithTheNumberAndNobodySignedIn)
{
    ZorvZC *screen = open();
    ASSERT_TRUE(screen);
    screen->numberField()->setText(QStringLiteral("13900002222"));
    screen->passwordField()->setText(QStringLiteral("abcdef"));
    screen->registerButton()->click();
    settle();

    // Both the username and the mobile fields carry the typed number.
    const auto sent = server->requestsTo(QString::fromLatin1(kRegister));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.value("username"), "13900002222");
    EXPECT_EQ(sent[0].form.value("mobile"), "13900002222");
    EXPECT_EQ(sent[0].form.value("password"), "abcdef");
    // The number is kept under myTel, which the sign-in screen later shows pre-filled.
    EXPECT_EQ(Preferences::instance().string("myTel"), "13900002222");
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(), "注册成功，请重新登录");
    closeAlerts();

    // One millisecond short of the return delay the registration screen is still on top; the next
    // millisecond plus the slide brings back the sign-in screen.
    clock.advance(ZorvZC::BackAfterMs - 1);
    EXPECT_EQ(nav->topViewController(), screen);
    clock.advance(1 + NavigationController::SlideMs);
    flushDeletes();
    ASSERT_TRUE(signInScreen);
    EXPECT_EQ(nav->topViewController(), signInScreen.data());
    EXPECT_EQ(signInScreen->nameField()->text(), "13900002222");
    // Registering alone leaves nobody signed in.
    EXPECT_FALSE(AppDelegate::ChekInfo());

    // The new account signs in.
    signInScreen->passwordField()->setText(QStringLiteral("abcdef"));
    signInScreen->loginButton()->click();
    settle();
    EXPECT_TRUE(AppDelegate::ChekInfo());
}

// A plain controller sits below the sign-in screen here, so a return that popped to the root would
// remove the sign-in screen as well.
TEST_F(RegistrationTest, ReturnLeadsToTheSignInScreenAlsoOnALongerStack)
{
    // Pushed on a stack that began elsewhere, the return stops at the sign-in screen.
    launchToMainScreen();
    auto *first = new ViewController;
    nav = new NavigationController(first);
    slider()->presentViewController(nav, false);
    signInScreen = new ZorvDL;
    nav->pushViewController(signInScreen, false);
    signInScreen->registerButton()->click();
    clock.advance(NavigationController::SlideMs);
    auto *screen = qobject_cast<ZorvZC *>(nav->topViewController());
    ASSERT_TRUE(screen);
    // Four characters is the shortest number the check accepts, and "1" as text is the reply
    // treated as success here.
    answer(kRegister, QJsonObject{{"statecode", "1"}, {"message", ""}});
    screen->numberField()->setText(QStringLiteral("abcd"));
    screen->passwordField()->setText(QStringLiteral("abcdef"));
    screen->registerButton()->click();
    settle();
    clock.advance(ZorvZC::BackAfterMs + NavigationController::SlideMs);
    // Only the registration screen is popped: the first controller and the sign-in screen remain,
    // in that order.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController *>{first, signInScreen.data()}));
}

// A stored number is set first to show that a refused registration leaves myTel unchanged.
TEST_F(RegistrationTest, RefusalShowsTheServerTextAndKeepsTheInput)
{
    Preferences::instance().setString(QStringLiteral("myTel"), QStringLiteral("13900001111"));
    ZorvZC *screen = open();
    screen->numberField()->setText(kNumber); // the sample reader exists already
    screen->passwordField()->setText(QStringLiteral("abcdef"));
    screen->registerButton()->click();
    settle();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->title(), "注册失败");
    EXPECT_EQ(lastAlert()->message(), "该用户名已被注册");
    EXPECT_EQ(Preferences::instance().string("myTel"), "13900001111");
    // After the full return delay nothing has moved: a refusal starts no return and keeps the
    // typed number.
    clock.advance(ZorvZC::BackAfterMs + NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->numberField()->text(), kNumber);
}

// The registration screen is popped and deleted before its return timer runs out; the test checks
// that the sign-in screen is still on top once the timer's time has passed.
TEST_F(RegistrationTest, LeavingBeforeTheReturnIsHarmless)
{
    ZorvZC *screen = open();
    answer(kRegister, QJsonObject{{"statecode", 1}});
    screen->numberField()->setText(QStringLiteral("abcd"));
    screen->passwordField()->setText(QStringLiteral("abcdef"));
    screen->registerButton()->click();
    settle();
    closeAlerts();
    nav->popViewControllerAnimated(false);
    flushDeletes();
    clock.advance(ZorvZC::BackAfterMs + NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController(), signInScreen.data());
}

// The privacy page opens in a newly presented navigation controller rather than on the
// registration stack.
TEST_F(RegistrationTest, PrivacyStatementOpensInItsOwnStack)
{
    ZorvZC *screen = open();
    screen->privacyButton()->click();
    auto *presented = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(presented);
    auto *page = qobject_cast<WebDetailViewController *>(presented->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleName, "澜汀隐私声明");
    EXPECT_EQ(page->pushtype, "1");
    EXPECT_TRUE(page->urllink.endsWith("/zorv/ys.html"));
}

} // namespace
