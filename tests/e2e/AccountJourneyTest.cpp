// A reader signs in through the screens against the stand-in server, finds the name in the
// personal centre and signs out again; the centre's version row follows the server's start-up
// switch. Screenshots go to build/test-output for a look.
#include "account/AccountTest.h"
#include "account/RightViewController.h"
#include "account/ZorvDL.h"
#include "platform/widgets/Button.h"

#include <QLineEdit>

namespace {

class AccountJourneyTest : public AccountTest
{
};

TEST_F(AccountJourneyTest, SignInSeeTheNameSignOut)
{
    launchToMainScreen();
    // The left menu's header pushes the personal centre on the root stack.
    auto *centre = new RightViewController;
    rootNav()->pushViewController(centre, true);
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(centre->nameButton()->title(), RightViewController::SignInInvitation);
    // The menu rows stand between the header and the sign-out footer.
    EXPECT_EQ(centre->table()->numberOfSections(), 3);
    EXPECT_TRUE(centre->table()->cellForRow({1, 0}));
    shoot(QStringLiteral("account-1-signed-out.png"));

    centre->nameButton()->click();
    clock.advance(ViewController::PresentMs);
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
    ASSERT_TRUE(signIn);
    QTest::keyClicks(signIn->nameField(), kNumber);
    QTest::keyClicks(signIn->passwordField(), kPassword);
    // Masked on screen.
    EXPECT_EQ(signIn->passwordField()->text(), kPassword);
    EXPECT_NE(signIn->passwordField()->displayText(), kPassword);
    shoot(QStringLiteral("account-2-sign-in.png"));

    signIn->loginButton()->click();
    settle();
    ASSERT_EQ(server->requestsTo(QString::fromLatin1(kLogin)).size(), 1u);
    shoot(QStringLiteral("account-3-signed-in.png"));
    clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
    flushDeletes();
    ASSERT_FALSE(topPresented());
    EXPECT_TRUE(AppDelegate::ChekInfo());
    EXPECT_EQ(centre->nameButton()->title(), QStringLiteral("138****5678"));
    EXPECT_TRUE(centre->signOutButton()->isVisibleTo(centre->view()));
    shoot(QStringLiteral("account-4-personal-centre.png"));

    centre->signOutButton()->click();
    ASSERT_EQ(alerts().size(), 1);
    shoot(QStringLiteral("account-5-sign-out-asked.png"));
    lastAlert()->dismissWithClickedButtonIndex(1);
    flushDeletes();
    EXPECT_FALSE(AppDelegate::ChekInfo());
    EXPECT_EQ(centre->nameButton()->title(), RightViewController::SignInInvitation);
    EXPECT_FALSE(centre->signOutButton()->isVisibleTo(centre->view()));
    shoot(QStringLiteral("account-6-signed-out-again.png"));
}

TEST_F(AccountJourneyTest, VersionRowFilledAsTheStandInSwitchesItOn)
{
    // The demo points the store lookup at the stand-in server too.
    AppConfig::instance().setValue(QStringLiteral("STORE_LOOKUP_URL"), server->baseUrl() + QStringLiteral("/lookup"));
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no search hint
    launchToMainScreen();
    settle();
    ASSERT_EQ(server->requestsFor(QStringLiteral("get_index_lbo")).size(), 1u);

    auto *centre = new RightViewController;
    rootNav()->pushViewController(centre, false);
    settle();
    EXPECT_EQ(centre->versionRowText(), RightViewController::Latest);
    shoot(QStringLiteral("account-7-version-row.png"));
}

} // namespace
