#pragma once
// Opening an article screen over the main screen of a launched app, drawn by the real page
// engine: the end-to-end tests of article pages start here.
#include "detail/GeneralNewsDetailsController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/WebView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <QWebEngineProfile>

class ArticleInEngineTest : public AppTest
{
protected:
    // The app's addresses at its own stand-in server, its pages drawn by the real page engine.
    void useStandInAndRealEngine()
    {
        AppConfig::instance().reset();
        startServer();
        WebView::setFactory({});
    }
    // A screen reader runs as the app starts: the page engine is told before its first page. The
    // engine hears that once a process, as it starts: where an earlier test of this program started
    // it already, Qt is told of the screen reader as of one that started after the app, which the
    // engine follows as well. (Undone by screenReaderGone, in the test's TearDown.)
    static void screenReaderRuns()
    {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        Accessible::preparePageEngine();
        if (qApp->findChild<QWebEngineProfile *>(QString(), Qt::FindDirectChildrenOnly))
            QAccessible::setActive(true);
    }
    static void screenReaderGone()
    {
        QAccessible::setActive(false);
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }
    // Launches the app without its first-run hints and pushes the article `newsid` of column
    // `classid`; nullptr when the page engine does not start here (the caller skips).
    GeneralNewsDetailsController *openArticle(const QString &newsid, const QString &classid)
    {
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        return pushArticle(newsid, classid);
    }
    // Pushes the article `newsid` of column `classid` on the launched app's root navigation and
    // waits for its page, standing at its text size; nullptr when the page engine does not show it.
    GeneralNewsDetailsController *pushArticle(const QString &newsid, const QString &classid)
    {
        auto *screen = qobject_cast<GeneralNewsDetailsController *>(
            ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
        if (!screen) {
            ADD_FAILURE() << "no article screen";
            return nullptr;
        }
        screen->setProperty("newsid", newsid);
        screen->setProperty("classid", classid);
        rootNav()->pushViewController(screen, false);
        if (!waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); })
            || !waitForLaidOut(*screen->web()))
            return nullptr;
        return screen;
    }
};

// The same at a phone size, against the app's own stand-in server and the real page engine;
// screenshots named by the phone's width.
class ArticleInEngineOnPhone : public PhoneSized<ArticleInEngineTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        useStandInAndRealEngine();
    }
    QString sized(const char *name) const
    {
        return QStringLiteral("%1-%2.png").arg(QLatin1StringView(name)).arg(GetParam().width());
    }
};
