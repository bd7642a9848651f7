#include "DBHelper/DBUtils.h"
#include "platform/core/DataFolders.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/core/Preferences.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QJsonObject lanmu(const QString &classid, const QString &title, const QString &defult, const QString &flag = "0",
                  const QString &lbo = "", const QString &orders = "0")
{
    return {{"classid", classid}, {"title", title}, {"defult", defult}, {"flag", flag}, {"lbo", lbo}, {"orders", orders}};
}

struct Row
{
    QString classid, title, subscribe, flag, foucusId;
    qint64 orders;
    bool operator==(const Row &) const = default;
    friend void PrintTo(const Row &r, std::ostream *os)
    {
        *os << "{" << r.classid.toStdString() << " " << r.title.toStdString() << " sub=" << r.subscribe.toStdString()
            << " flag=" << r.flag.toStdString() << " lbo=" << r.foucusId.toStdString() << " orders=" << r.orders << "}";
    }
};

std::vector<Row> table()
{
    std::vector<Row> out;
    for (const NewsColumn &c : DBUtils::getNewsColumnLists())
        out.push_back({c.classid.value_or("?"), c.title.value_or("?"), c.subscribe.value_or("?"),
                       c.flag.value_or("?"), c.foucusId.value_or("?"), c.orders});
    return out;
}

// Column synchronisation against "get_dingyue_list" replies served by the stand-in server.
class ColumnSyncTest : public ServerTest
{
protected:
    void serve(const QJsonArray &columns, int statecode = 1)
    {
        server().onAction("get_dingyue_list", [=](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", statecode}, {"version", "3.9"}, {"lanmu", columns}});
        });
    }
    bool sync()
    {
        return DictionaryToModelParse::DictToModel_NewsColumnsData(NetRequestUtils::requestServerByPost(
            contentScriptUrl(), {{"action", "get_dingyue_list"}, {"version", "3.9"}}));
    }
    void setCityKeys(const QString &classid, const QString &focus, const QString &name)
    {
        prefs.setString("realClassid", classid);
        prefs.setString("realFocusid", focus);
        prefs.setString("cityName", name);
    }
    bool hasCityKeys() const
    {
        return prefs.contains("realClassid") || prefs.contains("realFocusid") || prefs.contains("cityName");
    }
    const QJsonArray abBoard{lanmu("100", "A", "1", "1", "900"), lanmu("200", "B", "0"),
                             lanmu("2638", "问政", "1", "0", "901", "5")};
    Preferences &prefs = Preferences::instance();
};

TEST_F(ColumnSyncTest, FirstFillMarksTheTableAsThisVersionsOwn)
{
    serve(abBoard);
    sync();
    const std::vector<Row> filled{{"100", "A", "1", "1", "900", 0},
                                  {"200", "B", "0", "0", "", 0},
                                  {"2408", u"岑问"_s, "1", "0", "(null)", 5}};
    EXPECT_EQ(table(), filled);
    EXPECT_EQ(DBUtils::getSubcenterNewsColumnLists().size(), 2);
    EXPECT_EQ(DBUtils::getNoSubcenterNewsColumnLists().value(0).classid, u"200"_s);
    EXPECT_EQ(prefs.string("isAppupdate"), "1");
}

// A table an older version filled never carried the mark: its rows are replaced by the server's
// defaults once, the chosen city with them.
TEST_F(ColumnSyncTest, ATableFilledByAnOlderVersionIsResetOnce)
{
    serve(abBoard);
    sync();
    prefs.remove("isAppupdate");
    NewsColumn b = DBUtils::getNewsColumnLists().value(1);
    DBUtils::updateNewsColumnItem(b);
    setCityKeys("2390", "2720", u"岚溪"_s);
    const std::vector<Row> filled{{"100", "A", "1", "1", "900", 0},
                                  {"200", "B", "0", "0", "", 0},
                                  {"2408", u"岑问"_s, "1", "0", "(null)", 5}};
    sync();
    EXPECT_EQ(table(), filled);
    EXPECT_EQ(prefs.string("isAppupdate"), "1");
    EXPECT_FALSE(hasCityKeys());

    // Only once: the next choice lasts.
    b = DBUtils::getNewsColumnLists().value(1);
    DBUtils::updateNewsColumnItem(b);
    sync();
    EXPECT_EQ(table()[1].subscribe, "1");
}

// The reader's choices of the first session, made as the column editor and the city picker make
// them, are still there after two more starts.
TEST_F(ColumnSyncTest, ChoicesOfTheFirstSessionLastOverTheNextStarts)
{
    serve({lanmu("2361", u"要闻"_s, "1"), lanmu("2388", u"汐城"_s, "1", "1", "2718"), lanmu("2365", u"财经"_s, "1"),
           lanmu("2366", u"体育"_s, "0"), lanmu("2367", u"科教"_s, "1")});
    sync();

    // The editor: 体育 added, 财经 removed, then 科教 dragged to the front (the table rewritten).
    QList<NewsColumn> columns = DBUtils::getNewsColumnLists();
    DBUtils::updateNewsColumnItemByClassid(columns[3]);
    DBUtils::updateNewsColumnItemByClassid(columns[2]);
    const QList<NewsColumn> order{columns[4], columns[0], columns[1], columns[3], columns[2]};
    QList<NewsColumn> rewritten;
    for (NewsColumn c : order) {
        c.orders = rewritten.size();
        rewritten << c;
    }
    ASSERT_TRUE(DBUtils::sharedManager()->replaceNewsColumns(rewritten));
    // The city picker: 岚溪 in place of 汐城.
    NewsColumn city = DBUtils::getNewsColumnLists().value(2);
    ASSERT_EQ(city.classid, u"2388"_s);
    city.classid = "2390";
    city.title = u"岚溪"_s;
    city.foucusId = "2720";
    DBUtils::updateNewsColumnItemAllContent(city);
    setCityKeys("2390", "2720", u"岚溪"_s);
    const std::vector<Row> chosen{{"2367", u"科教"_s, "1", "0", "", 0},
                                  {"2361", u"要闻"_s, "1", "0", "", 1},
                                  {"2390", u"岚溪"_s, "1", "1", "2720", 2},
                                  {"2366", u"体育"_s, "1", "0", "", 3},
                                  {"2365", u"财经"_s, "0", "0", "", 4}};
    ASSERT_EQ(table(), chosen);

    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        sync();
        EXPECT_EQ(table(), chosen);
        EXPECT_EQ(prefs.string("realClassid"), "2390");
        EXPECT_EQ(prefs.string("realFocusid"), "2720");
        EXPECT_EQ(prefs.string("cityName"), u"岚溪"_s);
    }
}

TEST_F(ColumnSyncTest, MergeRenamesKeepsChoicesAndDropsWhatTheServerDropped)
{
    serve(abBoard);
    sync();
    prefs.setString("isAppupdate", "1");
    NewsColumn a = DBUtils::getNewsColumnLists().value(0);
    DBUtils::updateNewsColumnItem(a); // the reader hides A

    serve({lanmu("100", u"甲"_s, "1", "0", "999"), lanmu("2638", "问政", "1", "1", "", "0"),
           lanmu("300", "C", "0", "0", "902")});
    sync();
    const std::vector<Row> merged{{"100", u"甲"_s, "0", "0", "900", 0},
                                  {"300", "C", "0", "0", "902", 0},
                                  {"2408", u"岑问"_s, "1", "1", "(null)", 5}};
    EXPECT_EQ(table(), merged);
}

TEST_F(ColumnSyncTest, LocalNewsRowFollowsTheChosenCity)
{
    serve({lanmu("2361", u"要闻"_s, "1"), lanmu("2388", u"汐城"_s, "1", "1", "2718")});
    sync();
    prefs.setString("isAppupdate", "1");
    // The city picker moved the local-news row to 岚溪.
    NewsColumn city = DBUtils::getNewsColumnLists().value(1);
    city.classid = "2390";
    city.title = u"岚溪"_s;
    city.foucusId = "2720";
    city.subscribe = "0";
    DBUtils::updateNewsColumnItemAllContent(city);
    setCityKeys("2390", "2720", u"岚溪"_s);

    sync();
    const std::vector<Row> kept{{"2361", u"要闻"_s, "1", "0", "", 0}, {"2390", u"岚溪"_s, "1", "1", "2720", 0}};
    EXPECT_EQ(table(), kept);

    // Without the chosen city in the preferences the row is left as it is.
    prefs.removeKeys({"realClassid", "realFocusid", "cityName"});
    city = DBUtils::getNewsColumnLists().value(1);
    city.subscribe = "0";
    DBUtils::updateNewsColumnItemAllContent(city);
    sync();
    EXPECT_EQ(table()[1], (Row{"2390", u"岚溪"_s, "0", "1", "2720", 0}));
}

TEST_F(ColumnSyncTest, NewColumnTakesTheServerDefaults)
{
    serve({lanmu("100", "A", "1")});
    sync();
    prefs.setString("isAppupdate", "1");
    serve({lanmu("100", "A", "1"), lanmu("400", "D", "0", "0", "2799", "7")});
    sync();
    EXPECT_EQ(table()[1], (Row{"400", "D", "0", "0", "2799", 0}));
}

// A failed request or a refused reply never costs the reader the column bar, neither in a
// merge nor when the one-time reset is still due.
TEST_F(ColumnSyncTest, MissingOrRefusedReplyLeavesEverythingAsItWas)
{
    serve(abBoard);
    sync();
    prefs.remove("isAppupdate"); // as an older version left it
    const auto before = table();
    setCityKeys("2390", "2720", u"岚溪"_s);

    struct Case { const char *name; std::function<void()> arrange; };
    const Case cases[] = {
        {"refused", [&] { serve(abBoard, 0); }},
        {"no columns", [&] { serve({}); }},
        {"not json", [&] { server().setBehaviour(StandInServer::kContentScript,
                                                Behaviour::fixed(StandInReply::raw("<html>", "text/html"))); }},
        {"no server", [&] { server().stop(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        sync();
        EXPECT_EQ(table(), before);
        EXPECT_FALSE(prefs.contains("isAppupdate"));
        EXPECT_TRUE(hasCityKeys());
        prefs.setString("isAppupdate", "1");
        sync(); // and as a merge
        EXPECT_EQ(table(), before);
        prefs.remove("isAppupdate");
    }
}

TEST_F(ColumnSyncTest, IdsAreTextsAndEntriesWithoutIdAreSkipped)
{
    serve({QJsonObject{{"classid", 2361}, {"title", u"要闻"_s}, {"defult", 1}},
           QJsonObject{{"title", u"无编号"_s}, {"defult", "1"}},
           QJsonObject{{"classid", QJsonValue::Null}, {"title", u"空编号"_s}}});
    sync();
    const auto rows = DBUtils::getNewsColumnLists();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].classid, u"2361"_s);
    EXPECT_EQ(rows[0].subscribe, u"1"_s);
}

// The sample content: the special columns all arrive, the board under its own id and name.
TEST_F(ColumnSyncTest, SampleColumnsFillTheBar)
{
    sync();
    QStringList ids;
    for (const auto &c : DBUtils::getNewsColumnLists())
        ids << *c.classid;
    EXPECT_GE(ids.size(), 8);
    for (const char *id : {"2", "2408", "2736", "2637", "2388"})
        EXPECT_TRUE(ids.contains(QString::fromUtf8(id))) << id;
    EXPECT_FALSE(ids.contains("2638"));
    EXPECT_EQ(DBUtils::getNewsColumnLists().value(ids.indexOf("2408")).title, u"岑问"_s);
    EXPECT_EQ(server().requestsFor("get_dingyue_list").size(), 1u);
}

}

// Columns the table refuses (a full disk, here a trigger that aborts every insert, on a connection
// of the test's own) did not come for the home, which reads the table: it shows its error page and
// its reload instead of an empty bar. (Before, the reply counted as columns that came.) Once the
// table takes them, the next reply fills it.
TEST_F(ColumnSyncTest, ColumnsTheTableRefusesAreNotTakenForColumnsThatCame)
{
    serve(abBoard);
    ASSERT_TRUE(sync()); // the table stands; emptied below as on a first start
    prefs.remove("isAppupdate");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(DataFolders::documentsFile("zorv.db").toUtf8().constData(), &db), SQLITE_OK);
    const auto exec = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("DELETE FROM news_columns"), SQLITE_OK);
    ASSERT_EQ(exec("CREATE TRIGGER refuse BEFORE INSERT ON news_columns BEGIN SELECT RAISE(ABORT, 'full'); END"), SQLITE_OK);

    EXPECT_FALSE(sync());
    EXPECT_TRUE(table().empty());
    EXPECT_NE(prefs.string("isAppupdate"), "1") << "the table was marked as filled";

    ASSERT_EQ(exec("DROP TRIGGER refuse"), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(sync());
    EXPECT_EQ(table().size(), 3u);
}
