#pragma once
// The account screens' fixture: the whole shell (manual clock, fresh data folder, fake web
// views) with the stand-in server's account scripts behind the app's addresses.

#include "account/AccountHud.h"
#include "net/HttpTransport.h"
#include "net/SignInState.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"
#include "support/AppTest.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

class AccountTest : public AppTest
{
protected:
    static constexpr const char *kLogin = "/app/mobile/bbsapi/zorv_login.php";
    static constexpr const char *kRegister = "/app/mobile/bbsapi/ajax_register.php";
    static constexpr const char *kChangePassword = "/app/mobile/bbsapi/ajax_changepwd.php";
    static constexpr const char *kAvatar = "/api/web/webapi.php";
    static inline const QString kNumber = QStringLiteral("13812345678");
    static inline const QString kPassword = QStringLiteral("qiyu1234");

    void SetUp() override
    {
        AppTest::SetUp();
        AppConfig::instance().reset();
        startServer();
    }
    void TearDown() override
    {
        closeAlerts();
        AppTest::TearDown();
    }

    // Waits for the request off the main thread and takes its result to the screen.
    void settle() { Dispatch::drain(); }

    // The last of the chain of presentations over the main screen, or null.
    ViewController *topPresented() const
    {
        ViewController *top = nullptr;
        for (ViewController *c = rootNav() ? rootNav()->presentedViewController() : nullptr; c; c = c->presentedViewController())
            top = c;
        return top;
    }

    QList<AlertView *> alerts() const { return AlertView::visibleAlerts(); }
    AlertView *lastAlert() const { return alerts().isEmpty() ? nullptr : alerts().last(); }
    void closeAlerts()
    {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        flushDeletes();
    }

    // Back to the news home from wherever a test went: alerts and other windows closed,
    // presentations dismissed, the stack popped, the side menu closed, the news tab chosen.
    void backToNewsHome()
    {
        closeAlerts();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != delegate->getWindow())
                w->close();
        while (topPresented()) {
            rootNav()->dismissViewController(false);
            clock.advance(ViewController::PresentMs);
            flushDeletes();
        }
        rootNav()->popToRootViewControllerAnimated(false);
        slider()->closeSideBar();
        clock.advance(1000);
        tabs()->selectedIndex(0);
        flushDeletes();
    }

    void answer(const char *path, const QJsonObject &reply)
    {
        server->setBehaviour(QString::fromLatin1(path), Behaviour::fixed(StandInReply::json(reply)));
    }

    // The state a sign-in leaves, as the server hands it out.
    void signInAs(const QString &name = kNumber, const QString &token = QStringLiteral("dG9rLTE="))
    {
        ASSERT_TRUE(SignInState::write({QStringLiteral("10001"), name, token, QStringLiteral("http://img.example/a.png"),
                                        QStringLiteral("13800005678"), QStringLiteral("qiyu-forum/1.0")}));
    }

    static int modeOf(const QString &path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }

};

#include "account/ZorvDL.h"
#include "platform/core/JsonView.h"

// Signs the sample reader in with the stand-in server, as the sign-in screen would.
inline void signInThroughServer(const QString &name, const QString &password)
{
    const auto reply = ZorvDL::LoginToUserToWeb(name, password);
    ASSERT_TRUE(ZorvDL::isAccepted(reply));
    const JsonView r(*reply);
    ASSERT_TRUE(ZorvDL::writeUserDateInfile(r.text("username"), r.text("uid"), r.text("auth"), r.text("photo"),
                                            r.text("mobile"), r.text("user_agent")));
}
