// The news home against a server that misbehaves: the list page and the column list keep what
// they show and store, a failure says so once, and junk or runaway lists replace nothing or are
// cut at their cap. The exchange limits are made small so that every fault ends in a moment.
#include "DBHelper/FocusNewsListDao.h"
#include "DBHelper/IndexNewsListDao.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "HomeTestSupport.h"
#include "net/HttpTransport.h"
#include "net/ReplyReading.h"
#include "platform/core/AppConfig.h"
#include "platform/widgets/RefreshHeader.h"
#include "server/DemoSwitches.h"

#include <QElapsedTimer>

namespace {

// Builds a list-page entry of column 2361 keyed by `id`. Every other field is fixed, so tests tell
// rows apart only by ID.
QJsonObject row(const QString &id)
{
    return {{"ID", id}, {"ClassID", "2361"}, {"title", "稿件" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0}, {"pic", ""},
            {"show", "1"}, {"PublishTime", "1700000000"}};
}

// Builds a column entry in the shape of the column-list reply.
QJsonObject lanmu(const QString &classid, const QString &title)
{
    return {{"classid", classid}, {"title", title}, {"defult", "1"}, {"flag", "0"}, {"lbo", ""}, {"orders", "0"}};
}

// Collects the ID of each entry in order, with an empty string for any entry that lacks one.
QStringList idsOf(const QJsonArray &items)
{
    QStringList ids;
    for (const QJsonValue &v : items)
        ids << v.toObject().value("ID").toString();
    return ids;
}

struct Fault
{
    const char *name;
    Behaviour behaviour;
    bool fails; // a failed reply, as opposed to one that has nothing usable
};

class FaultyRepliesTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        // These limits are small enough that a stalled or trickling reply ends in well under a
        // second. TearDown puts the idle limit back to 10000 ms.
        HttpTransport::setDefaultIdleTimeoutMs(400);
        AppConfig &config = AppConfig::instance();
        // Caps a JSON reply at 256 KiB. The runaway tests raise the cap to 16 MiB, so their large
        // bodies are read and then cut by row count instead.
        config.setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QString::number(256 * 1024));
        config.setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("800"));
        // A second server on any free port, used only as the redirect fault's target. Every test
        // expects it to receive no request, so the 307 is never followed to the other host.
        other = std::make_unique<StandInServer>();
        ASSERT_GT(other->start(0), 0);
    }
    void TearDown() override
    {
        page.reset();
        other->stop();
        HttpTransport::setDefaultIdleTimeoutMs(10000);
        HomeServerTest::TearDown();
    }
    // Wraps `entries` in a successful reply. The column list puts them at top-level "lanmu" next
    // to a version; any other key nests them under data.value with 3 total pages.
    static StandInReply listReply(const QJsonArray &entries, const char *key)
    {
        if (QByteArray(key) == "lanmu")
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"version", "3.9"}, {"lanmu", entries}});
        return StandInReply::json(
            QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", entries}, {"totalpages", 3}}}});
    }
    // Every fault of the stand-in server; `key` is the list member of the operation's reply.
    std::vector<Fault> faults(const QStringList &junkKeys, const char *key) const
    {
        // The first seven faults fail the exchange and must be reported once. The last sends a
        // well-shaped reply whose entries give the named keys wrong types or nulls, so nothing
        // usable arrives and nothing is reported.
        return {
            {"stall", Behaviour::stall(), true},
            {"trickle", Behaviour::trickle(QByteArray(400, ' '), 50), true},
            {"gzip bomb", Behaviour::gzipBomb(), true},
            {"status 500", Behaviour::status500(), true},
            {"not JSON", Behaviour::notJson(), true},
            {"refused", Behaviour::fixed(StandInReply::refused(QStringLiteral("稍后再试"))), true},
            {"307 to another host",
             Behaviour::redirect(other->baseUrl() + QString::fromLatin1(StandInServer::kContentScript)), true},
            {"wrong types and nulls in every entry", Behaviour::fixed(listReply(DemoSwitches::junkEntries(junkKeys), key)),
             false},
        };
    }
    ScreenPtr<NewsVController> page;
    std::unique_ptr<StandInServer> other;
};

TEST_F(FaultyRepliesTest, ListPageKeepsItsRowsBannerAndCachesAndSaysOnce)
{
    const QJsonArray cachedRows{row("c1"), row("c2"), row("c3")};
    const QJsonArray cachedBanner{row("b1"), row("b2")};
    for (const Fault &f : faults({"ID", "title", "ClassID", "IsAtlas", "pic"}, "value")) {
        SCOPED_TRACE(f.name);
        // The cache is rewritten on every pass, so whatever one fault leaves behind cannot affect
        // the next case.
        IndexNewsListDao::replaceNewsList(cachedRows, QStringLiteral("2361"));
        FocusNewsListDao::replaceFocusNewsList(cachedBanner, QStringLiteral("2691"), QStringLiteral("2361"));
        server().setBehaviour(StandInServer::kContentScript, f.behaviour);
        other->clearRequests();

        QElapsedTimer t;
        t.start();
        page.reset(new NewsVController);
        // The column and banner ids select which cached rows and banner the page starts from.
        page->classid = QStringLiteral("2361");
        page->lunboid = QStringLiteral("2691");
        page->view();
        // Runs the queued work so that both replies are handled before the checks.
        Dispatch::drain();
        // Two requests, each ended by the limits set here, not by the app's own 10 s idle limit.
        EXPECT_LT(t.elapsed(), 10000);

        // The shown and stored rows match the cache exactly, so neither a failure nor junk clears
        // or replaces them.
        ASSERT_EQ(page->newsItemFrames().size(), 3);
        EXPECT_EQ(page->foucusData().size(), 2);
        EXPECT_EQ(idsOf(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361"))), (QStringList{"c1", "c2", "c3"}));
        EXPECT_EQ(idsOf(FocusNewsListDao::getFocusNewsListByLunboid(QStringLiteral("2691"))), (QStringList{"b1", "b2"}));
        // The refresh header must have stopped even though no usable reply came.
        EXPECT_FALSE(page->refreshHeader()->isRefreshing());
        // Failing faults give one failure toast; junk replies give none.
        const QStringList said = f.fails ? QStringList{NewsVController::FailureText} : QStringList{};
        EXPECT_EQ(toasts(page->view()), said);
        EXPECT_TRUE(other->requests().empty());
        server().clearBehaviours();
    }
}

TEST_F(FaultyRepliesTest, AFailedFirstPageOfAnEmptyColumnIsNoEmptyColumn)
{
    server().setBehaviour(StandInServer::kContentScript, Behaviour::status500());
    page.reset(new NewsVController);
    page->classid = QStringLiteral("2361");
    page->view();
    Dispatch::drain();
    // A 500 on the first page leaves no rows shown.
    EXPECT_TRUE(page->newsItemFrames().isEmpty());
    // The footer's load-more right after: the page count is unknown, nothing more is said.
    page->loadMore();
    Dispatch::drain();
    // Only the first load's failure text is present, because the load-more added nothing when no
    // page count was ever learnt.
    EXPECT_EQ(toasts(page->view()), QStringList{NewsVController::FailureText});

    // Once a reply came through, an empty column is said as before; with no rows there is no
    // page to follow on from, and nothing is said over it.
    server().clearBehaviours();
    // A good reply with no rows and zero pages.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(StandInReply::json(
        QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", QJsonArray{}}, {"totalpages", 0}}}})));
    page->refresh();
    Dispatch::drain();
    page->loadMore();
    Dispatch::drain();
    // This time the load-more reports an empty column once, after the earlier failure text.
    EXPECT_EQ(toasts(page->view()), (QStringList{NewsVController::FailureText, NewsVController::EmptyColumnText}));
}

TEST_F(FaultyRepliesTest, ARunawayListIsCutAtTheCapAndOnlyUsableRowsAreKept)
{
    // The 16 MiB cap lets the large reply be parsed, so the row cap decides rather than the size
    // cap.
    AppConfig::instance().setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QString::number(16 * 1024 * 1024));
    // Junk entries come first, followed by 3000 generated rows keyed by ID.
    QJsonArray entries = DemoSwitches::junkEntries({"ID", "title"});
    const QJsonArray many = DemoSwitches::manyEntries(row(QString()), QStringLiteral("ID"), 3000);
    for (const QJsonValue &v : many)
        entries.append(v);
    server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(listReply(entries, "value")));
    page.reset(new NewsVController);
    page->classid = QStringLiteral("2361");
    page->view();
    Dispatch::drain();
    // Shown rows stop at kMaxListRows. The first stored row has ID "1", so the leading junk
    // entries were skipped and are not among the rows.
    ASSERT_EQ(page->newsItemFrames().size(), ReplyReading::kMaxListRows);
    EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).first().toObject().value("ID").toString(),
              QStringLiteral("1"));
    EXPECT_TRUE(toasts(page->view()).isEmpty());
}

TEST_F(FaultyRepliesTest, ColumnListKeepsTheStoredColumns)
{
    // Four columns carry "1" and one carries "0" in their third value; the subscribed list is
    // expected to hold four.
    const QList<NewsColumn> stored{column("2361", "要闻", "1"), column("2362", "本地", "1"), column("2", "订阅", "1"),
                                   column("2388", "岑州", "1"), column("2370", "体育", "0")};
    const auto titles = [](const QList<NewsColumn> &columns) {
        QStringList out;
        for (const NewsColumn &c : columns)
            out << c.title.value_or(QString());
        return out;
    };
    const QStringList storedTitles = titles(stored);
    for (const Fault &f : faults({"classid", "title", "defult", "flag", "lbo", "orders"}, "lanmu")) {
        SCOPED_TRACE(f.name);
        storeColumns(stored);
        // Before the one-time reset, a usable reply would replace every column.
        Preferences::instance().removeKeys({QStringLiteral("isAppupdate")});
        server().setBehaviour(StandInServer::kContentScript, f.behaviour);
        other->clearRequests();
        QElapsedTimer t;
        t.start();
        // Returns the lists directly, so they are checked together with what is stored.
        const HomeViewController::ColumnLists lists = HomeViewController::loadNewsColumnListData();
        EXPECT_LT(t.elapsed(), 10000); // the limits set here, not the app's own
        // Both the returned list and the stored one keep the stored titles, in order.
        EXPECT_EQ(titles(lists.allColumn), storedTitles);
        EXPECT_EQ(titles(DBUtils::getNewsColumnLists()), storedTitles);
        // The subscribed list matches the four columns marked "1".
        EXPECT_EQ(lists.dingyueItems.size(), 4);
        EXPECT_TRUE(other->requests().empty());
        server().clearBehaviours();
    }
}

TEST_F(FaultyRepliesTest, ARunawayColumnListIsCutAtTheCapInOneReplacement)
{
    AppConfig::instance().setValue(QStringLiteral("JSON_REPLY_LIMIT_BYTES"), QString::number(16 * 1024 * 1024));
    storeColumns({column("2361", "要闻", "1")});
    // Junk entries keyed on classid and title come before 20000 generated columns.
    QJsonArray entries = DemoSwitches::junkEntries({"classid", "title"});
    for (const QJsonValue &v : DemoSwitches::manyEntries(lanmu(QString(), QStringLiteral("栏目")), QStringLiteral("classid"), 20000))
        entries.append(v);
    server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(listReply(entries, "lanmu")));
    const HomeViewController::ColumnLists lists = HomeViewController::loadNewsColumnListData();
    // The list is cut at kMaxColumns. Its first classid is "1", so the junk was skipped rather
    // than kept.
    ASSERT_EQ(lists.allColumn.size(), ReplyReading::kMaxColumns);
    EXPECT_EQ(lists.allColumn.first().classid, QStringLiteral("1"));
    // The store holds exactly the cap, so the cut list replaced the stored column outright.
    EXPECT_EQ(DBUtils::getNewsColumnLists().size(), ReplyReading::kMaxColumns);
}

}
