/*
 * Checks the application delegate's launch sequence, launch-screen timing, main-screen build,
 * return from the background, hand-off of return addresses and the user-record helpers. The
 * Journal-writing service subclasses log their calls in order. At push registration they also take
 * a snapshot of the window, badge and web view. They are installed with setCurrent before a launch
 * and swapped back for the fixture's own services afterwards. Timing tests move the fixture's
 * clock forward in milliseconds and flush deferred deletions, so QPointers to the launch screen
 * turn null once its views are gone. File tests write the documents folder's property lists
 * directly and read them back.
 */
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Application.h"
#include "platform/core/DataFolders.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "shell/LeftViewController.h"
#include "ShellTestSupport.h"
#include "support/AppTest.h"
#include "utils/KeyWindow.h"

#include <QFile>

namespace {

// The launch as the outside services and the app's own state saw it, step by step.
struct Journal
{
    // Appended in call order and compared against an exact list, so a reordered, missing or extra
    // call fails the test.
    QStringList steps;
    // Each snapshot default is the opposite of what the test expects, so a snapshot that is never
    // taken fails: null root, badge -1 against 0, web view true against false.
    QWidget *rootAtPushRegistration = nullptr;
    int badgeAtPushRegistration = -1;
    bool webViewAtPushRegistration = true;
    bool tokenAtAnalyticsStart = true;
};

class JournalAnalytics : public Analytics
{
public:
    JournalAnalytics(Journal &j) : journal(j) {}
    void startWithAppkey(const QString &key) override
    {
        // The test seeds "old-token" before launching, so false here proves the launch removed the
        // token before analytics started.
        journal.tokenAtAnalyticsStart = Preferences::instance().contains(QStringLiteral("deviceToken"));
        journal.steps << QStringLiteral("analytics start");
        // Forwards to the base so hasAppKey and appVersion still see the values.
        Analytics::startWithAppkey(key);
    }
    void setAppVersion(const QString &v) override
    {
        journal.steps << QStringLiteral("analytics version");
        Analytics::setAppVersion(v);
    }
    Journal &journal;
};

class JournalShare : public SocialShare
{
public:
    JournalShare(Journal &j) : journal(j) {}
    void setAppKey(const QString &key) override
    {
        journal.steps << QStringLiteral("share key");
        SocialShare::setAppKey(key);
    }
    void setWXAppId(const QString &id, const QString &secret, const QString &url) override
    {
        journal.steps << QStringLiteral("share wechat");
        SocialShare::setWXAppId(id, secret, url);
    }
    void setQQWithAppId(const QString &id, const QString &key, const QString &url) override
    {
        journal.steps << QStringLiteral("share qq");
        SocialShare::setQQWithAppId(id, key, url);
    }
    Journal &journal;
};

class JournalPush : public PushService
{
public:
    JournalPush(Journal &j) : journal(j) {}
    void registerForRemoteNotificationTypes(int types, const QStringList &categories) override
    {
        // The ternary guards both a missing window and a window with no root controller yet.
        AppWindow *w = AppWindow::existing();
        journal.rootAtPushRegistration = w && w->rootViewController() ? w->rootViewController()->view() : nullptr;
        journal.badgeAtPushRegistration = Application::instance().applicationIconBadgeNumber();
        // Expected false: push registration runs before the web view exists, while getWebView is
        // non-null once launch returns.
        journal.webViewAtPushRegistration = AppDelegate::ShareDelegate()->getWebView() != nullptr;
        journal.steps << QStringLiteral("push types");
        PushService::registerForRemoteNotificationTypes(types, categories);
    }
    void setupWithOption(const QVariantMap &options) override
    {
        journal.steps << QStringLiteral("push setup");
        PushService::setupWithOption(options);
    }
    void registerUserNotificationSettings(int types, const QStringList &categories) override
    {
        journal.steps << QStringLiteral("push settings");
        PushService::registerUserNotificationSettings(types, categories);
    }
    Journal &journal;
};

class AppDelegateTest : public AppTest
{
protected:
    // Resolves a file name inside the documents folder, where the user and column-data property
    // lists live.
    QString documents(const QString &name) const { return DataFolders::documentsFile(name); }
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder)
{
    Journal journal;
    JournalAnalytics a(journal);
    JournalShare s(journal);
    JournalPush p(journal);
    // The delegate must find these at launch, so they are installed before
    // didFinishLaunchingWithOptions.
    Analytics::setCurrent(&a);
    SocialShare::setCurrent(&s);
    PushService::setCurrent(&p);
    // A token and a badge of 7 are seeded so the snapshots can show the launch cleared both.
    Preferences::instance().setValue(QStringLiteral("deviceToken"), QByteArray("old-token"));
    Application::instance().setApplicationIconBadgeNumber(7);

    EXPECT_TRUE(delegate->didFinishLaunchingWithOptions({}));

    EXPECT_EQ(journal.steps, (QStringList{"analytics start", "analytics version", "share key", "share wechat",
                                          "share qq", "push types", "push setup", "push settings"}));
    EXPECT_FALSE(journal.tokenAtAnalyticsStart);
    // The badge was reset from 7 to 0 before push registration.
    EXPECT_EQ(journal.badgeAtPushRegistration, 0);
    ASSERT_TRUE(journal.rootAtPushRegistration);
    EXPECT_TRUE(qobject_cast<ADViewController *>(delegate->getWindow()->rootViewController()));
    EXPECT_FALSE(journal.webViewAtPushRegistration);
    EXPECT_TRUE(delegate->getWebView());
    // Alert, badge and sound are registered, and the same set is used for the user notification
    // settings.
    EXPECT_EQ(p.registeredTypes(), PushService::Alert | PushService::Badge | PushService::Sound);
    EXPECT_EQ(p.settingsTypes(), p.registeredTypes());
    EXPECT_TRUE(delegate->getWindow()->isVisible());
    EXPECT_EQ(KeyWindow::keyWindow(), delegate->getWindow());

    // The services got the application's key and credentials from the settings.
    EXPECT_TRUE(a.hasAppKey(QStringLiteral("7fb265ff6e6adc538c9e5623")));
    EXPECT_EQ(a.appVersion(), QStringLiteral("3.9.0"));
    EXPECT_TRUE(s.hasAppKey(QStringLiteral("7fb265ff6e6adc538c9e5623")));
    EXPECT_FALSE(s.logOn());
    EXPECT_EQ(s.supportedOrientations(), SocialShare::AllOrientations);
    EXPECT_EQ(s.weChatAppId(), QStringLiteral("wx4b7e21d9f0c8a153"));
    EXPECT_TRUE(s.hasWeChatSecret(QStringLiteral("9e18580d2ba26dddb03665a779c0a640")));
    EXPECT_EQ(s.qqAppId(), QStringLiteral("3857402918"));
    EXPECT_TRUE(s.hasQQAppKey(QStringLiteral("5fc23ddaec5e533832b0097276000408")));
    EXPECT_TRUE(s.weChatUrl().endsWith(QLatin1String("/jump.html")));
    EXPECT_EQ(s.qqUrl(), s.weChatUrl());
    EXPECT_TRUE(s.supportsWebView());

    // Alerts of the request layer show as the platform's alert from now on.
    NetAlert::show({QStringLiteral("提示"), QStringLiteral("当前网络不可用"), QStringLiteral("确定")});
    // Exactly one alert appears; dismissing it keeps it from staying visible after this test.
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(AlertView::visibleAlerts().first()->message(), QStringLiteral("当前网络不可用"));
    AlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(0);
    // Puts the fixture's services back so nothing keeps pointing at the locals a, s and p after
    // this function returns.
    Analytics::setCurrent(&analytics);
    SocialShare::setCurrent(&share);
    PushService::setCurrent(&push);
}

// name becomes the gtest parameter name through the lambda below; kept says whether pushDict
// should equal the remote-notification payload.
struct LaunchOptions
{
    const char *name;
    QVariantMap options;
    bool kept;
};

class AppDelegateLaunchOptions : public AppTest, public ::testing::WithParamInterface<LaunchOptions>
{
};

TEST_P(AppDelegateLaunchOptions, OnlyAPushWithATypeIsKeptAndItIsKeptWhole)
{
    // The token goes away on every row, whatever the options hold.
    Preferences::instance().setValue(QStringLiteral("deviceToken"), QStringLiteral("t"));
    launch(GetParam().options);
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("deviceToken")));
    // toMap of an absent value gives an empty map, so the "None" row compares against an empty
    // payload.
    const QVariantMap payload = GetParam().options.value(AppDelegate::RemoteNotificationKey).toMap();
    EXPECT_EQ(delegate->pushDict(), GetParam().kept ? payload : QVariantMap());
    // The push service receives the launch options unchanged on every row, kept or not.
    EXPECT_EQ(push.launchOptions(), GetParam().options);
}

// The "PushWithoutType" row holds only aps and is dropped. The "PushWithType" row adds type, id
// and classid, and that whole map is expected back.
const QVariantMap kAps{{QStringLiteral("alert"), QStringLiteral("台风预警")}};
INSTANTIATE_TEST_SUITE_P(
    Table, AppDelegateLaunchOptions,
    ::testing::Values(
        LaunchOptions{"None", {}, false},
        LaunchOptions{"PushWithoutType",
                      {{AppDelegate::RemoteNotificationKey, QVariantMap{{QStringLiteral("aps"), kAps}}}},
                      false},
        LaunchOptions{"PushWithType",
                      {{AppDelegate::RemoteNotificationKey,
                        QVariantMap{{QStringLiteral("aps"), kAps},
                                    {QStringLiteral("type"), 1},
                                    {QStringLiteral("id"), QStringLiteral("88")},
                                    {QStringLiteral("classid"), 12}}}},
                      true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, LaunchScreenLeavesAfter3_1sAndFadesOverTheMainScreen)
{
    launch();
    auto *advert = qobject_cast<ADViewController *>(delegate->getWindow()->rootViewController());
    ASSERT_TRUE(advert);
    QPointer<ImageView> picture = advert->pictureView();
    QPointer<ImageView> slogan = advert->sloganView();
    ASSERT_TRUE(picture && slogan);
    // QRect::bottom is inclusive, so the slogan touches the screen's last row and the picture
    // fills the rest, e.g. height 800 with a 120 slogan leaves 680.
    EXPECT_EQ(slogan->geometry().bottom(), Screen::height() - 1);
    EXPECT_EQ(picture->height(), Screen::height() - slogan->height());

    // At 3099 ms there is still no main screen; the 1 ms that follows, reaching 3100 ms, builds
    // it.
    clock.advance(3099);
    EXPECT_FALSE(delegate->isMainScreenBuilt());
    clock.advance(1);
    ASSERT_TRUE(rootNav());
    for (ImageView *w : {picture.data(), slogan.data()}) {
        const auto fade = lastAnimation(w, "opacity");
        ASSERT_TRUE(fade);
        EXPECT_EQ(fade->durationMs, 2000);
        EXPECT_EQ(fade->end.toReal(), 0.0);
        EXPECT_EQ(fade->curve, Animator::Curve::EaseInOut);
        EXPECT_EQ(w->parentWidget(), delegate->getWindow()); // over the main screen while it fades
    }
    // After the 2000 ms fade and a flush of deferred deletions, both views are deleted and the
    // QPointers read null.
    clock.advance(2000);
    flushDeletes();
    EXPECT_FALSE(picture);
    EXPECT_FALSE(slogan);
}

TEST_F(AppDelegateTest, MainScreenIsTheRootNavigationOverTheContainerWithTabsAndMenu)
{
    launchToMainScreen();
    RvNavigationController *nav = rootNav();
    ASSERT_TRUE(nav);
    EXPECT_EQ(delegate->navController(), nav);
    EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{slider()});
    EXPECT_TRUE(tabs());
    EXPECT_TRUE(qobject_cast<LeftViewController *>(slider()->LeftVC()));
    // The left menu is three quarters of the screen width, rounded, e.g. 375 * 0.75 = 281.25 gives
    // 281.
    EXPECT_EQ(slider()->LeftVC()->view()->width(), qRound(Screen::width() * 0.75));
    // Building the main screen logs one ClickNewsTab event, which the repeat build below must not
    // add to.
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);

    // Built once: a second build changes nothing.
    MainTabViewController *shownTabs = tabs();
    delegate->setupMainviewController();
    EXPECT_EQ(rootNav(), nav);
    EXPECT_EQ(tabs(), shownTabs);
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);
}

TEST_F(AppDelegateTest, EachReturnLaysTheLaunchScreenOverTheWindowFor2_1s)
{
    launchToMainScreen();
    RvNavigationController *nav = rootNav();
    QWidget *window = delegate->getWindow();

    // A return lays a fresh launch-screen controller on the window and sets backGEnter to "1".
    Application::instance().enterBackground();
    Application::instance().enterForeground();
    QPointer<ADViewController> first = delegate->adView();
    ASSERT_TRUE(first);
    EXPECT_EQ(delegate->backGEnter(), QStringLiteral("1"));
    EXPECT_EQ(first->view()->parentWidget(), window);
    EXPECT_TRUE(first->view()->isVisible());

    // A second return 1000 ms later makes a new overlay rather than reusing the first.
    clock.advance(1000);
    Application::instance().enterBackground();
    Application::instance().enterForeground();
    QPointer<ADViewController> second = delegate->adView();
    ASSERT_TRUE(second && second != first);

    // The first overlay is now 2100 ms old and gone; the second is 1100 ms old and still shown
    // until a further 1000 ms pass.
    clock.advance(1100); // 2.1 s after the first
    flushDeletes();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->view()->isVisible());
    clock.advance(1000);
    flushDeletes();
    EXPECT_FALSE(second);

    // The launch screen's own end never builds the main screen again.
    clock.advance(5000);
    // The same navigation controller and a single ClickNewsTab event show the main screen was not
    // rebuilt.
    EXPECT_EQ(rootNav(), nav);
    EXPECT_EQ(delegate->backGEnter(), QStringLiteral("1"));
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);
}

TEST_F(AppDelegateTest, LeavingAndComingBackDuringTheLaunchScreenStillLeadsToTheMainScreen)
{
    launch();
    clock.advance(1000);
    // Calls the delegate's handlers directly rather than changing the application state.
    delegate->applicationDidEnterBackground();
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(delegate->backGEnter(), QStringLiteral("1"));
    // At 3100 ms after launch, the first screen's 3.1 s and the overlay's 2.1 s coincide; the main
    // screen exists and was built once.
    clock.advance(2100);
    ASSERT_TRUE(rootNav());
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsTab")), 1);
}

TEST_F(AppDelegateTest, GoingToTheBackgroundTellsFormsToDropTheirKeyboards)
{
    // The observer is bound to this local object.
    QObject receiver;
    QList<Notification> heard;
    NotificationCenter::instance().addObserver(QStringLiteral("CloseKeyBroad"), &receiver,
                                               [&](const Notification &n) { heard << n; });
    launchToMainScreen();
    // On the desktop, minimising the window is going to the background.
    delegate->getWindow()->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(Application::instance().applicationState(), Application::State::Background);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].sender, nullptr);
    EXPECT_TRUE(heard[0].userInfo.isEmpty());
    // Restoring the window counts as returning: the state is Active, an overlay appears and no
    // further CloseKeyBroad is posted.
    delegate->getWindow()->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(Application::instance().applicationState(), Application::State::Active);
    EXPECT_TRUE(delegate->adView());
    EXPECT_EQ(heard.size(), 1);
}

TEST_F(AppDelegateTest, ReturnAddressesGoToTheSharingClient)
{
    const QUrl back(QStringLiteral("wx4b7e21d9f0c8a153://platformId=wechat"));
    // handleOpenURL answers false yet still passes the address on; openURL with a source
    // application answers true, so the client sees it twice.
    EXPECT_FALSE(delegate->handleOpenURL(back));
    EXPECT_TRUE(delegate->openURL(back, QStringLiteral("com.tencent.xin"), {}));
    EXPECT_EQ(share.handledUrls(), (QList<QUrl>{back, back}));
}

TEST_F(AppDelegateTest, SignedInExactlyWhenTheRecordHoldsAUserName)
{
    const QString path = documents(QStringLiteral("UserInfo.plist"));
    EXPECT_FALSE(AppDelegate::ChekInfo());
    // A UserName key counts as signed in even when its value is empty; other keys alone do not.
    const struct {
        QVariantMap record;
        bool signedIn;
    } cases[] = {
        {{{QStringLiteral("UserName"), QStringLiteral("海鸥")}}, true},
        {{{QStringLiteral("UserName"), QString()}}, true},
        {{{QStringLiteral("UID"), QStringLiteral("5")}, {QStringLiteral("token"), QStringLiteral("t")}}, false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(PropertyList::write(path, c.record));
        EXPECT_EQ(AppDelegate::ChekInfo(), c.signedIn) << c.record.keys().join(u',').toStdString();
    }
    // A file that does not parse as a property list reads as signed out.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a property list");
    broken.close();
    EXPECT_FALSE(AppDelegate::ChekInfo());
}

TEST_F(AppDelegateTest, SignOutRemovesTheRecordAndTheUserKeysButKeepsTheUserAgent)
{
    ASSERT_TRUE(PropertyList::write(documents(QStringLiteral("UserInfo.plist")),
                                    {{QStringLiteral("UserName"), QStringLiteral("海鸥")}}));
    Preferences &prefs = Preferences::instance();
    // All seven keys must be gone after a reload, while user_agent survives.
    const QStringList gone{"UID", "UserName", "Nick", "token", "photo", "reTime", "lastVidovAddr"};
    for (const QString &key : gone)
        prefs.setValue(key, QStringLiteral("v"));
    prefs.setValue(QStringLiteral("user_agent"), QStringLiteral("qiyu/3.9"));

    AppDelegate::ClearPersonInfo();
    EXPECT_FALSE(AppDelegate::ChekInfo());
    EXPECT_FALSE(QFile::exists(documents(QStringLiteral("UserInfo.plist"))));
    prefs.reload(); // what a restarted process reads
    for (const QString &key : gone)
        EXPECT_FALSE(prefs.contains(key)) << key.toStdString();
    EXPECT_EQ(prefs.string(QStringLiteral("user_agent")), QStringLiteral("qiyu/3.9"));

    AppDelegate::ClearPersonInfo(); // nobody signed in: harmless
    EXPECT_FALSE(AppDelegate::ChekInfo());
}

TEST_F(AppDelegateTest, ColumnDataVersionIsComparedAsTextAndStoredWhenNew)
{
    const QString path = documents(QStringLiteral("DingYueInfo.plist"));
    Preferences &prefs = Preferences::instance();

    // With no file, NOHAVE is returned and "5" is written both to the property list and to the
    // version preference.
    EXPECT_EQ(AppDelegate::ChekDingYueVersion(QStringLiteral("5")), QStringLiteral("NOHAVE"));
    EXPECT_EQ(PropertyList::read(path)->value(QStringLiteral("version")).toString(), QStringLiteral("5"));
    EXPECT_EQ(prefs.string(QStringLiteral("version")), QStringLiteral("5"));

    // Equal: nothing is written (a store would drop the marker).
    ASSERT_TRUE(PropertyList::write(path, {{QStringLiteral("version"), QStringLiteral("5")},
                                           {QStringLiteral("marker"), 1}}));
    // The int 5 and the double 5.0 both match the stored "5" as text, and EQUAL writes nothing, so
    // the marker survives.
    EXPECT_EQ(AppDelegate::ChekDingYueVersion(5), QStringLiteral("EQUAL"));
    EXPECT_EQ(AppDelegate::ChekDingYueVersion(5.0), QStringLiteral("EQUAL"));
    EXPECT_TRUE(PropertyList::read(path)->contains(QStringLiteral("marker")));

    // A different version returns NOTEQUAL and stores the new value in both places.
    EXPECT_EQ(AppDelegate::ChekDingYueVersion(QStringLiteral("6")), QStringLiteral("NOTEQUAL"));
    EXPECT_EQ(PropertyList::read(path)->value(QStringLiteral("version")).toString(), QStringLiteral("6"));
    EXPECT_EQ(prefs.string(QStringLiteral("version")), QStringLiteral("6"));

    // A list without a version key counts as having none.
    ASSERT_TRUE(PropertyList::write(path, {{QStringLiteral("other"), 1}}));
    EXPECT_EQ(AppDelegate::ChekDingYueVersion(7), QStringLiteral("NOHAVE"));
}

} // namespace
