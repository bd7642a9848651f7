/*
 * Runs the app's start-up and life cycle. Launch sets up analytics, sharing and push registration,
 * makes the advert screen the root and keeps any launch push, and setupMainviewController later
 * builds the side-menu container that push screens are presented from. A push goes through
 * didReceiveRemoteNotification, which picks a desktop notification or an in-window alert, then
 * openReceivedPush and PushToDetailPushPage, which maps the payload's type to a screen class.
 * Payloads that arrive before the container exists wait in m_pushDict until it is built. Each
 * return to the foreground lays a fresh advert over the window and removes it 2.1 s later.
 */
#include "shell/AppDelegate.h"

#include "net/NetAlert.h"
#include "net/SignInState.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Application.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/PushService.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SocialShare.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Screen.h"
#include "shell/ADViewController.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/MainScreenEntry.h"
#include "shell/MainTabViewController.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"
#include "shell/WebPageHooks.h"
#include "shell/ZaravevViewController.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

namespace {
// Set by each constructor, so when more than one delegate has been made, ShareDelegate answers the
// newest.
AppDelegate *g_delegate = nullptr;

// Lives in the documents folder and holds one key, version, which ChekDingYueVersion rewrites
// whole whenever it sees a different or missing one.
const QString kDingYueFile = QStringLiteral("DingYueInfo.plist");

// Reads the app configuration by Latin-1 key; every key used below is plain ASCII.
QString setting(const char *key) { return AppConfig::instance().value(QString::fromLatin1(key)); }

// A value as "%@" formats it: numbers as their decimal text, a missing value as "(null)".
QString formatted(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("(null)");
    // Doubles and floats go through doubleText rather than QVariant's own text; integers, strings
    // and the rest take toString, so 3 and "3" give the same text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return TextNumbers::doubleText(v.toDouble());
    return v.toString();
}

// Both checks are needed: a default QVariant is invalid, while one built from a null value is
// valid yet null.
bool hasValue(const QVariant &v) { return v.isValid() && !v.isNull(); }

// What a push says to the reader: its alert, or the app's stand-in when it says nothing.
QString pushAlertText(const QVariantMap &payload)
{
    // A missing aps or alert key, or a non-text alert, reads as an empty string and so takes the
    // fixed title.
    const QString alert = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString();
    return alert.isEmpty() ? QStringLiteral("栖屿推送标题") : alert;
}

// A payload value handed on as it is: its text, or none when it is missing.
QString plain(const QVariant &v) { return hasValue(v) ? formatted(v) : QString(); }

// A push `type` as a whole number: a number, or a text that starts with one ("9", "9 "). Any
// other text names no screen.
std::optional<qint64> pushType(const QVariant &v)
{
    // Booleans are refused before toLongLong, which would otherwise read true as 1 and open the
    // type-1 screen.
    if (!hasValue(v) || v.typeId() == QMetaType::Bool)
        return std::nullopt;
    // Any other non-text value counts only if it converts to a whole number; a map or a list fails
    // the conversion.
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    // The pattern checks only the start (optional spaces, an optional sign, then a digit), so "9
    // ", " +9" and "9abc" pass while "abc" and "" do not; leadingInt then reads the number.
    static const QRegularExpression kLeadingNumber(QStringLiteral("^\\s*[-+]?\\d"));
    const QString text = v.toString();
    if (!kLeadingNumber.match(text).hasMatch())
        return std::nullopt;
    return TextNumbers::leadingInt(text);
}
}

AppDelegate::AppDelegate()
{
    g_delegate = this;
    // The platform's foreground and background signals are wired here, so each delegate answers
    // them for as long as it lives.
    connect(&Application::instance(), &Application::willEnterForeground, this,
            &AppDelegate::applicationWillEnterForeground);
    connect(&Application::instance(), &Application::didEnterBackground, this,
            &AppDelegate::applicationDidEnterBackground);
}

AppDelegate::~AppDelegate()
{
    // Cleared only when it still points here, so destroying an older delegate does not hide a
    // newer one from ShareDelegate.
    if (g_delegate == this)
        g_delegate = nullptr;
    // The shared web view has no parent while it is held here, so the delegate deletes it; the
    // QPointer reads null if the view was already destroyed, and deleting null does nothing.
    delete m_globWeb.data();
}

AppDelegate *AppDelegate::ShareDelegate() { return g_delegate; }

AppWindow *AppDelegate::getWindow() const { return m_window; }

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    // Installed first, so any network alert raised during the rest of launch already has a
    // presenter.
    NetAlert::setPresenter([](const NetAlert::Alert &alert) {
        (new AlertView(alert.title, alert.message, alert.button))->show();
    });

    // Dropped at every launch, so the key holds only a token written by this run's registration
    // callback.
    Preferences::instance().remove(QStringLiteral("deviceToken"));

    // First-run screens and the advert's web page enter the main screen through these.
    QPointer<AppDelegate> self(this);
    // Each hook captures a QPointer: after the delegate is destroyed, the builders do nothing and
    // the reader answers an empty text.
    MainScreenEntry::setBuilder([self] { if (self) self->setupMainviewController(); });
    WebPageHooks::setMainScreenBuilder([self] { if (self) self->setupMainviewController(); });
    WebPageHooks::setBackGEnterReader([self] { return self ? self->backGEnter() : QString(); });

    // The one analytics key serves both analytics and the share service.
    const QString appKey = setting("ANALYTICS_KEY");
    Analytics::current().startWithAppkey(appKey);
    Analytics::current().setAppVersion(setting("APP_VERSION"));
    SocialShare &share = SocialShare::current();
    share.setAppKey(appKey);
    share.openLog(false);
    share.setSupportedOrientations(SocialShare::AllOrientations);
    const QString returnPage = setting("SHARE_RETURN_URL");
    share.setWXAppId(setting("WECHAT_APP_ID"), setting("WECHAT_APP_SECRET"), returnPage);
    share.setQQWithAppId(setting("QQ_APP_ID"), setting("QQ_APP_KEY"), returnPage);
    share.setSupportWebView(true);

    // Launch clears the icon badge, as each received or opened push does later.
    Application::instance().setApplicationIconBadgeNumber(0);

    m_window = AppWindow::instance();
    Application::instance().watchWindow(m_window);
    // The advert screen is the first root; the main screen replaces it only when
    // setupMainviewController runs through one of the hooks above.
    m_window->setRootViewController(new ADViewController);

    const int types = PushService::Alert | PushService::Badge | PushService::Sound;
    PushService &push = PushService::current();
    // These callbacks also go through the QPointer, so a registration answer that arrives after
    // the delegate is gone is dropped.
    push.setCallbacks({
        [self] { if (self) self->didRegisterUserNotificationSettings(); },
        [self](const QByteArray &token) { if (self) self->didRegisterForRemoteNotificationsWithDeviceToken(token); },
        [self](const QVariantMap &payload) { if (self) self->didReceiveRemoteNotification(payload); },
    });
    push.registerForRemoteNotificationTypes(types, {});
    push.setupWithOption(launchOptions);
    // From system version 8, the settings request comes first and
    // didRegisterUserNotificationSettings asks for remote notifications once it is answered; older
    // systems ask at once.
    if (Application::systemVersion() >= 8)
        push.registerUserNotificationSettings(types, {});
    else
        push.registerForRemoteNotifications();

    // A launch push is kept only when it carries a type; setupMainviewController takes it from
    // m_pushDict and opens it once the container stands.
    const QVariantMap payload = launchOptions.value(QString::fromLatin1(RemoteNotificationKey)).toMap();
    const QVariant type = payload.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull())
        m_pushDict = payload;

    // Created once for the whole run; a repeated launch callback keeps the existing view.
    if (!m_globWeb)
        m_globWeb = WebView::create();

    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

void AppDelegate::didRegisterUserNotificationSettings() { PushService::current().registerForRemoteNotifications(); }

void AppDelegate::setupMainviewController()
{
    // A second call does not build again: it reuses the built root, makes it the window's root,
    // and makes it the current navigation controller again, dropping any controller set through
    // setNavController.
    if (m_mainNav) {
        m_navController = m_mainNav;
        if (m_window && m_window->rootViewController() != m_mainNav)
            m_window->setRootViewController(m_mainNav);
        return;
    }
    auto *left = new LeftViewController;
    // The left panel is a fixed share of the screen width, rounded to whole pixels, at full screen
    // height.
    left->view()->setGeometry(0, 0, qRound(Screen::width() * LeftViewController::PanelWidthRatio), Screen::height());
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    slider->setLeftVC(left);
    // Each time the container is about to show the left panel, the panel reloads the logos that
    // failed earlier.
    connect(slider, &QHSliderViewController::leftWillShow, left, &LeftViewController::reloadFailedLogos);
    slider->setMainVC(new MainTabViewController);
    auto *nav = new RvNavigationController(slider);
    // m_mainNav keeps the root for good, while m_navController is the one callers replace through
    // setNavController.
    m_navController = nav;
    m_mainNav = nav;
    if (!m_window)
        m_window = AppWindow::instance();
    m_window->setRootViewController(nav);
    // The push that launched the app (or came before the container) opens once, now.
    const QVariantMap pending = takePushDict();
    // This runs after m_mainNav is set; otherwise PushToDetailPushPage would park the payload in
    // m_pushDict again.
    if (!pending.isEmpty())
        PushToDetailPushPage(pending);
}

void AppDelegate::applicationWillEnterForeground()
{
    if (!m_window)
        return;
    // A new advert each time, laid over the window's whole area as a child widget instead of
    // replacing the root, so the screen underneath stays as it is.
    auto *advert = new ADViewController(this);
    m_adView = advert;
    // Marks a return from the background; the web page hooks read it through backGEnter, and
    // nothing here resets it.
    m_backGEnter = QStringLiteral("1");
    QWidget *v = advert->view();
    v->setParent(m_window);
    v->setGeometry(m_window->rect());
    v->raise();
    v->show();
    // The advert is not presented through a controller, so its appearance calls are made by hand,
    // and dismissViewController makes them in reverse.
    advert->beginAppearanceTransition(true, false);
    advert->endAppearanceTransition();
    // 2100 ms later this advert hides and is deleted; each return to the foreground schedules its
    // own.
    Scheduler::current().schedule(ForegroundAdvertMs, advert, [this, advert] { dismissViewController(advert); });
}

void AppDelegate::dismissViewController(ADViewController *advert)
{
    if (!advert)
        return;
    // The view is hidden only if it was loaded; the appearance calls and the deletion happen
    // either way.
    if (advert->isViewLoaded())
        advert->view()->hide();
    advert->beginAppearanceTransition(false, false);
    advert->endAppearanceTransition();
    // Hidden is gone: a view left in the window would only pile up with each return.
    advert->deleteLater();
}

void AppDelegate::applicationDidEnterBackground()
{
    NotificationCenter::instance().post(QStringLiteral("CloseKeyBroad"));
}

bool AppDelegate::handleOpenURL(const QUrl &url) { return SocialShare::current().handleOpenURL(url); }

bool AppDelegate::openURL(const QUrl &url, const QString &, const QVariant &)
{
    // Unlike handleOpenURL, this answers true whatever the share service says, and it ignores the
    // source application and the annotation.
    SocialShare::current().handleOpenURL(url);
    return true;
}

QVariantMap AppDelegate::takePushDict()
{
    QVariantMap payload;
    // Swapping leaves m_pushDict empty, so a second call gets an empty map and the launch push
    // opens at most once.
    payload.swap(m_pushDict);
    return payload;
}

void AppDelegate::releaseWebView()
{
    WebView *web = m_globWeb;
    if (!web)
        return;
    // The view is emptied, loses its delegate, is hidden and leaves its parent, but it is not
    // deleted: m_globWeb still holds it, and getWebView hands out the same view.
    web->loadHtml(QString());
    web->setDelegate(nullptr);
    web->hide();
    web->setParent(nullptr);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    Preferences &prefs = Preferences::instance();
    // The raw token bytes are stored; the registration id is stored only when the push service
    // already has one, so an empty id never overwrites an earlier one.
    prefs.setValue(QStringLiteral("deviceToken"), token);
    const QString registrationId = PushService::current().registrationID();
    if (!registrationId.isEmpty())
        prefs.setValue(QStringLiteral("registrationID"), registrationId);
    PushService::current().registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    // Stored first, because the alert, the desktop notification's fallback and the delayed open
    // all read the latest payload from here.
    m_pushUserInfo = payload;
    Application &app = Application::instance();
    app.setApplicationIconBadgeNumber(0);
    const Application::State state = app.applicationState();
    // Outside means backgrounded, or active with the window not the active one (minimised or
    // behind another window); any other state counts as inside.
    const bool outside = state == Application::State::Background
        || (state == Application::State::Active && m_window && !m_window->isActiveWindow());
    DesktopNotifications *desktop = DesktopNotifications::current();
    // Without a desktop notification service, the in-window path answers even when the window is
    // outside.
    if (!outside || !desktop) {
        answerPushInside();
        return;
    }
    QPointer<AppDelegate> self(this);
    // Activating the notification opens the payload it was shown for; the second callback falls
    // back to the in-window answer, which reads the latest payload.
    desktop->notify(QStringLiteral("栖屿"), pushAlertText(payload),
                    [self, payload] { if (self) self->didOpenRemoteNotification(payload); },
                    [self] { if (self) self->answerPushInside(); });
}

void AppDelegate::answerPushInside()
{
    // Any state other than active means the reader came in from outside, so the screen opens
    // without asking.
    if (Application::instance().applicationState() != Application::State::Active) {
        openReceivedPush(); // the reader opened it from outside
        return;
    }
    // The alert offers ignore at index 0 and view at index 1; only index 1 with this alert's tag
    // routes the push.
    const QString message = pushAlertText(m_pushUserInfo) + QStringLiteral("  <<查看详情");
    auto *view = new AlertView(QStringLiteral("要闻推送"), message, QStringLiteral("忽略"), {QStringLiteral("点击查看")});
    view->setTag(PushAlertTag);
    connect(view, &AlertView::clicked, this, [this, tag = view->tag()](int index) { alertViewClickedButtonAtIndex(tag, index); });
    view->show(m_window);
}

void AppDelegate::didOpenRemoteNotification(const QVariantMap &payload)
{
    // The window comes forward before routing, so the screen opens where the reader can see it.
    bringWindowForward();
    m_pushUserInfo = payload;
    Application::instance().setApplicationIconBadgeNumber(0);
    openReceivedPush();
}

void AppDelegate::bringWindowForward()
{
    if (!m_window)
        return;
    // showNormal restores a minimised window; otherwise show is enough before raising.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppDelegate::alertViewClickedButtonAtIndex(int tag, int index)
{
    if (index != 1 || tag != PushAlertTag)
        return;
    // Reads the payload when it runs: one that arrived meanwhile is the one opened.
    Dispatch::mainAfter(PushRouteDelayMs, [this] { openReceivedPush(); }, this);
}

void AppDelegate::openReceivedPush()
{
    // A payload without a type opens nothing and only clears the badge.
    if (hasValue(m_pushUserInfo.value(QStringLiteral("type")))) {
        PushToDetailPushPage(m_pushUserInfo);
        return;
    }
    Application::instance().setApplicationIconBadgeNumber(0);
}

void AppDelegate::PushToDetailPushPage(const QVariantMap &payload)
{
    // A push that comes before the container is built replaces any waiting payload, so only the
    // latest one waits.
    if (!m_mainNav) {
        m_pushDict = payload; // the container does not exist yet
        return;
    }
    // A type that is not a whole number, or one that no case handles, opens nothing.
    const std::optional<qint64> type = pushType(payload.value(QStringLiteral("type")));
    const QVariant newsId = payload.value(QStringLiteral("id"));
    const QVariant url = payload.value(QStringLiteral("url"));
    const QVariant classId = payload.value(QStringLiteral("classid"));
    // Without an id these screens would open an article, topic or room named "(null)".
    static const QList<qint64> kNeedId{0, 1, 2, 9, 10};
    // For example, {type: "1"} with no id stops here, while {type: 6} with no id goes on to its
    // address check.
    if (!type || (kNeedId.contains(*type) && !hasValue(newsId)))
        return;

    ViewController *screen = nullptr;
    bool wrapped = false;
    switch (*type) {
    case 0:
        screen = ClassRegistry::create(QStringLiteral("ColumnNewsDetailsController"));
        if (screen) {
            // Types 0, 2 and 10 pass absent values through plain, which gives an empty text rather
            // than "(null)".
            screen->setProperty("classid", plain(classId));
            screen->setProperty("newsid", plain(newsId));
            screen->setProperty("classFrom", QStringLiteral("1"));
        }
        wrapped = true;
        break;
    case 1:
        screen = ClassRegistry::create(QStringLiteral("TopicListViewController"));
        if (screen) {
            screen->setTitle(QStringLiteral("专题"));
            screen->setProperty("imgurl", url.toString());
            screen->setProperty("classFrom", QStringLiteral("1"));
            // This case uses formatted, not plain: the id is always present here, but a missing
            // classid reaches the screen as "(null)".
            screen->setProperty("tid", formatted(newsId));
            screen->setProperty("classid", formatted(classId));
        }
        wrapped = true;
        break;
    case 2:
        screen = ClassRegistry::create(QStringLiteral("UqPhotoPagesController"));
        if (screen) {
            screen->setProperty("newsid", plain(newsId));
            screen->setProperty("classid", plain(classId));
            screen->setProperty("newsItemType", QStringLiteral("0"));
            screen->setProperty("clickFrom", QStringLiteral("push"));
        }
        break;
    case 6: {
        // The address comes with the push.
        if (!WebAddress::isOpenable(url.toString()))
            return;
        // Built directly rather than through the registry, so its fields are set instead of
        // properties.
        auto *page = new ZaravevViewController;
        page->urllink = url.toString();
        page->pushtype = QStringLiteral("1");
        screen = page;
        break;
    }
    case 9:
        screen = ClassRegistry::create(QStringLiteral("InteractionViewController"));
        if (screen) {
            screen->setProperty("newsID", formatted(newsId));
            screen->setProperty("classID", plain(classId));
            screen->setProperty("url", url.toString());
            screen->setProperty("pushtype", QStringLiteral("1"));
        }
        wrapped = true;
        break;
    case 10:
        screen = ClassRegistry::create(QStringLiteral("PhotoLiveViewController"));
        if (screen) {
            screen->setProperty("_classid", plain(classId));
            screen->setProperty("_newsid", plain(newsId));
            screen->setProperty("pushtype", QStringLiteral("1"));
        }
        break;
    default:
        break;
    }
    // For a class nobody registered, create answers nullptr and the push is dropped.
    if (!screen)
        return;
    ViewController *presented = screen;
    // Types 0, 1 and 9 go inside a navigation controller of their own with the bar hidden; types
    // 2, 6 and 10 are presented bare.
    if (wrapped) {
        auto *nav = new NavigationController(screen);
        nav->setNavigationBarHidden(true);
        presented = nav;
    }
    // Presented from the container rather than pushed on m_navController, so it opens over
    // whatever the side menu shows.
    QHSliderViewController::sharedSliderController()->presentViewController(presented, true);
}

bool AppDelegate::ChekInfo() { return SignInState::isSignedIn(); }

void AppDelegate::ClearPersonInfo()
{
    SignInState::clear();
    Preferences::instance().removeKeys({QStringLiteral("reTime"), QStringLiteral("lastVidovAddr")});
}

QString AppDelegate::ChekDingYueVersion(const QVariant &version)
{
    const QString path = DataFolders::documentsFile(kDingYueFile);
    const auto stored = PropertyList::read(path);
    // A missing or unreadable file reads as no stored version, the same as a file without the key.
    const QVariant storedVersion = stored ? stored->value(QStringLiteral("version")) : QVariant();
    const bool had = storedVersion.isValid() && !storedVersion.isNull();
    // The values are compared as formatted text, so a stored 3 and a server "3" are EQUAL, and
    // nothing is written in that case.
    if (had && formatted(storedVersion) == formatted(version))
        return QStringLiteral("EQUAL");
    // The file is rewritten with the version as its only key, and the preference mirrors it.
    PropertyList::write(path, {{QStringLiteral("version"), version}});
    Preferences::instance().setValue(QStringLiteral("version"), version);
    // NOHAVE means nothing was stored before; in both unequal cases the new version is now stored.
    return had ? QStringLiteral("NOTEQUAL") : QStringLiteral("NOHAVE");
}
