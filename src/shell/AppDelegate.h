#pragma once

#include "platform/ui/AppWindow.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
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

    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the running app (nullptr before one exists).
    static AppDelegate *ShareDelegate();
    // Whether a user is signed in: the sign-in record holds a user name.
    static bool ChekInfo();
    // Signs the user out on this device: the record and the user's preference keys go.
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

    // Builds the main screen (left menu, tabs, side-menu container, root navigation controller)
    // and makes it the window's root, with no transition. Built once; a later call only makes the
    // built one the root again.
    void setupMainviewController();
    bool isMainScreenBuilt() const { return m_mainNav != nullptr; }

    // Opens the screen a push payload names, presented from the side-menu container. The screen is
    // made by class name and gets the payload's values as properties under the names it declares
    // (classid, newsid, tid, imgurl, urllink, ...) and the marker that makes its back a dismissal
    // (classFrom "1", pushtype "1", clickFrom "push").
    void PushToDetailPushPage(const QVariantMap &payload);

    AppWindow *getWindow() const;
    WebView *getWebView() const { return m_globWeb; }
    // Empties the shared web view and takes it out of the screen that showed it.
    void releaseWebView();
    NavigationController *navController() const { return m_navController; }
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
