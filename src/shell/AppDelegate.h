#pragma once

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/pageengine/WebView.h"
#include "shell/ADViewController.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

// The application delegate: owns what lives for the whole run (the window, the root navigation
// controller once the main screen is built, the one shared web view, the push that launched the
// app) and answers the platform's lifecycle callbacks. Its class operations tell whether a user
// is signed in, sign out, and keep the column data's version.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Launch option holding the push payload that started the app.
    static constexpr const char *RemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr int ForegroundAdvertMs = 2100;
    static constexpr int PushAlertTag = 10001;
    static constexpr int PushRouteDelayMs = 500;

    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the running app (nullptr before one exists).
    static AppDelegate *ShareDelegate();
    // Whether a user is signed in: the sign-in record holds a user name.
    static bool ChekInfo();
    // Signs the user out on this device: the record and every sign-in key go, written through.
    static void ClearPersonInfo();
    // Compares the server's column-data version with the stored one and stores the new one:
    // "EQUAL", "NOTEQUAL" or "NOHAVE".
    static QString ChekDingYueVersion(const QVariant &version);

    // --- platform callbacks
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    void applicationWillEnterForeground();
    void applicationDidEnterBackground();
    bool handleOpenURL(const QUrl &url);
    bool openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation);
    void didRegisterUserNotificationSettings();
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    // A push while the app runs. With the window in front the "要闻推送" alert asks first; with
    // the window minimised or behind another one the desktop's notification service shows it
    // (when there is one), and activating it opens the push's screen with the window brought
    // forward; a minimised window without such a service opens the screen at once.
    void didReceiveRemoteNotification(const QVariantMap &payload);
    // The reader opened a push from outside the window (the desktop's notification, or a later
    // start of the app from a push): the window comes to the front and the push's screen opens.
    void didOpenRemoteNotification(const QVariantMap &payload);
    // Restores a minimised window and brings it to the front.
    void bringWindowForward();
    // The push alert's answer: "点击查看" (index 1) opens the latest payload 0.5 s later.
    void alertViewClickedButtonAtIndex(int tag, int index);

    // Builds the main screen (left menu, tabs, side-menu container, root navigation controller)
    // and makes it the window's root, with no transition. Built once; a later call only makes the
    // built one the root again.
    void setupMainviewController();
    bool isMainScreenBuilt() const { return m_mainNav != nullptr; }

    // Opens the screen a push payload names, presented from the side-menu container. Before the
    // main screen exists the payload waits (as the launch push does) and opens once it is built.
    void PushToDetailPushPage(const QVariantMap &payload);

    AppWindow *getWindow() const;
    WebView *getWebView() const { return m_globWeb; }
    // Empties the shared web view and takes it out of the screen that showed it.
    void releaseWebView();
    // The navigation controller set last; the root one once what was set has gone.
    NavigationController *navController() const { return m_navController ? m_navController : m_mainNav; }
    void setNavController(NavigationController *controller) { m_navController = controller; }
    QVariantMap pushDict() const { return m_pushDict; }
    // The pending launch push, handed out once.
    QVariantMap takePushDict();
    QVariantMap pushUserInfo() const { return m_pushUserInfo; }
    QString backGEnter() const { return m_backGEnter; }
    ADViewController *adView() const { return m_adView; }
    bool getTouch() const { return m_touch; }
    void setTouch(bool touch) { m_touch = touch; }
    QRectF getThumbRect() const { return m_thumbRect; }
    void setThumbRect(const QRectF &rect) { m_thumbRect = rect; }

private:
    void dismissViewController(ADViewController *advert);
    // Opens the last received payload when it names a screen; else clears the pending alerts.
    void openReceivedPush();
    // What a push does in the window itself: the alert, or in the background the screen at once.
    void answerPushInside();

    QPointer<AppWindow> m_window;
    QPointer<NavigationController> m_navController;
    QPointer<NavigationController> m_mainNav;
    QPointer<WebView> m_globWeb; // no parent: owned here until a screen takes it in
    QVariantMap m_pushDict;
    QVariantMap m_pushUserInfo;
    QString m_backGEnter;
    QPointer<ADViewController> m_adView;
    bool m_touch = false;
    QRectF m_thumbRect;
};
