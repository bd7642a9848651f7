// The push history against the stand-in server: paging by `totalpages`, its toasts, the form it
// posts, row kinds, taps and leaving.
#include "detail/ColumnNewsDetailsController.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/PushInfoViewController.h"
#include "HomeTestSupport.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <QPointer>

namespace {

// Builds one push-history item as JSON from fixed defaults, with the title made from the ID. Each
// key in `extra` is inserted afterwards, and QJsonObject::insert replaces an existing key, so
// `extra` overrides defaults. For example, pushItem("5", {{"IsAtlas", "1"}}) keeps every default
// except IsAtlas, which becomes "1".
QJsonObject pushItem(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"ID", id}, {"ClassID", "2361"}, {"title", "推送稿件" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0},
                  {"pic", ""}, {"show", "7"}, {"PublishTime", "2024-05-28 20:00:00"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Gets the item model behind a row frame by trying the three row frame types in turn. A frame of
// any other type gives nullptr.
std::shared_ptr<IndexNewsItemModel> pushRowItem(const std::shared_ptr<BaseNewsItemFrame> &frame)
{
    if (auto f = std::dynamic_pointer_cast<IndexNewsItemFrame>(frame))
        return f->newsItemModel();
    if (auto f = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame))
        return f->newsItemModel();
    if (auto f = std::dynamic_pointer_cast<AtlasNewsItemFrame>(frame))
        return f->newsItemModel();
    return nullptr;
}

// The fixture makes its own Analytics member the current one for each test, so that tests can read
// the page events the screen reports.
class PushInfoTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Analytics::setCurrent(&analytics);
    }
    void TearDown() override
    {
        // The current pointer is cleared before the base teardown, so the global never points at
        // this fixture's member once the fixture is gone.
        Analytics::setCurrent(nullptr);
        HomeServerTest::TearDown();
    }
    // Pages answered by `pages` (items per page number; a page missing from it has none) and
    // `totalpages`; pages listed in `failing` answer with statecode 0.
    void servePages(QMap<qint64, QJsonArray> pages, qint64 totalpages, QList<qint64> *failing = nullptr)
    {
        // `pages` and `totalpages` are captured by value, but `failing` is captured by pointer.
        // This lets a test add or clear failing pages after serving, so the list must live as long
        // as requests can arrive. The page comes from the posted form's "page" field. An absent
        // page in `pages` answers with an empty array, and `totalpages` is sent as a string.
        server().onAction(QStringLiteral("get_push_list"), [pages, totalpages, failing](const RecordedRequest &r) {
            const qint64 page = r.form.value(QStringLiteral("page")).toLongLong();
            if (failing && failing->contains(page))
                return StandInReply::refused(QStringLiteral("失败"));
            return StandInReply::json(QJsonObject{
                {"statecode", "1"},
                {"data", QJsonObject{{"value", pages.value(page)}, {"totalpages", QString::number(totalpages)}}}});
        });
    }
    // Items with consecutive IDs; for example, itemsFrom(10, 3) gives IDs "10", "11" and "12".
    static QJsonArray itemsFrom(int first, int count)
    {
        QJsonArray a;
        for (int i = 0; i < count; ++i)
            a.append(pushItem(QString::number(first + i)));
        return a;
    }
    // Puts a fresh navigation controller with a plain root into the window and pushes the screen
    // without animation. It then loads the screen's view, which the tests expect to send the first
    // page request, and drains dispatch so that reply is handled before returning.
    PushInfoViewController *open()
    {
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        auto *screen = new PushInfoViewController;
        nav->pushViewController(screen, false);
        screen->view();
        Dispatch::drain();
        return screen;
    }
    // Returns the toasts shown now, then moves the clock past the toast lifetime and runs deferred
    // deletes. This clears them away, so the next call sees only toasts raised after this one.
    QStringList takeToasts(QWidget *view)
    {
        const QStringList texts = toasts(view);
        clock.advance(ApplicationUtils::kToastMs + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texts;
    }
    // The "page" field of every push-list request, in the order the requests were sent.
    QStringList pagesAsked()
    {
        QStringList pages;
        for (const RecordedRequest &r : server().requestsFor(QStringLiteral("get_push_list")))
            pages << r.form.value(QStringLiteral("page"));
        return pages;
    }
    // Row IDs in display order; an item without an ID gives an empty string.
    QStringList rowIds(PushInfoViewController *screen)
    {
        QStringList ids;
        for (const auto &f : screen->newsItemFrames())
            ids << pushRowItem(f)->ID.value_or(QString());
        return ids;
    }
    void loadMore(PushInfoViewController *screen)
    {
        screen->loadMore();
        Dispatch::drain();
    }

    Analytics analytics;
    NavigationController *nav = nullptr; // the window's root: the window disposes of it
};

// Three pages: the pull-down leaves page 1 next, pull-ups ask 1 and 2, then page 3 again and
// again, saying there is no more when it brings nothing.
TEST_F(PushInfoTest, ThreePagesThenTheLastPageIsAskedAgain)
{
    // Pages 0, 1 and 2 hold 10, 10 and 4 items, and the reply declares 3 pages.
    servePages({{0, itemsFrom(0, 10)}, {1, itemsFrom(10, 10)}, {2, itemsFrom(20, 4)}}, 3);
    PushInfoViewController *screen = open();
    // After the first load of page 0, the current page is the next one to ask for.
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->totalpages(), 3);
    EXPECT_EQ(screen->newsItemFrames().size(), 10);
    EXPECT_TRUE(takeToasts(screen->view()).isEmpty());

    // These pull-ups ask for pages 1 and 2, giving 10 + 10 + 4 = 24 rows with page 3 next.
    loadMore(screen);
    loadMore(screen);
    EXPECT_EQ(screen->currentPage(), 3);
    EXPECT_EQ(screen->newsItemFrames().size(), 24);
    EXPECT_TRUE(takeToasts(screen->view()).isEmpty());
    // Page 3 has no items, so the toast says there is no more. The page number stays at 3, which
    // is why the next pull-up asks for 3 again.
    loadMore(screen);
    EXPECT_EQ(takeToasts(screen->view()), QStringList{PushInfoViewController::NoMoreText});
    loadMore(screen);
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "1", "2", "3", "3"}));
    EXPECT_EQ(screen->newsItemFrames().size(), 24);
    // The footer stops spinning even when a pull-up brings nothing.
    EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());

    // A pull-down starts again at page 0 and replaces the rows.
    screen->refreshHeader()->beginRefreshing();
    Dispatch::drain();
    EXPECT_EQ(screen->newsItemFrames().size(), 10);
    EXPECT_EQ(rowIds(screen).first(), QStringLiteral("0"));
    EXPECT_EQ(screen->currentPage(), 1);
}

// No page count: the page number stays 0, and a pull-up asks page 0 again and replaces the rows.
TEST_F(PushInfoTest, NoPageCountReplacesTheRowsWithPageZero)
{
    // With a page count of 0, the page number is never advanced. The pull-up therefore asks for
    // page 0 again, and its rows replace the old ones rather than being added: 3 rows, not 6.
    servePages({{0, itemsFrom(0, 3)}}, 0);
    PushInfoViewController *screen = open();
    EXPECT_EQ(screen->currentPage(), 0);
    loadMore(screen);
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "0"}));
    EXPECT_EQ(rowIds(screen), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(takeToasts(screen->view()), QStringList{PushInfoViewController::NoMoreText});
}

// A failed pull-up says there is no more only when no pull-up before it brought items.
TEST_F(PushInfoTest, FailedPullUpToastsOnlyWithoutAnEarlierPageOfItems)
{
    const struct {
        const char *name;
        bool earlierPageBroughtItems;
        bool toast;
    } cases[] = {{"first pull-up fails", false, true}, {"after a page of items", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> failing;
        // Five pages are declared but only pages 0 to 2 hold items. The failing list starts empty,
        // so the opening load succeeds.
        servePages({{0, itemsFrom(0, 10)}, {1, itemsFrom(10, 10)}, {2, itemsFrom(20, 10)}}, 5, &failing);
        PushInfoViewController *screen = open();
        if (c.earlierPageBroughtItems)
            loadMore(screen);
        // Discards the toasts from opening or from the earlier pull-up, so only the failing
        // pull-up's toasts are counted.
        takeToasts(screen->view());
        const qint64 before = screen->currentPage();
        const QStringList rows = rowIds(screen);
        // `before` is the page the next pull-up will ask for, so that request is refused.
        failing << before;
        loadMore(screen);
        EXPECT_EQ(takeToasts(screen->view()).contains(PushInfoViewController::NoMoreText), c.toast);
        // The failure must leave both the page number and the rows as they were.
        EXPECT_EQ(screen->currentPage(), before);
        EXPECT_EQ(rowIds(screen), rows);
        // With the failure removed, the retry must ask for the same page, which shows the failed
        // pull-up did not advance it.
        failing.clear();
        loadMore(screen);
        EXPECT_EQ(pagesAsked().last(), QString::number(before));
    }
}

TEST_F(PushInfoTest, RefreshSaysWhenThereIsNothingAndAFailureKeepsTheRows)
{
    // An empty first page with no page count is announced with the empty-history toast.
    servePages({}, 0);
    PushInfoViewController *screen = open();
    EXPECT_EQ(takeToasts(screen->view()), QStringList{PushInfoViewController::EmptyText});

    servePages({{0, itemsFrom(0, 4)}}, 1);
    screen->refresh();
    Dispatch::drain();
    ASSERT_EQ(screen->newsItemFrames().size(), 4);
    EXPECT_TRUE(takeToasts(screen->view()).isEmpty());

    // Two kinds of failed refresh, a reply that is not JSON and a refused reply, must each keep
    // the four rows, show no toast and stop the header's refreshing.
    for (const Behaviour &b : {Behaviour::notJson(), Behaviour::fixed(StandInReply::refused(QStringLiteral("否")))}) {
        server().setBehaviour(StandInServer::kContentScript, b);
        screen->refresh();
        Dispatch::drain();
        EXPECT_EQ(screen->newsItemFrames().size(), 4);
        EXPECT_TRUE(takeToasts(screen->view()).isEmpty());
        EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
    }
}

TEST_F(PushInfoTest, FormCarriesTheRegistrationIdOrAnEmptyOne)
{
    servePages({{0, itemsFrom(0, 1)}}, 1);
    const struct {
        const char *stored; // nullptr: none stored yet
        const char *sent;
    } cases[] = {{"reg-42", "reg-42"}, {nullptr, ""}};
    for (const auto &c : cases) {
        // Each case either stores a registration ID or removes it, and expects it as `userid` or
        // as an empty string.
        if (c.stored)
            setPref("registrationID", QString::fromLatin1(c.stored));
        else
            Preferences::instance().remove(QStringLiteral("registrationID"));
        // Clearing earlier requests means each case sees exactly the one request its own opening
        // sends.
        server().clearRequests();
        open();
        const auto requests = server().requestsFor(QStringLiteral("get_push_list"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, QString::fromLatin1(StandInServer::kContentScript));
        // The form must hold exactly these four fields, with the first request asking for page
        // "0".
        EXPECT_EQ(requests[0].form, (QMap<QString, QString>{{"action", "get_push_list"}, {"version", "3.9"},
                                                            {"userid", QString::fromLatin1(c.sent)}, {"page", "0"}}));
    }
}

// Rows: no adverts; kind 4 by the item's own column, 5 for flag 3, else 0.
TEST_F(PushInfoTest, RowKinds)
{
    // Item 1 uses the defaults, item 2 uses another column, item 3 has flag 3, item 4 has IsAtlas
    // "7" and a Url, and items 5 and 6 are an atlas and a big picture in that column. The expected
    // kinds show column 2373 giving 4 for items 2 and 6 but 0 for the atlas item 5.
    const QList<IndexNewsItemModel> items = ModelMapper::listFromJson<IndexNewsItemModel>(QJsonArray{
        pushItem("1"), pushItem("2", {{"ClassID", "2373"}}), pushItem("3", {{"flag", 3}}),
        pushItem("4", {{"IsAtlas", "7"}, {"Url", "http://a.example/ad"}}), pushItem("5", {{"IsAtlas", "1"}, {"ClassID", "2373"}}),
        pushItem("6", {{"IsBigPic", 1}, {"ClassID", "2373"}})});
    const auto frames = PushInfoViewController::newsItemFramesWithNewsItems(items);
    QList<qint32> kinds;
    for (const auto &f : frames)
        kinds << rowDetailKind(f);
    EXPECT_EQ(kinds, (QList<qint32>{0, 4, 5, 0, 0, 4}));
    // Item 4, despite its IsAtlas value and Url, still becomes a plain index row.
    EXPECT_EQ(typeid(*frames[3]), typeid(IndexNewsItemFrame));
}

TEST_F(PushInfoTest, TapsOpenTheRowsScreenOrStayAndBothDeselect)
{
    // The stand-in article screen goes again when the case ends, the real one coming back.
    struct Restore {
        ~Restore() { ClassRegistry::add(QStringLiteral("ColumnNewsDetailsController"), [] { return new ColumnNewsDetailsController; }); }
    } restore;
    // Registers a plain controller named "article" so the test can recognise the screen a tap
    // opens.
    ClassRegistry::add(QStringLiteral("ColumnNewsDetailsController"), [] {
        auto *screen = new ViewController;
        screen->setObjectName(QStringLiteral("article"));
        return screen;
    });
    servePages({{0, QJsonArray{pushItem("1"), pushItem("2", {{"IsAtlas", "3"}})}}}, 1);
    PushInfoViewController *screen = open();
    TableView *table = screen->table_view();

    // Selecting first lets the test check that the tap handler clears the selection.
    table->selectRow({0, 1});
    screen->didSelectRow(table, {0, 1}); // a kind that opens nothing
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(table->indexPathForSelectedRow());

    table->selectRow({0, 0});
    screen->didSelectRow(table, {0, 0});
    // Advancing by the slide time lets the push animation finish before the top controller is
    // checked.
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController()->objectName(), QStringLiteral("article"));
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

// Pushed (the left menu's way) back pops; presented in a navigation controller of its own (the
// personal centre's way) back dismisses.
TEST_F(PushInfoTest, BackPopsOrDismissesByHowTheScreenCame)
{
    servePages({}, 0);
    PushInfoViewController *pushed = open();
    EXPECT_EQ(pushed->titleButton()->title(), QStringLiteral("24小时要闻"));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    pushed->backButton()->click();
    // After the pop animation, only the root is left, and the screen's page end has been reported.
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(analytics.pageEnds().contains(QStringLiteral("推送")));

    // The second screen sits in a navigation controller of its own, presented over the first, so
    // going back must dismiss it instead of popping.
    auto *presented = new PushInfoViewController;
    nav->topViewController()->presentViewController(new NavigationController(presented), false);
    presented->view();
    Dispatch::drain();
    ASSERT_TRUE(nav->presentedViewController());
    presented->backHome();
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

// A reply that comes after the screen has gone changes nothing: an empty history, which the
// screen would have announced, shows no toast anywhere and asks for nothing more.
TEST_F(PushInfoTest, LateReplyAfterTheScreenHasGone)
{
    servePages({}, 1);
    // Delaying replies keeps the first reply from arriving until after the screen has been
    // destroyed.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(200));
    nav = new NavigationController(new ViewController);
    AppWindow::instance()->setRootViewController(nav);
    auto *screen = new PushInfoViewController;
    nav->pushViewController(screen, false);
    screen->view();
    QPointer<PushInfoViewController> watched(screen);
    // Replacing the window's root releases the old navigation controller, and running deferred
    // deletes destroys the screen with it.
    AppWindow::instance()->setRootViewController(new ViewController);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watched); // gone before its reply
    // Draining now delivers the late empty reply to nobody.
    Dispatch::drain();
    // Only the opening request was sent, so the late reply triggered no further request.
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_push_list")).size(), 1u);
    int toastsShown = 0;
    // Counts toast overlays across every widget, not just the screen's view, which no longer
    // exists.
    for (QWidget *w : QApplication::allWidgets())
        toastsShown += qobject_cast<ToastOverlay *>(w) ? 1 : 0;
    EXPECT_EQ(toastsShown, 0);
}

}
