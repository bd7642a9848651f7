/*
 * Tests the personal centre screen (RightViewController) and AvatarChange on the account test
 * fixture. Pure helpers such as name masking, version text and avatar scaling are called directly.
 * Screen tests push the controller on the root navigation stack, act on its buttons, alerts,
 * action sheets and cropper, then check the fake server's recorded requests, the stored sign-in
 * state and the header's widgets. PersonalCentreTest installs a FakeMediaPicker for each test, so
 * camera and library choices reach the fake. Timed steps are driven by advancing the test clock by
 * each duration and flushing deferred deletes before checking the screen. PersonalCentreBadgeTest
 * repeats the badge geometry checks at three screen widths.
 */
#include "AccountTest.h"

#include "account/AvatarChange.h"
#include "account/RightViewController.h"
#include "account/ZorvDL.h"
#include "account/ZorvGRZXMimaxiugai.h"
#include "account/ZorvSZAboutUs.h"
#include "DBHelper/DBUtils.h"
#include "net/models/NewsColumn.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/PictureCropPanel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "support/LargePictures.h"
#include "support/PngFormats.h"
#include "support/ToastTexts.h"
#include "ui/CameraHelper.h"

#include <QDate>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace {

class PersonalCentreTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Installed after the base setup so every controller the test builds finds the fake;
        // TearDown clears it before the base teardown, so no later test reaches a picker owned by
        // a fixture that is gone.
        MediaPicker::setCurrent(&picker);
    }
    void TearDown() override
    {
        MediaPicker::setCurrent(nullptr);
        AccountTest::TearDown();
    }
    // Pushed on the root stack, as the left menu's header does.
    RightViewController *open()
    {
        launchToMainScreen();
        auto *centre = new RightViewController;
        rootNav()->pushViewController(centre, false);
        // Runs the deleteLater work left by the launch and the push before the test starts
        // checking the returned controller.
        flushDeletes();
        return centre;
    }
    // Counts every header widget tagged CameraBadgeTag, hidden or not; tests use it to show that
    // signing in adds exactly one, signing out leaves none, and repeated appearances do not stack
    // more.
    int badges(RightViewController *centre) const
    {
        int n = 0;
        for (QWidget *w : centre->headerView()->findChildren<QWidget *>())
            if (ViewTag::of(w) == RightViewController::CameraBadgeTag)
                ++n;
        return n;
    }
    // The camera pictures the reader sees on the avatar: shown buttons lying on it, other than
    // the avatar's own transparent button.
    static QList<Button *> shownBadges(RightViewController *centre)
    {
        QList<Button *> shown;
        const QRect avatar = centre->avatarView()->geometry();
        for (Button *b : centre->headerView()->findChildren<Button *>())
            if (b != centre->avatarButton() && b->isVisibleTo(centre->headerView()) && b->geometry().intersects(avatar))
                shown << b;
        return shown;
    }
    void reappear(RightViewController *centre)
    {
        // A full disappear and appear cycle without animation, so whatever the controller runs on
        // appearance runs once per call.
        centre->beginAppearanceTransition(false, false);
        centre->endAppearanceTransition();
        centre->beginAppearanceTransition(true, false);
        centre->endAppearanceTransition();
    }

    FakeMediaPicker picker;
};

TEST(PersonalCentreName, MobileNumbersAreMasked)
{
    // Only the 11-digit cases starting 138, 150 and 180 are masked, keeping the first three and
    // last four digits (13812345678 becomes 138****5678); the prefixes 147 and 154, ten or twelve
    // digits, letters and an empty string come back unchanged.
    const struct { const char *name, *shown; } cases[] = {
        {"13812345678", "138****5678"}, {"15012345678", "150****5678"}, {"18012345678", "180****5678"},
        {"14712345678", "14712345678"}, {"15412345678", "15412345678"}, {"1381234567", "1381234567"},
        {"138123456789", "138123456789"}, {"zhangsan", "zhangsan"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RightViewController::shownName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

TEST(PersonalCentreVersion, RowTextFromTheLookupReply)
{
    // Only the first entry of results is compared with the running 3.9.0: equal gives Latest, any
    // other value gives Newer, even the lower 3.8, and an empty or missing results array or no
    // reply at all gives no text.
    const struct { const char *name; std::optional<QJsonObject> reply; std::optional<QString> text; } cases[] = {
        {"same", QJsonObject{{"results", QJsonArray{QJsonObject{{"version", "3.9.0"}}}}}, RightViewController::Latest},
        {"older", QJsonObject{{"results", QJsonArray{QJsonObject{{"version", "3.8"}}}}}, RightViewController::Newer},
        {"first counts", QJsonObject{{"results", QJsonArray{QJsonObject{{"version", "4.0"}}, QJsonObject{{"version", "3.9.0"}}}}},
         RightViewController::Newer},
        {"empty", QJsonObject{{"results", QJsonArray{}}}, std::nullopt},
        {"missing", QJsonObject{}, std::nullopt},
        {"no reply", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RightViewController::versionText(c.reply, QStringLiteral("3.9.0")), c.text) << c.name;
}

TEST_F(PersonalCentreTest, VersionRowOnlyWhenTheSwitchIsTheNumberOne)
{
    // Points the store lookup at the local test server, so the row's request shows up in
    // requestsTo("/lookup").
    AppConfig::instance().setValue(QStringLiteral("STORE_LOOKUP_URL"), QStringLiteral("http://127.0.0.1/lookup"));
    // Only the integer 1 turns the row on; the string "1", 0 and an absent value all leave it out
    // and must send no lookup at all.
    const struct { const char *name; QVariant checkState; const char *storeVersion; QString row; } cases[] = {
        {"latest", 1, "3.9.0", RightViewController::Latest},
        {"newer", 1, "4.0.1", RightViewController::Newer},
        {"text 1", QStringLiteral("1"), "3.9.0", QString()},
        {"zero", 0, "3.9.0", QString()},
        {"absent", QVariant(), "3.9.0", QString()},
    };
    launchToMainScreen();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server's storeVersion becomes the lookup reply, so 3.9.0 matches the running version
        // and 4.0.1 does not.
        server->content().setState(QStringLiteral("storeVersion"), QString::fromLatin1(c.storeVersion));
        Preferences::instance().setValue(QStringLiteral("checkState"), c.checkState);
        // Cleared per case so the counts below cover only this controller's lookup.
        server->clearRequests();
        auto *centre = new RightViewController;
        rootNav()->pushViewController(centre, false);
        settle();
        EXPECT_EQ(centre->versionRowText(), c.row);
        if (!c.row.isEmpty()) {
            // The row's label holds its whole text.
            auto *label = centre->table()->cellForRow({2, 0})->findChild<Label *>();
            ASSERT_TRUE(label);
            EXPECT_EQ(label->shownText(), c.row);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(c.row), label->contentsRect().width());
        }
        // One lookup when the row is shown, none otherwise, and its id query item must be the
        // configured STORE_APP_ID.
        EXPECT_EQ(server->requestsTo(QStringLiteral("/lookup")).size(), c.row.isEmpty() ? 0u : 1u);
        if (!c.row.isEmpty())
            EXPECT_EQ(server->requestsTo(QStringLiteral("/lookup"))[0].queryItems.value("id"), AppConfig::instance().value(QStringLiteral("STORE_APP_ID")));
        // Tapping the row does nothing; building it again asks nothing more.
        centre->table()->reloadData();
        settle();
        EXPECT_EQ(server->requestsTo(QStringLiteral("/lookup")).size(), c.row.isEmpty() ? 0u : 1u);
        // Popped and flushed so each case builds a new controller that reads the new checkState.
        rootNav()->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(PersonalCentreTest, SignedOutEveryHeaderTargetOpensTheSignIn)
{
    RightViewController *centre = open();
    EXPECT_EQ(centre->nameButton()->title(), RightViewController::SignInInvitation);
    EXPECT_FALSE(centre->signOutButton()->isVisibleTo(centre->view()));
    EXPECT_EQ(badges(centre), 0);
    // Each of the four targets must present ZorvDL in its own navigation controller with pushType
    // "1"; the presentation is dismissed and its time run out before the next target, so
    // topPresented() finds only the new one.
    for (Button *target : {centre->avatarButton(), centre->cameraButton(), centre->nameButton(), centre->passwordButton()}) {
        target->click();
        auto *nav = qobject_cast<NavigationController *>(topPresented());
        ASSERT_TRUE(nav);
        auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
        ASSERT_TRUE(signIn);
        EXPECT_EQ(signIn->pushType, "1");
        rootNav()->dismissViewController(false);
        clock.advance(ViewController::PresentMs);
        flushDeletes();
    }
}

TEST_F(PersonalCentreTest, HeaderFollowsTheSignInWhenShownAgain)
{
    RightViewController *centre = open();
    // Signs in through ZorvDL against the server; after the reply settles, the hud's time plus the
    // dismissal time must pass before the page is gone.
    centre->LoginAction();
    auto *signIn = qobject_cast<ZorvDL *>(qobject_cast<NavigationController *>(topPresented())->topViewController());
    ASSERT_TRUE(signIn);
    signIn->nameField()->setText(kNumber);
    signIn->passwordField()->setText(kPassword);
    signIn->loginButton()->click();
    settle();
    clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
    flushDeletes();
    EXPECT_FALSE(topPresented());
    // The name shows the masked form of kNumber, the sign-out button is visible and the header
    // holds one badge.
    EXPECT_EQ(centre->nameButton()->title(), "138****5678");
    EXPECT_TRUE(centre->signOutButton()->isVisibleTo(centre->view()));
    EXPECT_EQ(badges(centre), 1);
    // Two more appearance cycles must not add a second badge.
    reappear(centre);
    reappear(centre);
    EXPECT_EQ(badges(centre), 1);

    // Signed in, the password target opens ZorvGRZXMimaxiugai instead of the sign-in page.
    centre->modifyPasswordAction();
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(qobject_cast<ZorvGRZXMimaxiugai *>(nav->topViewController()));
}

TEST_F(PersonalCentreTest, AvatarCarriesOneCameraBadgeBeforeDuringAndAfterASignIn)
{
    RightViewController *centre = open();
    // Signed out, the only visible button on the avatar is cameraButton itself.
    ASSERT_EQ(shownBadges(centre), QList<Button *>{centre->cameraButton()});

    centre->LoginAction();
    auto *signIn = qobject_cast<ZorvDL *>(qobject_cast<NavigationController *>(topPresented())->topViewController());
    ASSERT_TRUE(signIn);
    signIn->nameField()->setText(kNumber);
    signIn->passwordField()->setText(kPassword);
    signIn->loginButton()->click();
    settle();
    clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
    flushDeletes();
    ASSERT_TRUE(AppDelegate::ChekInfo());
    // Screenshot written to the test output folder; only the save's success is asserted.
    EXPECT_TRUE(centre->view()->grab().save(testOutputPath(QStringLiteral("personal-centre-signed-in.png"))));
    // Signed in, exactly one visible button lies on the avatar and it carries CameraBadgeTag; the
    // test checks the tag, not that it is cameraButton.
    const QList<Button *> signedIn = shownBadges(centre);
    ASSERT_EQ(signedIn.size(), 1);
    EXPECT_EQ(ViewTag::of(signedIn.first()), RightViewController::CameraBadgeTag);
    // The one badge changes the avatar.
    signedIn.first()->click();
    ActionSheet *sheet = centre->view()->window()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    // Cancelling the sheet and letting its slide finish must leave one badge, even after a
    // reappearance.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex());
    clock.advance(ActionSheet::SlideMs);
    flushDeletes();
    reappear(centre);
    EXPECT_EQ(shownBadges(centre).size(), 1);

    // Confirming sign-out with button 1 makes cameraButton the only badge again.
    centre->signOutButton()->click();
    lastAlert()->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(shownBadges(centre), QList<Button *>{centre->cameraButton()});
}

// Signed out and signed in, the camera badge sits on the avatar's rim, low on the right, at
// every phone width.
class PersonalCentreBadgeTest : public PersonalCentreTest, public testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override
    {
        PersonalCentreTest::SetUp();
        // The news home's first-run hint would lie over the screenshots.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        PersonalCentreTest::TearDown();
        // Restored after the base teardown so later tests start at the default screen size.
        Screen::setSize(Screen::Default);
    }
};

TEST_P(PersonalCentreBadgeTest, BadgeCentreLiesOnTheAvatarsCircle)
{
    const QSize size = GetParam();
    // Set before open() so the controller lays out at this width, which the view width assertion
    // confirms.
    Screen::setSize(size);
    RightViewController *centre = open();
    ASSERT_EQ(centre->view()->width(), size.width());
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) {
            signInAs();
            // The reappearance lets the controller pick up the new sign-in before the badge is
            // measured.
            reappear(centre);
        }
        const QList<Button *> shown = shownBadges(centre);
        ASSERT_EQ(shown.size(), 1);
        const QRectF avatar = centre->avatarView()->geometry();
        const QRectF badge = shown.first()->geometry();
        // The badge centre's distance from the avatar centre must equal the radius within 4
        // points: for a 100-point avatar, an offset of (35, 35) gives about 49.5 and passes, while
        // (20, 20) gives 28.3 and fails. Both offsets positive put it low on the right.
        const QPointF off = badge.center() - avatar.center();
        const double radius = avatar.width() / 2;
        EXPECT_NEAR(std::hypot(off.x(), off.y()), radius, 4.0)
            << "badge centre " << badge.center().x() << "," << badge.center().y() << " avatar centre "
            << avatar.center().x() << "," << avatar.center().y();
        EXPECT_GT(off.x(), 0); // low on the right
        EXPECT_GT(off.y(), 0);
        // The name sits centred under the avatar.
        EXPECT_NEAR(QRectF(centre->nameButton()->geometry()).center().x(), avatar.center().x(), 1.0);
        // Lets pending layout and paint events run so the window grab shows the current state.
        QCoreApplication::processEvents();
        EXPECT_TRUE(centre->view()->window()->grab().save(testOutputPath(
            QStringLiteral("personal-centre-%1-%2.png").arg(signedIn ? "signed-in" : "signed-out").arg(size.width()))));
    }
}

// Names each instance by its width in points instead of the parameter index.
INSTANTIATE_TEST_SUITE_P(PhoneWidths, PersonalCentreBadgeTest, testing::Values(Screen::Small, Screen::Medium, Screen::Large),
                         [](const testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

TEST_F(PersonalCentreTest, ConfirmedSignOutClearsTheUsersKeysAndSubscribesEveryColumn)
{
    // Three stored columns, all unsubscribed, so the resubscription on sign-out shows in the
    // database.
    for (const char *id : {"1", "2", "3"}) {
        NewsColumn column;
        column.classid = QString::fromLatin1(id);
        column.title = QStringLiteral("栏目") + QString::fromLatin1(id);
        column.subscribe = QStringLiteral("0");
        column.orders = 0;
        DBUtils::sharedManager()->addNewsColumnItem(column);
    }
    signInAs();
    Preferences::instance().setString(QStringLiteral("myTel"), kNumber);
    QVariantMap posted;
    // receiver is the context object passed with the observer; the lambda keeps the userInfo of
    // the last ColumnChangeNotification, so an empty map means none was posted.
    QObject receiver;
    NotificationCenter::instance().addObserver(RightViewController::ColumnChangeNotification, &receiver,
                                               [&](const Notification &n) { posted = n.userInfo; });

    RightViewController *centre = open();
    // "取消" keeps everything, the registered number too.
    centre->signOutButton()->click();
    // Exactly one confirmation alert; button 0 must leave the sign-in, myTel and the columns
    // untouched and post nothing.
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->title(), "温馨提示");
    EXPECT_EQ(lastAlert()->message(), "是否注销");
    lastAlert()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(AppDelegate::ChekInfo());
    EXPECT_EQ(Preferences::instance().string("myTel"), kNumber);
    EXPECT_TRUE(posted.isEmpty());

    centre->signOutButton()->click();
    // Button 1 confirms: the sign-in and its record file go, every column is subscribed again and
    // the notification's object is logoutColumnChange.
    lastAlert()->dismissWithClickedButtonIndex(1);
    EXPECT_FALSE(AppDelegate::ChekInfo());
    EXPECT_FALSE(QFile::exists(SignInState::recordPath()));
    // Written through: a fresh read of the preference file finds none of the user's keys.
    Preferences::instance().reload();
    for (const char *key : {"UID", "UserName", "Nick", "token", "photo", "myTel"})
        EXPECT_FALSE(Preferences::instance().contains(QString::fromLatin1(key))) << key;
    // The rewritten preference file stays readable and writable by its owner only.
    EXPECT_EQ(modeOf(DataFolders::root() + QStringLiteral("/Preferences.json")), 0600);
    for (const NewsColumn &column : DBUtils::getNewsColumnLists())
        EXPECT_EQ(column.subscribe.value_or(QString()), "1") << column.classid.value_or(QString()).toStdString();
    EXPECT_GE(DBUtils::getNewsColumnLists().size(), 3); // the home may have added the server's columns
    EXPECT_EQ(posted.value("object").toString(), "logoutColumnChange");

    // The same controller returns to the signed-out header at once, with no reappearance.
    EXPECT_EQ(centre->nameButton()->title(), RightViewController::SignInInvitation);
    EXPECT_FALSE(centre->signOutButton()->isVisibleTo(centre->view()));
    EXPECT_EQ(badges(centre), 0);
    EXPECT_EQ(rootNav()->topViewController(), centre); // the screen stays
}

TEST_F(PersonalCentreTest, AboutRowPresentsTheAboutPage)
{
    RightViewController *centre = open();
    // Selecting row 0 of section 1 through the table delegate must present ZorvSZAboutUs in a
    // navigation controller.
    static_cast<TableViewDelegate *>(centre)->didSelectRow(centre->table(), {1, 0});
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    auto *about = qobject_cast<ZorvSZAboutUs *>(nav->topViewController());
    ASSERT_TRUE(about);
    // Calling view() makes the page build and load its web view; exactly one load, of the server's
    // /zorv/about.html, must follow.
    about->view();
    auto *web = qobject_cast<FakeWebView *>(about->webView());
    ASSERT_TRUE(web);
    ASSERT_EQ(web->loadedUrls().size(), 1);
    EXPECT_EQ(web->loadedUrls().first().toString(), server->baseUrl() + "/zorv/about.html");
}

// --- avatar

TEST(AvatarPicture, ScaleByTheHalfViewRule)
{
    // With a 375 x 667 view the scale is 0.5 while the width is at most 187 (half of 375, rounded
    // down) and the height at most 333; one more on either side, as 188 x 300 or 100 x 334, drops
    // it to 0.25, as does 1000 x 1000.
    const QSize view(375, 667);
    const struct { QSize picture; double scale; } cases[] = {
        {{187, 300}, 0.5}, {{188, 300}, 0.25}, {{100, 333}, 0.5}, {{100, 334}, 0.25}, {{1000, 1000}, 0.25},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AvatarChange::scaleFor(c.picture, view), c.scale) << c.picture.width() << "x" << c.picture.height();
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // scaled() must round each side of picture times scale: 187 x 300 at 0.5 gives 94 x 150.
        EXPECT_EQ(AvatarChange::scaled(picture, view).size(),
                  QSize(qRound(c.picture.width() * c.scale), qRound(c.picture.height() * c.scale)));
    }
}

TEST(AvatarPicture, OneFileADayReplacedTheSameDay)
{
    FreshDataFolder data;
    const QDate day(2026, 3, 7);
    // Day, month and year, zero-padded, name the file, so one day has one file; a second store
    // that day returns the same path and overwrites it with the 20 x 20 picture.
    EXPECT_EQ(AvatarChange::fileName(day), "07-03-2026.png");
    QImage first(10, 10, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(20, 20, QImage::Format_RGB32);
    second.fill(Qt::blue);
    const QString path = AvatarChange::store(first, day);
    EXPECT_EQ(path, DataFolders::documentsFile("07-03-2026.png"));
    EXPECT_EQ(AvatarChange::store(second, day), path);
    const QImage stored(path, "PNG");
    EXPECT_EQ(stored.size(), QSize(20, 20));
}

TEST_F(PersonalCentreTest, PickedPictureIsUploadedAndBecomesThePhoto)
{
    signInThroughServer(kNumber, kPassword);
    RightViewController *centre = open();
    centre->cameraAction();
    ActionSheet *sheet = centre->view()->window()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitle(sheet->destructiveButtonIndex()), "拍照");
    // The destructive button opens the camera; the fake counts one showing.
    sheet->dismissWithClickedButtonIndex(sheet->destructiveButtonIndex());
    ASSERT_EQ(picker.cameraShown, 1);
    QImage taken(400, 300, QImage::Format_RGB32);
    taken.fill(Qt::darkGreen);
    // Hands the fake camera's picture to the controller, which opens the cropper instead of
    // uploading at once.
    picker.pendingPicture(taken);
    // The editing step shows the picture; taken as it stands, the centred square goes up.
    ASSERT_TRUE(centre->cropper());
    centre->cropper()->chooseButton()->click();
    settle();

    const auto sent = server->requestsTo(QString::fromLatin1(kAvatar));
    ASSERT_EQ(sent.size(), 1u);
    const RecordedRequest &upload = sent[0];
    // The upload is multipart form data with action web_update_avatar; its auth field is the
    // base64-decoded sign-in token, and the file part is named by today's AvatarChange::fileName.
    EXPECT_EQ(upload.queryItems.value("action"), "web_update_avatar");
    EXPECT_TRUE(upload.headers.value("content-type").startsWith("multipart/form-data"));
    EXPECT_EQ(upload.form.value("user_agent"), "qiyu-forum/1.0");
    EXPECT_EQ(upload.form.value("auth"), QString::fromUtf8(QByteArray::fromBase64(SignInState::token().toLatin1())));
    EXPECT_EQ(upload.fileNames.value("photodata"), AvatarChange::fileName(QDate::currentDate()));
    // A square of 300 (the edited picture) wider than half the view: a quarter.
    const QImage sentPicture = QImage::fromData(upload.files.value("photodata"), "PNG");
    EXPECT_EQ(sentPicture.size(), QSize(75, 75));

    // After the reply the photo becomes a server URL under /avatar/10001/, also written to the
    // sign-in record, and no alert is shown.
    const QString photo = SignInState::photo();
    EXPECT_TRUE(photo.startsWith(server->baseUrl() + "/avatar/10001/")) << photo.toStdString();
    EXPECT_EQ(PropertyList::read(SignInState::recordPath())->value("photo").toString(), photo);
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(PersonalCentreTest, RefusedUploadKeepsTheServerAddressAndThePreview)
{
    signInAs(kNumber, QString()); // no token: auth goes empty
    const QString before = SignInState::photo();
    RightViewController *centre = open();
    QImage small(50, 50, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    // Hands a 50 x 50 picture straight to the controller, skipping the sheet and cropper; at most
    // half the view, it scales by 0.5 to 25 x 25.
    centre->imagePickerController(small);
    settle();
    const auto sent = server->requestsTo(QString::fromLatin1(kAvatar));
    ASSERT_EQ(sent.size(), 1u);
    // The auth field is sent empty, not left out.
    EXPECT_TRUE(sent[0].form.contains("auth"));
    EXPECT_EQ(sent[0].form.value("auth"), "");
    // The refusal shows one alert and keeps the stored photo, while the preview and, after
    // reappearing, the avatar keep the 25 x 25 picture.
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->title(), "提示");
    EXPECT_EQ(lastAlert()->message(), "请先登录");
    EXPECT_EQ(SignInState::photo(), before);
    EXPECT_EQ(centre->avatarPreview().size(), QSize(25, 25));
    closeAlerts();
    reappear(centre);
    EXPECT_EQ(centre->avatarView()->image().size(), QSize(25, 25));
}

// The picker's editing step: the reader moves and zooms the picture, and the square under the
// frame is what is stored and uploaded; cancelling it sends nothing.
TEST_F(PersonalCentreTest, EditedSquareIsWhatIsUploaded)
{
    signInThroughServer(kNumber, kPassword);
    RightViewController *centre = open();
    // Four quarters of four colours, 600 x 400: the frame starts on the middle 400 x 400.
    QImage taken(600, 400, QImage::Format_RGB32);
    taken.fill(Qt::white);
    {
        QPainter g(&taken);
        g.fillRect(0, 0, 300, 200, Qt::red);
        g.fillRect(300, 0, 300, 200, Qt::green);
        g.fillRect(0, 200, 300, 200, Qt::blue);
        g.fillRect(300, 200, 300, 200, Qt::yellow);
    }

    // Shown so the cropper and the finger's events use real window geometry.
    AppWindow *window = delegate->getWindow();
    window->show();
    centre->takePhoto();
    ASSERT_EQ(picker.cameraShown, 1);
    picker.pendingPicture(taken);
    clock.advance(PictureCropPanel::SlideMs);
    PictureCropPanel *cropper = centre->cropper();
    ASSERT_TRUE(cropper);
    ASSERT_EQ(cropper->geometry(), window->rect());
    // Upload waits for the reader's choice in the cropper.
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kAvatar)).empty()); // nothing before the choice
    const QRectF frame = cropper->frameRect();
    // The frame starts over the middle 400 pixels of the picture, so its width over 400 converts
    // picture pixels into screen points.
    const double pointsPerPixel = frame.width() / 400.0;
    // Zoom in twice about the frame's top-left corner, then drag the picture 80 points left and
    // 40 up: the frame ends across the point where the four quarters meet.
    for (int i = 0; i < 2; ++i) {
        // Each 120-unit wheel step zooms by 1.25, about the frame's top-left corner, so that
        // corner stays on picture pixel (100, 0).
        QWheelEvent e(frame.topLeft(), cropper->mapToGlobal(frame.topLeft()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cropper, &e);
    }
    Finger(window).drag(frame.center().toPoint(), QPoint(-80, -40), cropper);
    // Worked: with a 300-point frame, pointsPerPixel is 0.75 and scale 1.171875; side is 300 /
    // 1.171875 = 256 and the drag adds 80 / scale = 68 and 40 / scale = 34, so the crop is (168,
    // 34, 256, 256), spanning x 300 and y 200 where the quarters meet.
    const double scale = pointsPerPixel * 1.25 * 1.25;
    const int side = qRound(frame.width() / scale);
    const QRect expected(qRound(100 + 80 / scale), qRound(40 / scale), side, side);
    EXPECT_EQ(cropper->cropRect(), expected);
    window->grab().save(testOutputPath(QStringLiteral("avatar-editing-step.png")));
    // Choosing sends the one upload, which must equal the expected square scaled by the half-view
    // rule, so the crop and not the whole picture goes up.
    Finger(window).tap(cropper->chooseButton()->geometry().center(), cropper);
    settle();

    const auto sent = server->requestsTo(QString::fromLatin1(kAvatar));
    ASSERT_EQ(sent.size(), 1u);
    const QImage uploaded = QImage::fromData(sent[0].files.value("photodata"), "PNG");
    const QImage square = taken.copy(expected);
    EXPECT_EQ(uploaded.convertToFormat(QImage::Format_RGB32),
              AvatarChange::scaled(square, centre->view()->size()).convertToFormat(QImage::Format_RGB32));
    // Red at the top left, green to the right, blue below.
    EXPECT_EQ(QColor(uploaded.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(uploaded.pixel(uploaded.width() - 2, 1)), QColor(Qt::green));
    EXPECT_EQ(QColor(uploaded.pixel(1, uploaded.height() - 2)), QColor(Qt::blue));
    // After its slide-out time and the flush the cropper is gone.
    clock.advance(PictureCropPanel::SlideMs);
    flushDeletes();
    EXPECT_FALSE(centre->cropper());

    // Cancelled: no upload, no new avatar.
    const QImage before = centre->avatarPreview();
    // A second pick cancelled in the cropper leaves one upload in total and the preview as it was.
    centre->takePhoto();
    picker.pendingPicture(taken);
    ASSERT_TRUE(centre->cropper());
    centre->cropper()->cancelButton()->click();
    settle();
    EXPECT_EQ(server->requestsTo(QString::fromLatin1(kAvatar)).size(), 1u);
    EXPECT_EQ(centre->avatarPreview(), before);
}

// A library photo reaches the editing step decoded off the main thread, no larger than the step
// shows sharp at its largest zoom, whatever its kind; one that cannot be decoded says so.
TEST_F(PersonalCentreTest, LibraryPhotoIsDecodedOffTheMainThreadForTheEditingStep)
{
    signInAs();
    RightViewController *centre = open();
    QTemporaryDir library;
    // The largest picture the cropper shows sharp, the window width times MaxZoom; 4:3 photos
    // larger than this arrive side high and side * 4 / 3 wide.
    const int side = PictureCropPanel::sharpPictureSide(centre->view());
    ASSERT_EQ(side, int(delegate->getWindow()->width() * PictureCropPanel::MaxZoom));
    // A one-bit palette PNG of 4 x 3 sides; its reduced decode must look like the whole file
    // decoded and then scaled.
    const QByteArray onePixelBit = PngFormats::encode(PngFormats::all().first(), QSize(4 * side, 3 * side));
    const QSize bounded(side * 4 / 3, side);
    // The last case declares 20000 x 20000 in its header, past the picture limit, so no cropper
    // opens and a toast gives UnreadablePictureText.
    const struct {
        const char *name;
        QByteArray bytes;
        QSize edited; // empty: no editing step
        QByteArray sameAs; // what the edited picture looks like, decoded whole and scaled
    } cases[] = {
        {"a photo larger than the step shows", LargePictures::encoded(LargePictures::squares(QSize(2 * side, 3 * side / 2)), "JPEG"),
         bounded, {}},
        {"a one-bit palette picture", onePixelBit, bounded, onePixelBit},
        {"a small photo", LargePictures::encoded(LargePictures::squares(QSize(600, 400))), QSize(600, 400), {}},
        {"a photo past the picture limit", LargePictures::jpegDeclaring(QSize(20000, 20000)), QSize(), {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = library.filePath(QStringLiteral("photo%1").arg(++n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        // Each case writes its bytes to its own file and picks it from the library; the cropper
        // appears only after settle(), once the decode off the main thread is done.
        centre->LocalPhoto();
        ASSERT_TRUE(picker.pendingPhotos);
        picker.pendingPhotos({PhotoAsset{path}});
        EXPECT_FALSE(centre->cropper()); // not decoded on the way
        settle();
        PictureCropPanel *cropper = centre->cropper();
        if (c.edited.isEmpty()) {
            EXPECT_FALSE(cropper);
            EXPECT_EQ(toastTexts(centre->view()).value(0), RightViewController::UnreadablePictureText);
            continue;
        }
        ASSERT_TRUE(cropper);
        EXPECT_EQ(cropper->picture().size(), c.edited);
        if (!c.sameAs.isEmpty()) {
            const PngFormats::Difference d =
                PngFormats::difference(cropper->picture(), PngFormats::wholeThenScaled(c.sameAs, c.edited));
            EXPECT_TRUE(PngFormats::sameSquares(d)) << "mean " << d.mean << ", largest " << d.largest;
        }
        // Cancelled and flushed so the next case starts with no cropper; no case uploads.
        cropper->cancelButton()->click();
        settle();
        clock.advance(PictureCropPanel::SlideMs);
        flushDeletes();
    }
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kAvatar)).empty());
}

TEST_F(PersonalCentreTest, LibraryChoiceAndCancelledPickers)
{
    signInAs();
    RightViewController *centre = open();
    centre->cameraAction();
    ActionSheet *sheet = centre->view()->window()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    // Cancelling the sheet opens neither the camera nor the library.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex());
    EXPECT_EQ(picker.cameraShown + picker.libraryShown, 0);
    clock.advance(ActionSheet::SlideMs);
    flushDeletes();

    // No camera: the reader is told so instead of a tap that does nothing.
    picker.cameraAvailable = false;
    centre->takePhoto();
    EXPECT_EQ(picker.cameraShown, 0);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(), CameraHelper::NoCameraText);
    closeAlerts();
    // The library opens for a single photo; picking none ends quietly with no upload.
    centre->LocalPhoto();
    ASSERT_EQ(picker.libraryShown, 1);
    EXPECT_EQ(picker.lastMaxCount, 1);
    picker.pendingPhotos({});
    settle();
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kAvatar)).empty());
}

} // namespace
