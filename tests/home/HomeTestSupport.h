/*
 * Gives the home and news-list tests one fixture. Each case installs the fixture's ManualScheduler
 * as the current scheduler and clears the animation log and three shared user flags. Teardown
 * undoes this in order: it drains dispatched work, finishes animations, destroys the app window,
 * flushes deferred deletes, and restores the reachability probe and scheduler, all before the base
 * server teardown. Helpers split recorded get_news_list requests into banner and page requests by
 * whether the form has a page field. Other helpers build NewsColumn values and replace the stored
 * column list.
 */
#pragma once
// Screens of the news home against the stand-in server, on the manual clock.

#include "DBHelper/DBUtils.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Animator.h"
#include "server/StandInServer.h"
#include "support/TestSupport.h"
#include "support/ToastTexts.h"
#include "utils/ToastOverlay.h"
#include "utils/UserMgrInfo.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include "support/QtPrinters.h"

// Screens held by a test go through their teardown before they are deleted.
struct DisposeScreen
{
    // Calls dispose before delete so the screen's teardown runs while it is whole; unique_ptr
    // never calls the deleter on a null pointer, so a null screen needs no check.
    void operator()(ViewController *screen) const
    {
        screen->dispose();
        delete screen;
    }
};
template <class T>
using ScreenPtr = std::unique_ptr<T, DisposeScreen>;

// The detail kind a news row's layout hands to the router (-1 for other layouts).
inline qint32 rowDetailKind(const std::shared_ptr<BaseNewsItemFrame> &frame)
{
    // Tries the three layouts that carry a detail kind in turn; a null frame, or a frame of any
    // other type, fails all three casts and gives -1.
    if (auto f = std::dynamic_pointer_cast<IndexNewsItemFrame>(frame))
        return f->newsItemType();
    if (auto f = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame))
        return f->newsItemType();
    if (auto f = std::dynamic_pointer_cast<AtlasNewsItemFrame>(frame))
        return f->newsItemType();
    return -1;
}

class HomeServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Set before any screen is made, so screens built in a case schedule against the manual
        // clock and move only when the case calls clock.advance.
        Scheduler::setCurrent(&clock);
        Animator::clearLog();
        resetFlags();
    }
    void TearDown() override
    {
        // Queued work and animations are finished before the window is destroyed, and deferred
        // deletes are flushed before the scheduler is unset, so leftovers do not run after the
        // window or clock is gone.
        Dispatch::drain();
        Animator::finishAll();
        AppWindow::destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Reachability::setProbe({});
        Scheduler::setCurrent(nullptr);
        resetFlags();
        ServerTest::TearDown();
    }
    // Runs in both SetUp and TearDown so a city choice, reload request or ad flag set by one case
    // is not seen by the next.
    static void resetFlags()
    {
        UserMgrInfo::instance()->reloadTableData = false;
        UserMgrInfo::instance()->cityModel.reset();
        UserMgrInfo::instance()->advSend = false;
    }
    static void goOffline() { Reachability::setProbe([] { return false; }); }
    static void setPref(const char *key, const QString &value)
    {
        Preferences::instance().setString(QString::fromLatin1(key), value);
    }
    static QString pref(const char *key) { return Preferences::instance().string(QString::fromLatin1(key)); }

    // The texts of the toasts standing over `view`.
    static QStringList toasts(QWidget *view) { return toastTexts(view); }
    std::vector<RecordedRequest> newsListRequests() { return server().requestsFor(QStringLiteral("get_news_list")); }
    // The banner requests: the list operation without a page.
    std::vector<RecordedRequest> bannerRequests()
    {
        std::vector<RecordedRequest> banners;
        for (const RecordedRequest &r : newsListRequests())
            if (!r.form.contains(QStringLiteral("page")))
                banners.push_back(r);
        return banners;
    }
    // The complement of bannerRequests: every get_news_list request whose form has a page field,
    // in recorded order.
    std::vector<RecordedRequest> pageRequests()
    {
        std::vector<RecordedRequest> pages;
        for (const RecordedRequest &r : newsListRequests())
            if (r.form.contains(QStringLiteral("page")))
                pages.push_back(r);
        return pages;
    }

    static NewsColumn column(const QString &classid, const QString &title, const QString &subscribe,
                             const QString &focus = QString(), qint64 orders = 0)
    {
        NewsColumn c;
        c.classid = classid;
        c.title = title;
        c.subscribe = subscribe;
        // flag is always "0"; focus defaults to an empty id and orders to 0.
        c.flag = QStringLiteral("0");
        c.foucusId = focus;
        c.orders = orders;
        return c;
    }
    static void storeColumns(const QList<NewsColumn> &columns)
    {
        DBUtils::sharedManager()->clearAllFirstColumnListItem();
        for (const NewsColumn &c : columns)
            DBUtils::sharedManager()->addNewsColumnItem(c);
    }

    ManualScheduler clock;
};

