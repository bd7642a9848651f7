/*
 * Fixture for the article screen tests. SetUp installs the member Analytics, sets the guide
 * preference and builds a navigation controller sized to the screen over a plain home controller,
 * already shown. open gives a screen the ids a list would, pushes it without animation, drains the
 * queue so its article arrives, then starts and finishes the fake page load at the page base URL.
 * The other helpers reach that fake view, its last page and its toasts, or store a column record.
 * TearDown resets the global probe, day source and UserMgrInfo flags before disposing of the
 * navigation stack.
 */
#pragma once
// An article screen of any variant pushed on a navigation controller as the lists push it,
// against the stand-in server, with fake page views and the manual clock.

#include "DBHelper/DBUtils.h"
#include "detail/ColumnSubscription.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsDetail.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Screen.h"
#include "shell/WebPageTest.h"
#include "support/ToastTexts.h"
#include "utils/ToastOverlay.h"
#include "utils/UserMgrInfo.h"

class ArticleScreenTest : public WebPageTest
{
protected:
    using Variant = GeneralNewsDetailsController::Variant;

    static inline const QString News = QStringLiteral("2361001");  // its column subscribed (ClassStore 1)
    static inline const QString Video = QStringLiteral("2361004"); // its column not subscribed
    static inline const QString Column = QStringLiteral("2361");

    void SetUp() override
    {
        WebPageTest::SetUp();
        Analytics::setCurrent(&analytics);
        // Set before any screen is pushed, so every screen already sees it when it first appears.
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        home = new ViewController;
        nav = new NavigationController(home);
        nav->view()->resize(Screen::size());
        // The appearance transition is begun and ended so the navigation controller counts as
        // shown; screens pushed later appear as they would in the app.
        nav->beginAppearanceTransition(true, false);
        nav->endAppearanceTransition();
    }
    void TearDown() override
    {
        // The probe, the day source and these flags are global, so resetting them keeps one test's
        // values out of the next.
        Reachability::setProbe({});
        ColumnSubscription::setToday({});
        UserMgrInfo &flags = *UserMgrInfo::instance();
        flags.showComment = flags.shoucangReload = flags.newsDetailColumnReload = false;
        nav->dispose();
        delete nav;
        // Cleared after the stack is disposed, so no pointer to the member analytics outlives the
        // fixture.
        Analytics::setCurrent(nullptr);
        WebPageTest::TearDown();
    }

    // Pushes `screen` with the ids a list gives it and lets its article arrive and its page load.
    template <typename Screen>
    Screen *open(Screen *screen, const QString &id, qint64 type = 0, const QString &classId = Column)
    {
        screen->newsid = id;
        screen->classid = classId;
        screen->newsItemType = type;
        nav->pushViewController(screen, false);
        // The article request is answered before the fake load starts; finishLoad then ends the
        // load at pageBaseUrl.
        Dispatch::drain();
        webOf(screen)->startLoad();
        webOf(screen)->finishLoad(HandleNewsDetail::pageBaseUrl());
        return screen;
    }
    GeneralNewsDetailsController *openNews(const QString &id, qint64 type = 0)
    {
        return open(new GeneralNewsDetailsController, id, type);
    }
    static FakeWebView *webOf(GeneralNewsDetailsController *screen)
    {
        // qobject_cast yields null when the screen's web view is not a FakeWebView.
        return qobject_cast<FakeWebView *>(screen->web());
    }
    static QString page(GeneralNewsDetailsController *screen)
    {
        const QStringList html = webOf(screen)->loadedHtml();
        // Only the last HTML loaded is returned, or an empty string when nothing was loaded.
        return html.isEmpty() ? QString() : html.last();
    }
    static void tap(GeneralNewsDetailsController *screen, const QString &handler, const QJsonValue &data = QString())
    {
        webOf(screen)->callAppHandler(handler, data, false);
        // Drained, so the handler's effects are visible when tap returns.
        Dispatch::drain();
    }
    // The short messages on a view, oldest first.
    static QStringList toasts(QWidget *view) { return toastTexts(view); }
    // Stores a record for Column titled "要闻", with the given defults and, by default, no flag; it
    // returns the record as it was built.
    static ColumnItem storeColumn(const QString &defults, const std::optional<QString> &flag = std::nullopt)
    {
        ColumnItem record;
        record.classid = Column;
        record.title = QStringLiteral("要闻");
        record.defults = defults;
        record.flag = flag;
        DBUtils::sharedManager()->addSingleColumnItem(record);
        return record;
    }

    Analytics analytics;
    ViewController *home = nullptr;
    NavigationController *nav = nullptr;
};
