/*
 * Tests the sign-in screen ZorvDL against the test server: which login replies count as success
 * and what they write, the form that is sent, keyboard submission, empty-field checks, the
 * per-origin flags in UserMgrInfo, how pushType decides between dismissing and popping, the close
 * after the success overlay, the pre-filled number and the forgotten-password alert. Most tests go
 * through present(), which builds the main screen at most once and presents the screen in a new
 * navigation controller. type() and signIn() then fill in and submit the form, with settle()
 * letting the reply arrive. Tests that loop over cases clear the sign-in state and dismiss
 * whatever is presented before the next pass.
 */
#include "AccountTest.h"

#include "account/ZorvDL.h"
#include "account/ZorvZC.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "support/BusyPage.h"
#include "support/TestSupport.h"
#include "utils/UserMgrInfo.h"

#include "DBHelper/Stores.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class SignInScreenTest : public AccountTest
{
protected:
    // A sign-in screen presented in its own navigation controller, as the personal centre does.
    ZorvDL *present(const QString &pushType = QStringLiteral("1"), const QString &comeFrom = QString())
    {
        // The main screen is built only once, so looped tests can call present() again without
        // relaunching.
        if (!delegate->isMainScreenBuilt())
            launchToMainScreen();
        auto *screen = new ZorvDL;
        screen->pushType = pushType;
        screen->comeFrom = comeFrom;
        slider()->presentViewController(new NavigationController(screen), false);
        return screen;
    }
    void type(ZorvDL *screen, const QString &name, const QString &password)
    {
        screen->nameField()->setText(name);
        screen->passwordField()->setText(password);
    }
    void signIn(ZorvDL *screen)
    {
        screen->loginButton()->click();
        settle();
    }
    // True only when all three are absent: the record file, the token preference and the UserName
    // preference.
    bool nothingWritten() const
    {
        return !QFile::exists(SignInState::recordPath()) && !Preferences::instance().contains(QStringLiteral("token"))
            && !Preferences::instance().contains(QStringLiteral("UserName"));
    }
};

// Each case is one login reply; success must write the full state, and every other reply must
// write nothing and show the failure alert with the form intact.
TEST_F(SignInScreenTest, ReplyTableWritesTheStateOrNothing)
{
    const QJsonObject user{{"username", "海鸥"}, {"uid", "1024"}, {"auth", "dG9r"}, {"photo", "http://img.example/a.png"},
                           {"mobile", "13800005678"}, {"user_agent", "forum/2"}};
    // Adds the user fields a reply lacks without overwriting any it has, so the "null uid" case
    // keeps its null uid while gaining username, auth and the rest.
    auto with = [&](QJsonObject reply) {
        for (auto it = user.begin(); it != user.end(); ++it)
            if (!reply.contains(it.key()))
                reply.insert(it.key(), it.value());
        return reply;
    };
    // Reading the table: statecode 1 as a number or as the text "1" succeeds, but "01" fails, and
    // so does a message other than "success"; a missing auth, a null uid or a non-JSON page fails
    // with an empty alert message.
    const struct {
        const char *name;
        std::optional<QJsonObject> reply; // none: the server answers with a page
        bool signedIn;
        const char *alertMessage;
    } cases[] = {
        {"number 1", with({{"statecode", 1}, {"message", "success"}}), true, nullptr},
        {"text 1", with({{"statecode", "1"}, {"message", "success"}}), true, nullptr},
        {"text 01", with({{"statecode", "01"}, {"message", "success"}}), false, "success"},
        {"message ok", with({{"statecode", 1}, {"message", "ok"}}), false, "ok"},
        {"refused", QJsonObject{{"statecode", 0}, {"message", "用户名或密码错误"}}, false, "用户名或密码错误"},
        {"no auth", QJsonObject{{"statecode", 1}, {"message", "success"}, {"username", "海鸥"}, {"uid", "1024"}}, false, ""},
        {"null uid", with({{"statecode", 1}, {"message", "success"}, {"uid", QJsonValue::Null}}), false, ""},
        {"not JSON", std::nullopt, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A success in an earlier pass left a record and keys, which would make nothingWritten()
        // false.
        SignInState::clear();
        if (c.reply)
            answer(kLogin, *c.reply);
        else
            server->setBehaviour(QString::fromLatin1(kLogin), Behaviour::fixed(StandInReply::raw("<html>", "text/html")));
        ZorvDL *screen = present();
        type(screen, QStringLiteral("海鸥"), QStringLiteral("secret1"));
        signIn(screen);
        EXPECT_EQ(AppDelegate::ChekInfo(), c.signedIn);
        if (c.signedIn) {
            EXPECT_TRUE(alerts().isEmpty());
            ASSERT_TRUE(AccountHud::on(screen->view()));
            EXPECT_EQ(AccountHud::on(screen->view())->text(), ZorvDL::Succeeded);
            EXPECT_EQ(Preferences::instance().string("token"), "dG9r");
            EXPECT_EQ(Preferences::instance().string("telephone"), "13800005678");
            EXPECT_EQ(Preferences::instance().string("user_agent"), "forum/2");
        } else {
            EXPECT_TRUE(nothingWritten());
            ASSERT_EQ(alerts().size(), 1);
            EXPECT_EQ(lastAlert()->title(), ZorvDL::FailedTitle);
            EXPECT_EQ(lastAlert()->message(), QString::fromUtf8(c.alertMessage));
            // The reader's input stays for another try.
            EXPECT_EQ(screen->nameField()->text(), "海鸥");
            EXPECT_EQ(screen->passwordField()->text(), "secret1");
        }
        // Cleanup covers the overlay's lifetime and a dismissal, so the next pass starts with
        // nothing presented and the old screen deleted.
        closeAlerts();
        clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
        if (topPresented())
            rootNav()->dismissViewController(false);
        clock.advance(ViewController::PresentMs);
        flushDeletes();
    }
}

// An earlier user is signed in first; the new login must replace every key, not merge with the old
// ones.
TEST_F(SignInScreenTest, SignInAgainstTheServerSendsTheFormAndOverwritesAnEarlierUser)
{
    Preferences::instance().setString(QStringLiteral("registrationID"), QStringLiteral("reg-7"));
    signInAs(QStringLiteral("旧用户"));
    ZorvDL *screen = present();
    type(screen, kNumber, kPassword);
    signIn(screen);

    const auto sent = server->requestsTo(QString::fromLatin1(kLogin));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.value("username"), kNumber);
    EXPECT_EQ(sent[0].form.value("password"), kPassword);
    // The stored registrationID preference is sent under the RegistrationID form key, together
    // with type "1".
    EXPECT_EQ(sent[0].form.value("RegistrationID"), "reg-7");
    EXPECT_EQ(sent[0].form.value("type"), "1");

    const auto record = PropertyList::read(SignInState::recordPath());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("UserName").toString(), kNumber);
    EXPECT_EQ(record->value("Nick").toString(), kNumber);
    EXPECT_EQ(record->value("UID").toString(), "10001");
    EXPECT_EQ(record->value("telephone").toString(), kNumber);
    EXPECT_FALSE(record->value("token").toString().isEmpty());
    // Every sign-in key in the preferences matches the record, so neither copy keeps the old user.
    for (const QString &key : SignInState::keys())
        EXPECT_EQ(Preferences::instance().string(key), record->value(key).toString()) << key.toStdString();
    EXPECT_EQ(modeOf(SignInState::recordPath()), 0600);
    EXPECT_EQ(modeOf(DataFolders::documents()), 0700);
}

// A desktop reader's Return in the password field signs in as the button does; in the name field
// it signs in nobody, and a second Return while the first is on its way sends nothing more.
TEST_F(SignInScreenTest, ReturnInThePasswordFieldSignsIn)
{
    ZorvDL *screen = present();
    // Key clicks go to the native window, which is activated so the focused field receives them.
    QWindow *window = screen->view()->window()->windowHandle();
    window->requestActivate();
    type(screen, kNumber, kPassword);

    screen->nameField()->setFocus();
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kLogin)).empty());

    screen->passwordField()->setFocus();
    QTest::keyClick(window, Qt::Key_Return);
    // Enter follows Return before settle(), so the first request is still on its way; exactly one
    // request is expected.
    QTest::keyClick(window, Qt::Key_Enter);
    settle();
    const auto sent = server->requestsTo(QString::fromLatin1(kLogin));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.value("username"), kNumber);
    EXPECT_EQ(sent[0].form.value("password"), kPassword);
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("UserName")), kNumber);
}

// The name is checked before the password: with both empty only the missing name is shown.
TEST_F(SignInScreenTest, EmptyFieldsAreRefusedWithoutARequest)
{
    const struct { const char *name; const char *password; QString problem; } cases[] = {
        {"", "secret1", ZorvDL::NameMissing},
        {"海鸥", "", ZorvDL::PasswordMissing},
        {"", "", ZorvDL::NameMissing},
    };
    ZorvDL *screen = present();
    for (const auto &c : cases) {
        type(screen, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        signIn(screen);
        // Each refusal shows the overlay with the error picture, and the overlay is gone after
        // DefaultMs.
        AccountHud *hud = AccountHud::on(screen->view());
        ASSERT_TRUE(hud) << c.name;
        EXPECT_EQ(hud->text(), c.problem);
        EXPECT_EQ(hud->pictureName(), "cuowu.png");
        clock.advance(AccountHud::DefaultMs);
        flushDeletes();
        EXPECT_FALSE(AccountHud::on(screen->view()));
    }
    EXPECT_TRUE(server->requestsTo(QString::fromLatin1(kLogin)).empty());

    // Blanks are a name: sent as typed.
    type(screen, QStringLiteral("  "), QStringLiteral("x"));
    signIn(screen);
    ASSERT_EQ(server->requestsTo(QString::fromLatin1(kLogin)).size(), 1u);
    EXPECT_EQ(server->requestsTo(QString::fromLatin1(kLogin))[0].form.value("username"), "  ");
}

// UserMgrInfo is a shared instance, so every flag is lowered before each case and again at the
// end, keeping one case or test from leaking into the next.
TEST_F(SignInScreenTest, ComeFromRaisesItsOneFlag)
{
    UserMgrInfo *info = UserMgrInfo::instance();
    // Member pointers let one table name the flag each comeFrom must raise; null means none is
    // raised.
    const struct { const char *comeFrom; bool UserMgrInfo::*flag; } cases[] = {
        {"xiangqing", &UserMgrInfo::showComment},
        {"xiangqingshoucang", &UserMgrInfo::shoucangReload},
        {"interactionshoucang", &UserMgrInfo::interactionShoucangReload},
        {"interactionxiangqing", &UserMgrInfo::showInteractionComment},
        {"interactionoption", &UserMgrInfo::optionClick},
        {"lzckpageshoucang", &UserMgrInfo::lzckShoucangReload},
        {"lzckcollect", &UserMgrInfo::lzckcollect},
        {"subscribe", nullptr},
        {"", nullptr},
    };
    bool UserMgrInfo::*all[] = {&UserMgrInfo::showComment, &UserMgrInfo::shoucangReload,
                                &UserMgrInfo::interactionShoucangReload, &UserMgrInfo::showInteractionComment,
                                &UserMgrInfo::optionClick, &UserMgrInfo::lzckShoucangReload, &UserMgrInfo::lzckcollect};
    ZorvDL *screen = present();
    const QJsonObject accepted{{"statecode", 1}, {"message", "success"}, {"username", "海鸥"}, {"uid", "1"}, {"auth", "dA=="}};
    for (const auto &c : cases) {
        for (auto flag : all)
            info->*flag = false;
        screen->comeFrom = QString::fromLatin1(c.comeFrom);
        // initLogin is fed an accepted reply directly, with no request, to reach the flag-setting
        // step.
        screen->initLogin(accepted);
        for (auto flag : all)
            EXPECT_EQ(info->*flag, flag == c.flag) << c.comeFrom;
        // Overlays from each pass are removed so they do not pile up on the screen.
        AccountHud::removeAll(screen->view());
    }
    for (auto flag : all)
        info->*flag = false;
}

// Push types "1" and "5" are presented and close by dismissal; "2", "100", "" and "7" are pushed
// and close by popping back to the host; "5" and "100" also leave the bar hidden.
TEST_F(SignInScreenTest, PushTypeChoosesHowTheScreenCloses)
{
    launchToMainScreen();
    const struct { const char *pushType; bool presented; bool barHiddenAfter; } cases[] = {
        {"1", true, false}, {"5", true, true}, {"2", false, false}, {"100", false, true}, {"", false, false}, {"7", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pushType);
        auto *host = new ViewController;
        auto *nav = new NavigationController(host);
        // The bar starts in the opposite state from the one expected, so the check shows that the
        // screen itself set it.
        nav->setNavigationBarHidden(!c.barHiddenAfter);
        slider()->presentViewController(nav, false);
        auto *screen = new ZorvDL;
        screen->pushType = QString::fromLatin1(c.pushType);
        if (c.presented) {
            host->presentViewController(new NavigationController(screen), false);
        } else {
            nav->pushViewController(screen, false);
        }
        screen->leftAction();
        clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
        flushDeletes();
        if (c.presented) {
            EXPECT_EQ(topPresented(), nav);
        } else {
            EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{host});
            EXPECT_EQ(nav->isNavigationBarHidden(), c.barHiddenAfter);
        }
        if (topPresented())
            rootNav()->dismissViewController(false);
        clock.advance(ViewController::PresentMs);
        flushDeletes();
    }
}

// One millisecond before the overlay's time ends the screen is still presented; after it and the
// dismissal, the screen is gone and deleted, which nulls the QPointer.
TEST_F(SignInScreenTest, SuccessClosesAfterTheOverlay)
{
    ZorvDL *screen = present();
    QPointer<ZorvDL> alive(screen);
    type(screen, kNumber, kPassword);
    signIn(screen);
    ASSERT_TRUE(AccountHud::on(screen->view()));
    clock.advance(AccountHud::DefaultMs - 1);
    EXPECT_TRUE(topPresented());
    clock.advance(1 + ViewController::PresentMs);
    flushDeletes();
    EXPECT_FALSE(topPresented());
    EXPECT_FALSE(alive);
}

TEST_F(SignInScreenTest, RegisteredNumberIsPreFilled)
{
    Preferences::instance().setString(QStringLiteral("myTel"), QStringLiteral("13900001111"));
    ZorvDL *screen = present();
    EXPECT_EQ(screen->nameField()->text(), "13900001111");
    // The pre-filled number is drawn in light grey.
    EXPECT_EQ(screen->nameField()->palette().color(QPalette::Text), QColor(Qt::lightGray));
    EXPECT_EQ(screen->passwordField()->echoMode(), QLineEdit::Password);
    // With myTel removed, a new screen starts with an empty name field.
    Preferences::instance().remove(QStringLiteral("myTel"));
    auto *second = new ZorvDL;
    slider()->presentViewController(new NavigationController(second), false);
    EXPECT_TRUE(second->nameField()->text().isEmpty());
}

TEST_F(SignInScreenTest, ForgottenPasswordOffersTheServiceNumber)
{
    ZorvDL *screen = present();
    // The alert text is built from the SERVICE_PHONE value in AppConfig.
    screen->forgotButton()->click();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(), "请拨打" + AppConfig::instance().value("SERVICE_PHONE") + "找回密码");
    lastAlert()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(alerts().isEmpty());
    screen->forgotButton()->click();
    // Button 0 only closes the alert; button 1 is followed by a second alert.
    lastAlert()->dismissWithClickedButtonIndex(1);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(), "当前设不支持打电话功能");
}

using AccountNoticeTest = UiTest;

// "登录成功" and the account screens' problem notices are read over whatever the form shows under
// them (its buttons and links), on a narrow screen and a wide one.
TEST_F(AccountNoticeTest, NoticesHideWhatLiesUnderThem)
{
    // The guard restores the default screen size even when an assertion ends the test early.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, Screen::Large}) {
        Screen::setSize(size);
        // The window is destroyed so that it is rebuilt at the new size.
        AppWindow::destroy();
        AppWindow *window = shownWindow();
        auto *page = new BusyPage(window);
        for (const bool success : {true, false}) {
            const std::string on = (success ? "success at " : "problem at ") + std::to_string(size.width());
            AccountHud *notice = success ? AccountHud::showSuccess(window, QStringLiteral("登录成功"))
                                         : AccountHud::showProblem(window, QStringLiteral("密码错误"));
            QCoreApplication::processEvents();
            // Zero pixels of the busy page inside the notice's geometry means the notice fully
            // covers what lies under it.
            EXPECT_EQ(page->pixelsShowingThrough(window, notice->geometry()), 0) << on;
            window->grab().save(testOutputPath(
                QStringLiteral("account-notice-%1-%2.png").arg(success ? "success" : "problem").arg(size.width())));
            delete notice;
        }
    }
}

// Signing in keeps to the one owner-only rule of the data folder: the reader's own folder is closed
// to others, while a shared sticky folder (like /tmp) and a folder reached through a link keep
// their modes.
TEST_F(SignInScreenTest, SigningInClosesOnlyTheReadersOwnDataFolder)
{
    QTemporaryDir places;
    ASSERT_TRUE(places.isValid());
    const QString own = places.path() + QStringLiteral("/own");
    const QString shared = places.path() + QStringLiteral("/shared");
    const QString target = places.path() + QStringLiteral("/target");
    const QString link = places.path() + QStringLiteral("/link");
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(shared) && QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, link));
    // Unlike modeOf, this keeps the sticky and set-id bits (07777), which the shared-folder case
    // needs to see 01777.
    const auto fullModeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const struct {
        const char *name;
        QString root;
        QString watched;
        int before;
        int after;
    } cases[] = {
        {"the reader's own folder", own, own, 0755, 0700},
        {"a shared sticky folder", shared, shared, 01777, 01777},
        {"a link to a folder", link, target, 0755, 0755},
    };
    launchToMainScreen();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stores are closed and the preferences reloaded so that both reopen under the new
        // data root.
        Stores::closeAll();
        DataFolders::setRoot(c.root);
        Preferences::instance().reload();
        ZorvDL *screen = present();
        type(screen, kNumber, kPassword);
        // The mode is set just before signing in, so the check afterwards shows only what the
        // sign-in changed.
        ASSERT_EQ(::chmod(QFile::encodeName(c.watched).constData(), mode_t(c.before)), 0);
        signIn(screen);
        ASSERT_TRUE(QFile::exists(c.root + QStringLiteral("/Documents/UserInfo.plist")));
        // Only the reader's own folder goes from 0755 to 0700; the sticky folder and the link's
        // target keep their modes.
        EXPECT_EQ(fullModeOf(c.watched), c.after);
        clock.advance(AccountHud::DefaultMs + ViewController::PresentMs);
        flushDeletes();
        ASSERT_FALSE(topPresented());
    }
    // The original data root is put back so that later tests use the fixture's folder.
    Stores::closeAll();
    DataFolders::setRoot(data->path());
    Preferences::instance().reload();
}

} // namespace
