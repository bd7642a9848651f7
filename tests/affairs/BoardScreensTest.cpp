// The board's home page, its filtered list and the reader's own items against the stand-in
// server: what each asks the server, what it shows, and that a reply overtaken by a newer load
// (a pull, a filter or a segment chosen meanwhile) never shows.
#include "affairs/MyCollectCell.h"
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffListViewController.h"
#include "affairs/TipOffRowCell.h"
#include "affairs/TipOffSegmentedControl.h"
#include "affairs/TipOffViewController.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "DBHelper/PoliticsIndexDao.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "home/HomeTestSupport.h"
#include "home/RowPictures.h"
#include "net/PoliticsManager.h"
#include "net/RequestFields.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "shell/ClassRegistry.h"
#include "ui/DropDownListView.h"
#include "ui/HudOverlay.h"

#include <QTest>

#include <SQLiteCpp/Database.h>

#include <condition_variable>
#include <mutex>

namespace {

// Holds a stand-in reply until the test lets it go.
class ReplyGate
{
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    // The flag is set under the lock, so a waiter checking its predicate cannot miss it; notifying
    // after the lock is released lets woken waiters take the mutex straight away.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // One-shot: starts closed and nothing sets it back to false, so once opened every later wait()
    // returns at once.
    bool m_open = false;
};

// Pictures stay placeholders: no downloads.
class QuietRowPictures : public RowPictures
{
public:
    // Sets the placeholder and calls `done` at once, before returning, so rows lay out in the same
    // turn with no download; the URL argument is ignored.
    void show(ImageView *view, const QString &, const QPixmap &placeholder, Done done) override
    {
        view->setImage(placeholder);
        if (done)
            done();
    }
};

// One item in the shape the board replies use; `pictures` adds that many image entries, e.g.
// boardRecord("5", 2) gives imgs ".../5-0.jpg" and ".../5-1.jpg" and the title "岑问条目5".
QJsonObject boardRecord(const QString &id, int pictures = 0)
{
    QJsonArray imgs;
    for (int i = 0; i < pictures; ++i)
        imgs.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:9/%1-%2.jpg").arg(id).arg(i)}});
    return {{"id", id}, {"isNews", "0"}, {"title", "岑问条目" + id}, {"cat_name", "投诉"}, {"location", "汐城市"},
            {"views", "12"}, {"format_time", "05-06 20:12"}, {"content", "评论" + id}, {"imgs", imgs}};
}

// One record per id, in the given order, each without pictures.
QJsonArray records(const QStringList &ids)
{
    QJsonArray a;
    for (const QString &id : ids)
        a.append(boardRecord(id));
    return a;
}

// Wraps items in the list envelope with a numeric statecode 1; the home-page tests send the
// statecode as the text "1" instead.
StandInReply listOf(const QJsonArray &items)
{
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", items}});
}

// A missing id becomes an empty string rather than being skipped, so positions in the result still
// match the items.
QStringList ids(const QList<PoliticsItem> &items)
{
    QStringList out;
    for (const PoliticsItem &item : items)
        out << item.id.value_or(QString());
    return out;
}

// An absent list gives the single marker "(none)", so comparing it with expected ids fails with a
// readable value instead of dereferencing an empty optional.
QStringList ids(const std::optional<QList<PoliticsItem>> &items) { return items ? ids(*items) : QStringList{"(none)"}; }

class BoardScreensTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        RowPictures::setCurrent(&quietPictures);
        // The flag lives on a shared singleton and one test raises it, so it is reset both here
        // and in TearDown to keep tests independent.
        UserMgrInfo::instance()->collectListReload = false;
        // Each test gets a fresh stack whose bottom is a plain screen, so popping a pushed screen
        // always leaves something on top.
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
    }
    void TearDown() override
    {
        Dispatch::drain();
        UserMgrInfo::instance()->collectListReload = false;
        RowPictures::setCurrent(nullptr);
        HomeServerTest::TearDown();
    }
    // Pushes without animation and forces the view to load, which starts the screen's first
    // request; with `settle` false the replies stay queued, so the state before the reply can be
    // checked.
    template <class Screen>
    Screen *push(Screen *screen, bool settle = true)
    {
        nav->pushViewController(screen, false);
        screen->view();
        if (settle)
            Dispatch::drain();
        return screen;
    }
    // Waits (in real time, bounded) until the stand-in has seen `count` requests of `op`.
    bool waitForRequests(const char *op, size_t count)
    {
        // qWaitFor keeps the event loop turning for up to 5000 ms and returns false on timeout;
        // callers ASSERT on it so a stuck request ends the test.
        return QTest::qWaitFor([&] { return server().requestsFor(QString::fromLatin1(op)).size() >= count; }, 5000);
    }
    QList<QMap<QString, QString>> forms(const char *op)
    {
        QList<QMap<QString, QString>> out;
        for (const RecordedRequest &r : server().requestsFor(QString::fromLatin1(op)))
            out << r.form;
        return out;
    }
    // The complete form expected for `op`: the common fields turned to text, then `extra` added or
    // overriding. Tests compare whole forms, so any extra or missing field fails.
    static QMap<QString, QString> boardFields(const QString &op, const QMap<QString, QString> &extra)
    {
        QMap<QString, QString> form;
        const QVariantMap common = PoliticsManager::commonForm(op);
        for (auto it = common.begin(); it != common.end(); ++it)
            form.insert(it.key(), it.value().toString());
        form.insert(extra);
        return form;
    }
    // Counts the table's rows straight from the database file, opened read-only, so duplicate
    // stored copies show even if the Dao returns only one.
    static int storedIndexRows()
    {
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT COUNT(*) FROM qel_politics_index").getInt();
    }
    // Stores a favourite locally with isNews "0"; no request is sent. The favourites segment lists
    // the later-kept one first (f2 before f1).
    static void keepFavourite(const QString &id, const QString &title)
    {
        PoliticsDetailDao::saveCollectPoliticsDetail(QJsonObject{{"id", id}, {"title", title}, {"category", "投诉"},
                                                                 {"location", "汐城市"}},
                                                     id, QStringLiteral("0"), {}, {}, {}, {});
    }
    // The screen on top of the navigation stack.
    ViewController *top() const { return nav->viewControllers().last(); }

    QuietRowPictures quietPictures;
    NavigationController *nav = nullptr; // the window's root: the window disposes of it
};

// --- Board home page --------------------------------------------------------------------------

// The stored reply shows at once; the refresh's reply replaces rows and store with one copy.
TEST_F(BoardScreensTest, HomeShowsStoredRowsBeforeTheIndexReplyThenKeepsOneCopy)
{
    // Two saves in a row; the page must show the newer one ("11", "12"), and the refresh later has
    // to leave only one stored row.
    PoliticsIndexDao::savePoliticsIndex(QJsonObject{{"one", QJsonArray()}, {"two", records({"1", "2", "3"})}});
    PoliticsIndexDao::savePoliticsIndex(QJsonObject{{"one", QJsonArray{boardRecord("90")}}, {"two", records({"11", "12"})}});
    auto gate = std::make_shared<ReplyGate>();
    const QJsonObject fresh{{"one", QJsonArray{boardRecord("91")}}, {"two", records({"21", "22", "23"})}};
    // The handler parks until the gate opens, keeping the refresh in flight so the stored rows and
    // the spinning header can be checked first.
    server().onBoardOp(QStringLiteral("index"), [gate, fresh](const RecordedRequest &) {
        gate->wait();
        return StandInReply::json(QJsonObject{{"statecode", "1"}, {"data", fresh}});
    });

    // Not settled: the index request goes out, but no reply is handled yet.
    auto *page = push(new TipOffViewController, false);
    // Once the request is recorded, the handler is waiting on the gate.
    ASSERT_TRUE(waitForRequests("index", 1));
    EXPECT_EQ(ids(page->politicsModel()->two), (QStringList{"11", "12"})); // the newest stored copy
    EXPECT_EQ(page->table_view()->numberOfRows(0), 2);
    EXPECT_TRUE(page->refreshHeader()->isRefreshing());
    // Signed out: the token goes as an empty text.
    EXPECT_EQ(forms("index").first(), boardFields("index", {{"oauth_token", ""}}));

    // Releasing the gate and draining lets the fresh reply replace rows ("21" to "23"), frames and
    // the store.
    gate->open();
    Dispatch::drain();
    EXPECT_EQ(ids(page->politicsModel()->two), (QStringList{"21", "22", "23"}));
    EXPECT_EQ(page->table_view()->numberOfRows(0), 3);
    EXPECT_EQ(page->itemFrames().size(), 3);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    // The two earlier saves and the fresh reply together leave a single stored row.
    EXPECT_EQ(storedIndexRows(), 1);
    EXPECT_EQ(PoliticsIndexDao::getPoliticsIndex(), QJsonValue(fresh));

    // Signed in: the reader's token goes along on the next pull.
    setPref("token", QStringLiteral("tok-1"));
    // A second pull; the gate is already open, so this reply comes back at once.
    page->refreshHeader()->beginRefreshing();
    Dispatch::drain();
    EXPECT_EQ(forms("index").last().value("oauth_token"), "tok-1");
}

// A refresh that fails or is refused keeps rows and store; an accepted empty one is stored and
// shows no rows.
TEST_F(BoardScreensTest, HomeRefreshOutcomes)
{
    // The stored copy has two rows in "two"; `empty` has an item only in "one", which shows that
    // the row count follows "two" alone.
    const QJsonObject stored{{"one", QJsonArray()}, {"two", records({"1", "2"})}};
    const QJsonObject empty{{"one", QJsonArray{boardRecord("9")}}, {"two", QJsonArray()}};
    const struct {
        const char *name;
        std::function<void(StandInServer &)> serve;
        QStringList rows;
        QJsonValue store;
    } cases[] = {
        {"no reply", [](StandInServer &s) { s.setBehaviour(StandInServer::kBoardScript, Behaviour::status500()); },
         {"1", "2"}, stored},
        {"refused", [](StandInServer &s) { DemoSwitches::refuseNext(s.content(), QStringLiteral("index")); },
         {"1", "2"}, stored},
        {"statecode as text 1 with no items",
         [empty](StandInServer &s) {
             // Accepts with a text statecode and an empty "two", so the store is replaced and no
             // rows show.
             s.onBoardOp(QStringLiteral("index"), [empty](const RecordedRequest &) {
                 return StandInReply::json(QJsonObject{{"statecode", "1"}, {"data", empty}});
             });
         },
         {}, empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting before saving leaves exactly one stored copy whatever the previous case stored.
        PoliticsIndexDao::deletePoliticsIndex();
        PoliticsIndexDao::savePoliticsIndex(stored);
        c.serve(server());
        auto *page = push(new TipOffViewController);
        EXPECT_EQ(page->table_view()->numberOfRows(0), c.rows.size());
        // The ids are compared only when rows are expected; for the empty case the row count above
        // covers it.
        if (!c.rows.isEmpty())
            EXPECT_EQ(ids(page->politicsModel()->two), c.rows);
        EXPECT_EQ(PoliticsIndexDao::getPoliticsIndex(), c.store);
        EXPECT_FALSE(page->refreshHeader()->isRefreshing());
        // Drops the 500 or refusal set up for this case, so it cannot reach the next one.
        server().clearBehaviours();
        nav->popViewControllerAnimated(false);
        Dispatch::drain();
        // Runs pending deleteLater calls so the popped page is gone before the next case pushes
        // its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Rows open the item; the footer opens a fresh list each time; the publish button hides while a
// screen covers the page.
TEST_F(BoardScreensTest, HomeOpensItemsAndTheListAndHidesThePublishButtonUnderThem)
{
    auto *page = push(new TipOffViewController);
    ASSERT_GT(page->table_view()->numberOfRows(0), 1);
    EXPECT_FALSE(page->tousuBtn()->isHidden());
    // On the home page the publish button sits 24 px from the right edge and 200 px above the
    // bottom; the list page uses 150 (see the list test).
    EXPECT_EQ(page->tousuBtn()->geometry().topLeft(),
              QPoint(Screen::width() - page->tousuBtn()->width() - 24, Screen::height() - 200));

    // Copied before selecting, so the detail screen's fields can be compared with the row that was
    // tapped.
    const PoliticsItem second = page->politicsModel()->two.at(1);
    page->didSelectRow(page->table_view(), {0, 1});
    auto *detail = qobject_cast<ComplainsNewsDetailsController *>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->newsid, second.id.value_or(QString()));
    EXPECT_EQ(detail->isNews, second.isNews);
    // Opened from the home page the detail gets no origin; opened from the reader's items it gets
    // "myTipoff".
    EXPECT_TRUE(detail->clickFrom.isEmpty());
    EXPECT_TRUE(page->tousuBtn()->isHidden());
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(page->tousuBtn()->isHidden());

    QList<ViewController *> lists;
    // Two clicks must each push a list screen of their own; each is drained and popped before the
    // next click.
    for (int i = 0; i < 2; ++i) {
        page->moreButton()->click();
        lists << qobject_cast<TipOffListViewController *>(top());
        ASSERT_TRUE(lists.last());
        EXPECT_TRUE(page->tousuBtn()->isHidden());
        Dispatch::drain();
        nav->popViewControllerAnimated(false);
    }
    // Different pointers show the footer made a new list instead of reusing the first one.
    EXPECT_NE(lists.first(), lists.last());
    EXPECT_EQ(page->moreButton()->currentTitle(), "查看更多>>");
}

// --- Board list -------------------------------------------------------------------------------

TEST_F(BoardScreensTest, ListFirstRequestAndTypeFilters)
{
    auto *list = push(new TipOffListViewController);
    const auto first = forms("list");
    ASSERT_FALSE(first.isEmpty());
    // The first request, sent when the view loads: empty type and area, page 1, 10 per page.
    EXPECT_EQ(first.first(), boardFields("list", {{"cid", ""}, {"area", ""}, {"page", "1"}, {"limit", "10"}}));
    // The page counter holds the next page to ask for, so after page 1 it is 2.
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_EQ(list->politicsArray()->size(), 10);
    EXPECT_EQ(list->filterBar()->sectionButton(0)->currentTitle(), "全部类型");
    EXPECT_EQ(list->filterBar()->sectionButton(1)->currentTitle(), "全部地域");

    // Each type row: its position, the title shown and the cid sent. The cids do not follow the
    // rows, e.g. row 1 "建议" sends 3 and row 3 "投诉" sends 1.
    const struct {
        int row;
        const char *title;
        const char *cid;
    } rows[] = {{0, "全部类型", ""}, {1, "建议", "3"}, {2, "咨询", "2"}, {3, "投诉", "1"},
                {4, "单位回复", "100"}, {5, "记者行动", "103"}, {6, "每周简报", "113"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(list->titleInSection(0, r.row), QString::fromUtf8(r.title));
        // Cleared so exactly one request per selection is counted.
        server().clearRequests();
        // Picks row `r.row` in section 0, the type column.
        list->filterBar()->setSelect(r.row, 0);
        Dispatch::drain();
        const auto sent = forms("list");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().value("cid"), QString::fromLatin1(r.cid));
        EXPECT_EQ(sent.first().value("page"), "1");
        EXPECT_EQ(list->filterBar()->sectionButton(0)->currentTitle(), QString::fromUtf8(r.title));
    }
}

// The area rows follow the areas the server sent; after a filter the next page is page 2 of it.
TEST_F(BoardScreensTest, ListAreaRowsAndPagingOfANewFilter)
{
    // The area column lists "全部地域" first, then the areas' names in the order the server sent them.
    const QJsonArray areas{QJsonObject{{"id", "a7"}, {"name", "汐城市"}}, QJsonObject{{"id", "b9"}, {"name", "雁岭关"}}};
    server().onBoardOp(QStringLiteral("areas"), [areas](const RecordedRequest &) { return listOf(areas); });
    // Pages 1 and 2 hold 10 records each and later pages none; ids encode area, page and index,
    // e.g. area "b9", page 2, item 3 gives "b9-2-3", and the empty area gives "-1-0".
    server().onBoardOp(QStringLiteral("list"), [](const RecordedRequest &r) {
        const int page = r.form.value("page").toInt();
        QStringList idsOfPage;
        for (int i = 0; i < (page <= 2 ? 10 : 0); ++i)
            idsOfPage << QStringLiteral("%1-%2-%3").arg(r.form.value("area")).arg(page).arg(i);
        return listOf(records(idsOfPage));
    });
    auto *list = push(new TipOffListViewController);
    EXPECT_EQ(list->chooseArray().value(1), (QStringList{"全部地域", "汐城市", "雁岭关"}));

    const struct {
        int row;
        const char *area;
    } cases[] = {{2, "b9"}, {1, "a7"}, {0, ""}};
    // For each case the former filter is first advanced to page 2, so the test sees the new filter
    // start over at page 1 rather than carry on the former paging.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        list->loadMore(); // page 2 of the former filter
        Dispatch::drain();
        server().clearRequests();
        list->filterBar()->setSelect(c.row, 1);
        Dispatch::drain();
        EXPECT_EQ(list->aid(), QString::fromLatin1(c.area));
        // The first row is the new area's page 1, item 0, e.g. "b9-1-0".
        EXPECT_EQ(ids(list->politicsArray()).first(), QStringLiteral("%1-1-0").arg(c.area));
        list->loadMore();
        Dispatch::drain();
        const auto sent = forms("list");
        // Since the clear: the new filter's page 1, then the load-more's page 2, giving 20 rows
        // and a counter of 3.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.last().value("area"), QString::fromLatin1(c.area));
        EXPECT_EQ(sent.last().value("page"), "2");
        EXPECT_EQ(list->politicsArray()->size(), 20);
        EXPECT_EQ(list->currentPage(), 3);
    }
}

// Past the last page: "没有更多数据" every time, rows and page unchanged.
TEST_F(BoardScreensTest, ListEndSaysNoMoreEveryTime)
{
    auto *list = push(new TipOffListViewController); // the stand-in's 22 records: pages 1 to 3
    // Page 2 goes out; the second call finds it in flight, so only two list requests exist after
    // draining.
    list->loadMore();
    list->loadMore(); // finds the first in flight: sends nothing
    Dispatch::drain();
    EXPECT_EQ(forms("list").size(), 2);
    const QStringList rows = ids(list->politicsArray());
    ASSERT_EQ(rows.size(), 20);
    // Each further load-more asks page 3 again: the rows stay at 20 and the counter stays at 3, so
    // asking page 3 adds nothing and the counter does not move.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        list->loadMore();
        Dispatch::drain();
        EXPECT_EQ(forms("list").last().value("page"), "3");
        const QList<HudOverlay *> shown = HudOverlay::overlaysOn(list->view());
        // Exactly one overlay each time: a repeated message must not leave copies stacked on the
        // view.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first()->text(), "没有更多数据");
        EXPECT_EQ(shown.first()->durationMs(), 1200);
        EXPECT_EQ(shown.first()->margin(), 10);
        EXPECT_EQ(shown.first()->yOffset(), 150);
        EXPECT_EQ(ids(list->politicsArray()), rows);
        EXPECT_EQ(list->currentPage(), 3);
        EXPECT_FALSE(list->loadMoreFooter()->isRefreshing());
    }
}

// No network at opening: only "全部地域", no rows; a load-more then adds nothing.
TEST_F(BoardScreensTest, ListOfflineAtOpening)
{
    // A 500 for every board request: the area list falls back to "全部地域" alone and no page loads.
    server().setBehaviour(StandInServer::kBoardScript, Behaviour::status500());
    auto *list = push(new TipOffListViewController);
    EXPECT_EQ(list->chooseArray().value(1), QStringList{"全部地域"});
    EXPECT_EQ(list->numberOfRowsInSection(1), 1);
    // The rows stay absent, not an empty list, and the page counter stays at 1.
    EXPECT_FALSE(list->politicsArray());
    EXPECT_EQ(list->table_view()->numberOfRows(0), 0);
    EXPECT_EQ(list->currentPage(), 1);
    list->loadMore();
    Dispatch::drain();
    EXPECT_FALSE(list->politicsArray());
    // value(0) guards an empty overlay list, so a missing message fails the comparison instead of
    // crashing.
    EXPECT_EQ(HudOverlay::overlaysOn(list->view()).value(0) ? HudOverlay::overlaysOn(list->view()).first()->text() : QString(),
              "没有更多数据");
}

// A filter chosen while a pull is under way: the pull's late reply is dropped.
TEST_F(BoardScreensTest, ListFilterChosenDuringASlowPullShowsThatFilter)
{
    auto *list = push(new TipOffListViewController);
    auto gate = std::make_shared<ReplyGate>();
    // Only the request with an empty cid (all types, sent by the pull) waits on the gate; a type
    // filter answers at once with ids like "cid1-a".
    server().onBoardOp(QStringLiteral("list"), [gate](const RecordedRequest &r) {
        const QString cid = r.form.value("cid");
        if (cid.isEmpty())
            gate->wait(); // the pull of all types answers late
        return listOf(records({"cid" + cid + "-a", "cid" + cid + "-b"}));
    });
    // Cleared so the pull and the filter's request are the only ones counted.
    server().clearRequests();
    list->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitForRequests("list", 1));
    EXPECT_TRUE(list->isLoading());
    // A pull begun while one is loading must send nothing; the count of 2 below shows it.
    list->refreshHeader()->beginRefreshing(); // a second pull while one is in flight sends nothing
    // Row 3 sends cid 1, so its reply is "cid1-a", "cid1-b".
    list->filterBar()->setSelect(3, 0); // "投诉"
    // The filter's rows show while the pull's reply is still held at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ids(list->politicsArray()).value(0) == "cid1-a"; }, 5000));
    // Releasing the pull's late reply: the rows, frames and page counter must still be the
    // filter's.
    gate->open();
    Dispatch::drain();
    EXPECT_EQ(ids(list->politicsArray()), (QStringList{"cid1-a", "cid1-b"}));
    EXPECT_EQ(list->itemFrames().size(), 2);
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(list->refreshHeader()->isRefreshing());
    EXPECT_EQ(forms("list").size(), 2);

    // A load-more under way when another filter is chosen adds nothing of the former filter.
    list->loadMore();
    list->filterBar()->setSelect(1, 0); // "建议"
    Dispatch::drain();
    EXPECT_EQ(ids(list->politicsArray()), (QStringList{"cid3-a", "cid3-b"}));
}

TEST_F(BoardScreensTest, ListBarAndRowsOpenTheirScreens)
{
    auto *list = push(new TipOffListViewController);
    // The list page's publish button sits 150 px above the bottom, against 200 on the home page.
    EXPECT_EQ(list->titleButton()->currentTitle(), "岑问列表");
    EXPECT_EQ(list->tousuBtn()->geometry().topLeft(),
              QPoint(Screen::width() - list->tousuBtn()->width() - 24, Screen::height() - 150));
    const PoliticsItem first = list->politicsArray()->first();
    list->didSelectRow(list->table_view(), {0, 0});
    auto *detail = qobject_cast<ComplainsNewsDetailsController *>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->newsid, first.id.value_or(QString()));
    EXPECT_EQ(detail->isNews, first.isNews);
    EXPECT_TRUE(list->tousuBtn()->isHidden());
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(list->tousuBtn()->isHidden());

    // Each bar button pushes its screen; the drain lets the new screen's first load finish before
    // it is popped.
    list->myItemsButton()->click();
    EXPECT_TRUE(qobject_cast<MyTipOffViewController *>(top()));
    Dispatch::drain();
    nav->popViewControllerAnimated(false);
    list->searchButton()->click();
    // The search screen is matched by its registered class name, and it must be told it came from
    // "tipoff".
    EXPECT_EQ(ClassRegistry::classNameOf(top()), "SearchTableViewController");
    EXPECT_EQ(top()->property("comeFrom").toString(), "tipoff");
    nav->popViewControllerAnimated(false);
    // The back button pops the list, so the list is no longer on top.
    list->backButton()->click();
    EXPECT_NE(top(), list);
}

// --- The reader's own items -------------------------------------------------------------------

TEST_F(BoardScreensTest, MyItemsAskWithUserAndDeviceAndShowTheBlankPictureWithoutRows)
{
    // An empty submissions state makes the own-items reply carry no rows.
    server().content().setState(QStringLiteral("board.submissions"), QJsonArray()); // no sample own items
    // This stored UID is sent as the "uid" field.
    setPref("UID", QStringLiteral("u-77"));
    auto *mine = push(new MyTipOffViewController);
    const auto sent = forms("myts");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), boardFields("myts", {{"uid", "u-77"}, {"device_id", RequestFields::deviceId()},
                                                  {"page", "1"}, {"limit", "10"}}));
    // Checked as non-empty, so the form comparison above cannot pass merely by two empty device
    // ids matching.
    EXPECT_FALSE(RequestFields::deviceId().isEmpty());
    EXPECT_EQ(mine->table_view()->numberOfRows(0), 0);
    // With no rows the blank picture shows; its name follows the segment: "nullzhuti" for own
    // items, "nullhuifu" for replies, "nullshoucang" for favourites.
    EXPECT_FALSE(mine->nullbgimg()->isHidden());
    EXPECT_EQ(mine->nullPictureName(), "nullzhuti");
    EXPECT_EQ(mine->nullbgimg()->geometry().topLeft(), QPoint(80, 144));
    // An empty first page leaves the counter at 1, so the next load asks page 1 again.
    EXPECT_EQ(mine->currentPage(), 1);

    // The comments are asked the same way.
    mine->segmentSelected(1);
    Dispatch::drain();
    ASSERT_EQ(forms("mycmts").size(), 1);
    EXPECT_EQ(forms("mycmts").first(), boardFields("mycmts", {{"uid", "u-77"}, {"device_id", RequestFields::deviceId()},
                                                               {"page", "1"}, {"limit", "10"}}));
}

// Each segment switch loads page 1 of its source; the next load-more asks page 2; the
// favourites load all at once and a load-more sends nothing.
TEST_F(BoardScreensTest, MyItemsSegmentsLoadTheirFirstPages)
{
    // Own items give two rows per page ("t1a", "t1b" for page 1); comments give one ("c1").
    server().onBoardOp(QStringLiteral("myts"), [](const RecordedRequest &r) {
        return listOf(records({"t" + r.form.value("page") + "a", "t" + r.form.value("page") + "b"}));
    });
    server().onBoardOp(QStringLiteral("mycmts"), [](const RecordedRequest &r) {
        return listOf(records({"c" + r.form.value("page")}));
    });
    keepFavourite("f1", "先收藏的");
    keepFavourite("f2", "后收藏的");
    auto *mine = push(new MyTipOffViewController);
    EXPECT_EQ(ids(mine->politicsArray()), (QStringList{"t1a", "t1b"}));
    EXPECT_TRUE(mine->nullbgimg()->isHidden());

    // Each step: the segment chosen, its rows, its blank picture and the op its load-more sends,
    // with none for favourites.
    const struct {
        int segment;
        QStringList rows;
        const char *blank;
        const char *op;
    } steps[] = {{1, {"c1"}, "nullhuifu", "mycmts"}, {0, {"t1a", "t1b"}, "nullzhuti", "myts"},
                 {2, {"f2", "f1"}, "nullshoucang", nullptr}, {1, {"c1"}, "nullhuifu", "mycmts"}};
    // Segment 1 is chosen twice: coming back reloads its page 1 and does not keep pages from the
    // earlier visit.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.segment);
        server().clearRequests();
        mine->segmentSelected(s.segment);
        Dispatch::drain();
        EXPECT_EQ(mine->selectType(), s.segment);
        EXPECT_EQ(mine->nullPictureName(), QString::fromLatin1(s.blank));
        EXPECT_EQ(ids(mine->politicsArray()), s.rows);
        EXPECT_EQ(mine->currentPage(), 2);
        mine->loadMore();
        Dispatch::drain();
        // Favourites are loaded whole, so a load-more sends nothing, keeps the rows and stops the
        // footer.
        if (!s.op) {
            EXPECT_TRUE(server().requests().empty());
            EXPECT_EQ(ids(mine->politicsArray()), s.rows);
            EXPECT_FALSE(mine->loadMoreFooter()->isRefreshing());
            continue;
        }
        const auto sent = forms(s.op);
        // Since the clear: page 1 from the switch, then page 2 from the load-more, leaving the
        // counter at 3.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.first().value("page"), "1");
        EXPECT_EQ(sent.last().value("page"), "2");
        EXPECT_EQ(mine->currentPage(), 3);
    }
}

// An empty or failed load-more says nothing and asks the same page again next time.
TEST_F(BoardScreensTest, MyItemsEmptyLoadMoreKeepsThePage)
{
    // Page 1 holds one row; every later page is empty.
    server().onBoardOp(QStringLiteral("myts"), [](const RecordedRequest &r) {
        return r.form.value("page") == "1" ? listOf(records({"t1"})) : listOf(QJsonArray());
    });
    auto *mine = push(new MyTipOffViewController);
    // Both load-mores ask page 2 (requests: page 1, page 2, page 2), since an empty reply does not
    // advance the counter.
    for (int i = 0; i < 2; ++i) {
        mine->loadMore();
        Dispatch::drain();
    }
    EXPECT_EQ(forms("myts").last().value("page"), "2");
    EXPECT_EQ(forms("myts").at(1).value("page"), "2");
    EXPECT_EQ(ids(mine->politicsArray()), QStringList{"t1"});
    // Unlike the board list, an empty load-more here shows no message.
    EXPECT_TRUE(HudOverlay::overlaysOn(mine->view()).isEmpty());
}

// A segment chosen while the former segment's load is slow: its late reply never shows, and a
// late load-more page of it is not appended.
TEST_F(BoardScreensTest, MyItemsSegmentSwitchDuringASlowLoadShowsOnlyTheNewSegment)
{
    auto gate = std::make_shared<ReplyGate>();
    // Page 1 answers at once with "t1"; any later page waits on the gate.
    server().onBoardOp(QStringLiteral("myts"), [gate](const RecordedRequest &r) {
        if (r.form.value("page") != "1")
            gate->wait();
        return listOf(records({"t" + r.form.value("page")}));
    });
    server().onBoardOp(QStringLiteral("mycmts"), [](const RecordedRequest &) { return listOf(records({"c1"})); });
    auto *mine = push(new MyTipOffViewController);
    ASSERT_EQ(ids(mine->politicsArray()), QStringList{"t1"});

    // Requests recorded: page 1 from opening, then this page 2, which is held.
    mine->loadMore(); // page 2 of own items, held
    ASSERT_TRUE(waitForRequests("myts", 2));
    // Switching to the comments while page 2 of own items is in flight; the wait ends when "c1"
    // shows.
    mine->segmentSelected(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ids(mine->politicsArray()) == QStringList{"c1"}; }, 5000));
    // The late "t2" must not be appended to the comments, and the counter must stay at the
    // comments' next page, 2.
    gate->open();
    Dispatch::drain();
    EXPECT_EQ(ids(mine->politicsArray()), QStringList{"c1"});
    EXPECT_EQ(mine->currentPage(), 2);
    EXPECT_FALSE(mine->isLoading());
    EXPECT_FALSE(mine->loadMoreFooter()->isRefreshing());
}

// Removing the last favourite leaves the empty list with its blank picture.
TEST_F(BoardScreensTest, MyItemsDeletingTheLastFavouriteShowsItsBlankPicture)
{
    keepFavourite("f1", "第一条收藏");
    keepFavourite("f2", "第二条收藏");
    auto *mine = push(new MyTipOffViewController);
    mine->segmentSelected(2);
    Dispatch::drain();
    ASSERT_EQ(ids(mine->politicsArray()), (QStringList{"f2", "f1"}));
    // Each pass deletes the top row: first f2, then f1. The view and the store must shrink
    // together; reloadData makes a cell exist for the current top row.
    for (const QStringList &left : {QStringList{"f1"}, QStringList{}}) {
        mine->table_view()->reloadData();
        auto *row = qobject_cast<MyCollectCell *>(mine->table_view()->cellForRow({0, 0}));
        ASSERT_TRUE(row);
        row->DeleteBtn()->click();
        EXPECT_EQ(ids(mine->politicsArray()), left);
        EXPECT_EQ(ids(PoliticsDetailDao::getAllCollectPoliticsDetail()), left);
    }
    // Deleting the last favourite must leave the favourites' own blank picture.
    EXPECT_EQ(mine->table_view()->numberOfRows(0), 0);
    EXPECT_FALSE(mine->nullbgimg()->isHidden());
    EXPECT_EQ(mine->nullPictureName(), "nullshoucang");
}

// A favourite removed on the detail screen is gone when the favourites come back into view; the
// own items are left as they are.
TEST_F(BoardScreensTest, MyItemsReloadFavouritesWhenTheyComeBack)
{
    const struct {
        const char *name;
        int segment;
        QStringList after;
    } cases[] = {{"favourites shown", 2, {"f1"}}, {"own items shown", 0, {"1004", "1009", "1007"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // f1 is left over from the previous case, so it is removed and both favourites kept again,
        // letting each case start from the same pair.
        PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId(QStringLiteral("f1"), QStringLiteral("0"));
        keepFavourite("f1", "留下的收藏");
        keepFavourite("f2", "将删除的收藏");
        auto *mine = push(new MyTipOffViewController);
        mine->segmentSelected(c.segment);
        Dispatch::drain();
        mine->didSelectRow(mine->table_view(), {0, 0});
        auto *detail = qobject_cast<ComplainsNewsDetailsController *>(top());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->clickFrom, "myTipoff");
        EXPECT_EQ(detail->newsid, mine->politicsArray()->first().id.value_or(QString()));
        // The detail screen removes the favourite and raises the flag.
        PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId(QStringLiteral("f2"), QStringLiteral("0"));
        UserMgrInfo::instance()->collectListReload = true;
        // Popping the detail brings the reader's screen back into view; the flag must be cleared
        // whichever segment is shown.
        nav->popViewControllerAnimated(false);
        EXPECT_FALSE(UserMgrInfo::instance()->collectListReload);
        EXPECT_EQ(ids(mine->politicsArray()), c.after);
        // The reader's screen is popped and its work drained before the next case pushes a new
        // one.
        nav->popViewControllerAnimated(false);
        Dispatch::drain();
    }
}


// --- Layout at both phone sizes ---------------------------------------------------------------

// The rows of ink of `image` (pixels darker than the white ground), as runs of rows.
QList<std::pair<int, int>> inkBands(const QImage &image)
{
    // A row is ink when any pixel's gray is below 230; consecutive ink rows merge into one band,
    // e.g. ink at rows 3, 4, 5 and 9 gives {3,5} and {9,9}; an image with no ink gives none.
    QList<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 230;
        if (!ink)
            continue;
        // Extends the last band only when it ended on the row just above; otherwise a gap came
        // between and a new band starts.
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

// Board rows with long place names keep them clear of the view count's eye; a reply's two lines
// of excerpt have room between them; a favourite's delete button is big enough to tap. The
// screens at both phone sizes go to the test output.
TEST_F(BoardScreensTest, RowsRepliesAndFavouritesAtBothPhoneSizes)
{
    // A place name long enough to reach the view count's eye icon if its label were not kept short
    // of it.
    const QString longPlace = QStringLiteral("汐城市枫渡县雁岭关镇滨海路与港区大道交叉口东北角");
    QJsonArray rows;
    for (int i = 0; i < 4; ++i) {
        // i % 2 alternates rows with no picture and with one, so both row layouts are checked.
        QJsonObject row = boardRecord(QString::number(i + 1), i % 2);
        row.insert("location", longPlace);
        rows.append(row);
    }
    // The test expects this reply to overflow two lines at width 320 and fit in two at 414.
    const QString reply = QStringLiteral("已经联系过社区，工作人员说本周内会派人来修理路灯，请大家晚上出行注意安全，"
                                         "如果到周末还没有修好我会继续在这里反映情况。");
    server().onBoardOp(QStringLiteral("index"), [rows](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", "1"}, {"data", QJsonObject{{"one", QJsonArray()}, {"two", rows}}}});
    });
    server().onBoardOp(QStringLiteral("myts"), [rows](const RecordedRequest &) { return listOf(rows); });
    server().onBoardOp(QStringLiteral("mycmts"), [reply](const RecordedRequest &) {
        QJsonObject row = boardRecord(QStringLiteral("c1"));
        row.insert("content", reply);
        return listOf(QJsonArray{row});
    });
    keepFavourite("f1", "汐城市滨海路路灯连续一周不亮");
    struct RestoreScreen {
        ~RestoreScreen() { Screen::setSize(Screen::Default); }
    } restoreScreen;
    for (const QSize screen : {QSize(320, 568), QSize(414, 736)}) {
        SCOPED_TRACE(screen.width());
        Screen::setSize(screen);
        // The root view is resized and shown so that grabs render at this size.
        nav->view()->resize(screen);
        nav->view()->show();

        auto *board = push(new TipOffViewController);
        board->view()->resize(screen.width(), screen.height() - 108);
        // Animations finish first, so the geometries measured are final.
        Animator::finishAll();
        ASSERT_EQ(board->table_view()->numberOfRows(0), 4);
        for (int row = 0; row < 4; ++row) {
            auto *cell = qobject_cast<TipOffRowCell *>(board->table_view()->cellForRow({0, row}));
            ASSERT_TRUE(cell);
            // The location label's right edge must lie left of the eye icon; the row index goes
            // into the failure message.
            EXPECT_LT(cell->locationLabel()->geometry().right(), cell->viewIconView()->geometry().left()) << row;
        }
        EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("board-home-%1.png").arg(screen.width()))));
        nav->popViewControllerAnimated(false);

        auto *mine = push(new MyTipOffViewController);
        mine->segmentSelected(1);
        Dispatch::drain();
        Animator::finishAll();
        // The reply row is found by its text among the row's fitted labels; if several match, the
        // last one is taken.
        TableViewCell *replyRow = mine->table_view()->cellForRow({0, 0});
        ASSERT_TRUE(replyRow);
        FittedLabel *excerpt = nullptr;
        for (FittedLabel *label : replyRow->findChildren<FittedLabel *>())
            if (label->text() == reply)
                excerpt = label;
        ASSERT_TRUE(excerpt);
        EXPECT_EQ(excerpt->displayedLines().size(), 2);
        // A reply longer than two lines says so, its second line ending in "…" (in the narrow
        // window; the wide one holds it whole).
        if (screen.width() == 320)
            EXPECT_TRUE(excerpt->displayedLines().last().endsWith(QChar(0x2026))) << excerpt->shownText().toStdString();
        else
            EXPECT_EQ(excerpt->displayedLines().join(QString()), reply);
        // Exactly two ink bands, one per line; the clear space is the count of rows between them,
        // e.g. a first band ending at 17 and a second starting at 25 give 25 - 17 - 1 = 7.
        const auto bands = inkBands(excerpt->grab().toImage());
        ASSERT_EQ(bands.size(), 2);
        EXPECT_GE(bands[1].first - bands[0].second - 1, 6); // clear space between the two lines
        EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("board-my-replies-%1.png").arg(screen.width()))));

        mine->segmentSelected(2);
        Dispatch::drain();
        // Reloaded before the shot so the favourites' rows are laid out at their size.
        mine->table_view()->reloadData();
        // The shot lays the rows out at their size.
        EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("board-my-favourites-%1.png").arg(screen.width()))));
        auto *favourite = qobject_cast<MyCollectCell *>(mine->table_view()->cellForRow({0, 0}));
        ASSERT_TRUE(favourite);
        // The delete button must be at least 44 by 44 and end inside the row: geometry().bottom()
        // is inclusive, so RowHeight - 1 is the row's last pixel row.
        EXPECT_GE(favourite->DeleteBtn()->width(), 44);
        EXPECT_GE(favourite->DeleteBtn()->height(), 44);
        EXPECT_LE(favourite->DeleteBtn()->geometry().bottom(), MyTipOffViewController::RowHeight - 1);
        nav->popViewControllerAnimated(false);
        Dispatch::drain();
        // The popped screen is destroyed before the next size pushes new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Hidden again, since the view was shown for the grabs.
    nav->view()->hide();
}

}
