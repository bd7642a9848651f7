#include "shell/AppDelegate.h"

#include "net/NetAlert.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Analytics.h"
#include "platform/core/DataFolders.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/PushService.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SocialShare.h"
#include "platform/core/TextNumbers.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AppWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "shell/ADViewController.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/MainScreenEntry.h"
#include "shell/MainTabViewController.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"
#include "shell/WebPageHooks.h"

#include <QFile>

namespace {
AppDelegate *g_delegate = nullptr;

const QString kUserInfoFile = QStringLiteral("UserInfo.plist");
const QString kDingYueFile = QStringLiteral("DingYueInfo.plist");

QString setting(const char *key) { return AppConfig::instance().value(QString::fromLatin1(key)); }

// A value as "%@" formats it: numbers as their decimal text, a missing value as "(null)".
QString formatted(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("(null)");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return TextNumbers::doubleText(v.toDouble());
    return v.toString();
}

qint64 integerReading(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return TextNumbers::leadingInt(v.toString());
    return v.toLongLong();
}
}

AppDelegate::AppDelegate()
{
    g_delegate = this;
    connect(&Application::instance(), &Application::willEnterForeground, this,
            &AppDelegate::applicationWillEnterForeground);
    connect(&Application::instance(), &Application::didEnterBackground, this,
            &AppDelegate::applicationDidEnterBackground);
}

AppDelegate::~AppDelegate()
{
    if (g_delegate == this)
        g_delegate = nullptr;
    delete m_globWeb.data();
}

AppDelegate *AppDelegate::ShareDelegate() { return g_delegate; }

AppWindow *AppDelegate::getWindow() const { return m_window; }

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    NetAlert::setPresenter([](const NetAlert::Alert &alert) {
        (new AlertView(alert.title, alert.message, alert.button))->show();
    });

    Preferences::instance().remove(QStringLiteral("deviceToken"));

    // First-run screens and the advert's web page enter the main screen through these.
    QPointer<AppDelegate> self(this);
    MainScreenEntry::setBuilder([self] { if (self) self->setupMainviewController(); });
    WebPageHooks::setMainScreenBuilder([self] { if (self) self->setupMainviewController(); });
    WebPageHooks::setBackGEnterReader([self] { return self ? self->backGEnter() : QString(); });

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

    Application::instance().setApplicationIconBadgeNumber(0);

    m_window = AppWindow::instance();
    Application::instance().watchWindow(m_window);
    m_window->setRootViewController(new ADViewController);

    const int types = PushService::Alert | PushService::Badge | PushService::Sound;
    PushService &push = PushService::current();
    push.registerForRemoteNotificationTypes(types, {});
    push.setupWithOption(launchOptions);
    if (Application::systemVersion() >= 8)
        push.registerUserNotificationSettings(types, {});
    else
        push.registerForRemoteNotifications();

    const QVariantMap payload = launchOptions.value(QString::fromLatin1(RemoteNotificationKey)).toMap();
    const QVariant type = payload.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull())
        m_pushDict = payload;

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
    if (m_mainNav) {
        m_navController = m_mainNav;
        if (m_window && m_window->rootViewController() != m_mainNav)
            m_window->setRootViewController(m_mainNav);
        return;
    }
    auto *left = new LeftViewController;
    left->view()->setGeometry(0, 0, qRound(Screen::width() * 0.75), Screen::height());
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    slider->setLeftVC(left);
    slider->setMainVC(new MainTabViewController);
    auto *nav = new RvNavigationController(slider);
    m_navController = nav;
    m_mainNav = nav;
    if (!m_window)
        m_window = AppWindow::instance();
    m_window->setRootViewController(nav);
}

void AppDelegate::applicationWillEnterForeground()
{
    if (!m_window)
        return;
    auto *advert = new ADViewController(this);
    m_adView = advert;
    m_backGEnter = QStringLiteral("1");
    QWidget *v = advert->view();
    v->setParent(m_window);
    v->setGeometry(m_window->rect());
    v->raise();
    v->show();
    advert->beginAppearanceTransition(true, false);
    advert->endAppearanceTransition();
    Scheduler::current().schedule(ForegroundAdvertMs, advert, [this, advert] { dismissViewController(advert); });
}

void AppDelegate::dismissViewController(ADViewController *advert)
{
    if (!advert)
        return;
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
    SocialShare::current().handleOpenURL(url);
    return true;
}

QVariantMap AppDelegate::takePushDict()
{
    QVariantMap payload;
    payload.swap(m_pushDict);
    return payload;
}

void AppDelegate::releaseWebView()
{
    WebView *web = m_globWeb;
    if (!web)
        return;
    web->loadHtml(QString());
    web->setDelegate(nullptr);
    web->hide();
    web->setParent(nullptr);
}

void AppDelegate::PushToDetailPushPage(const QVariantMap &payload)
{
    const qint64 type = integerReading(payload.value(QStringLiteral("type")));
    const QVariant newsId = payload.value(QStringLiteral("id"));
    const QVariant url = payload.value(QStringLiteral("url"));
    const QVariant classId = payload.value(QStringLiteral("classid"));

    ViewController *screen = nullptr;
    bool wrapped = false;
    switch (type) {
    case 0:
        screen = ClassRegistry::create(QStringLiteral("ColumnNewsDetailsController"));
        if (screen) {
            screen->setProperty("classid", classId);
            screen->setProperty("newsid", newsId);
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
            screen->setProperty("tid", formatted(newsId));
            screen->setProperty("classid", formatted(classId));
        }
        wrapped = true;
        break;
    case 2:
        screen = ClassRegistry::create(QStringLiteral("UqPhotoPagesController"));
        if (screen) {
            screen->setProperty("newsid", newsId);
            screen->setProperty("classid", classId);
            screen->setProperty("newsItemType", QStringLiteral("0"));
            screen->setProperty("clickFrom", QStringLiteral("push"));
        }
        break;
    case 6:
        screen = ClassRegistry::create(QStringLiteral("ZaravevViewController"));
        if (screen) {
            screen->setProperty("urllink", url);
            screen->setProperty("pushtype", QStringLiteral("1"));
        }
        break;
    case 9:
        screen = ClassRegistry::create(QStringLiteral("InteractionViewController"));
        if (screen) {
            screen->setProperty("newsID", formatted(newsId));
            screen->setProperty("classID", classId);
            screen->setProperty("url", url);
            screen->setProperty("pushtype", QStringLiteral("1"));
        }
        wrapped = true;
        break;
    case 10:
        screen = ClassRegistry::create(QStringLiteral("PhotoLiveViewController"));
        if (screen) {
            screen->setProperty("_classid", classId);
            screen->setProperty("_newsid", newsId);
            screen->setProperty("pushtype", QStringLiteral("1"));
        }
        break;
    default:
        break;
    }
    if (!screen)
        return;
    ViewController *presented = screen;
    if (wrapped) {
        auto *nav = new NavigationController(screen);
        nav->setNavigationBarHidden(true);
        presented = nav;
    }
    QHSliderViewController::sharedSliderController()->presentViewController(presented, true);
}

bool AppDelegate::ChekInfo()
{
    const auto record = PropertyList::read(DataFolders::documentsFile(kUserInfoFile));
    return record && record->contains(QStringLiteral("UserName"));
}

void AppDelegate::ClearPersonInfo()
{
    const QString path = DataFolders::documentsFile(kUserInfoFile);
    if (QFile::exists(path))
        QFile::remove(path);
    Preferences::instance().removeKeys({QStringLiteral("UID"), QStringLiteral("UserName"), QStringLiteral("Nick"),
                                        QStringLiteral("token"), QStringLiteral("photo"), QStringLiteral("reTime"),
                                        QStringLiteral("lastVidovAddr")});
}

QString AppDelegate::ChekDingYueVersion(const QVariant &version)
{
    const QString path = DataFolders::documentsFile(kDingYueFile);
    const auto stored = PropertyList::read(path);
    const QVariant storedVersion = stored ? stored->value(QStringLiteral("version")) : QVariant();
    const bool had = storedVersion.isValid() && !storedVersion.isNull();
    if (had && formatted(storedVersion) == formatted(version))
        return QStringLiteral("EQUAL");
    PropertyList::write(path, {{QStringLiteral("version"), version}});
    Preferences::instance().setValue(QStringLiteral("version"), version);
    return had ? QStringLiteral("NOTEQUAL") : QStringLiteral("NOHAVE");
}
