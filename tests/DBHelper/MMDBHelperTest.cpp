/*
 * Exercises the raw SQLite helper and the two stores built on it: FavDBHelper for article
 * favourites and GJCollectDBHelper for saved bus lines. A store call such as getFavItemCount opens
 * the database, does its work and closes again, which the log test checks through a matching open
 * and close entry. While one MMDBHelper holds the handle, a second open is refused and the file
 * cannot be deleted. A resource file is attached under the schema name resdb, and both files are
 * created on first use.
 */
#include "DBHelper/FavDBHelper.h"
#include "DBHelper/GJCollectDBHelper.h"
#include "DBHelper/MMDBHelper.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

class MMDBHelperTest : public ::testing::Test
{
protected:
    FreshDataFolder data;
    FavDBHelper fav;
    GJCollectDBHelper bus;
};

TEST_F(MMDBHelperTest, FilesAndTablesAreCreatedByTheProgram)
{
    // No file exists until the first store call creates it, together with the resource file.
    EXPECT_FALSE(QFileInfo::exists(MMDBHelper::databasePath()));
    EXPECT_EQ(fav.getFavItemCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(MMDBHelper::databasePath()));
    EXPECT_TRUE(QFileInfo::exists(MMDBHelper::resDatabasePath()));
    EXPECT_TRUE(bus.getCollect().isEmpty());
    // The store has closed its handle again after the call.
    EXPECT_FALSE(fav.isOpen());

    // A file left without tables gets them back.
    ASSERT_TRUE(MMDBHelper::deleteFileDatabase());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(MMDBHelper::databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "create table unrelated(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(fav.setNewsID("9", "标题", "", "", ""));
    EXPECT_EQ(fav.getFavItemCount(), 1);
}

TEST_F(MMDBHelperTest, FavouritesInsertUpdateCountDelete)
{
    EXPECT_TRUE(fav.setNewsID("101", "鹭洲新闻", "其他", "http://127.0.0.1/s.png", "http://127.0.0.1/a.html"));
    EXPECT_TRUE(fav.setNewsID("102", "第二篇", "", "", ""));
    EXPECT_EQ(fav.getFavItemCount(), 2);
    EXPECT_TRUE(fav.getFavItemByNewsId("101"));
    EXPECT_FALSE(fav.getFavItemByNewsId("999"));

    const QList<FavItem> items = fav.getFavItems();
    ASSERT_EQ(items.size(), 2);
    // setNewsID's arguments map, in order, to newsid, title, other, imgUrl and url.
    FavItem first;
    first.url = "http://127.0.0.1/a.html";
    first.title = QStringLiteral("鹭洲新闻");
    first.other = QStringLiteral("其他");
    first.newsid = "101";
    first.imgUrl = "http://127.0.0.1/s.png";
    EXPECT_EQ(items[0], first);
    // Rows come back in insertion order.
    EXPECT_EQ(items[1].newsid, "102");

    // The same title again does not add a row: it updates the rows of the given article id.
    EXPECT_TRUE(fav.setNewsID("102", "鹭洲新闻", "x", "", ""));
    // Still two rows after the update.
    EXPECT_EQ(fav.getFavItemCount(), 2);
    EXPECT_EQ(fav.getFavItems()[1].title, QStringLiteral("鹭洲新闻"));

    EXPECT_TRUE(fav.removeFavItemByNewsID("101"));
    EXPECT_FALSE(fav.getFavItemByNewsId("101"));
    EXPECT_EQ(fav.getFavItemCount(), 1);
    EXPECT_TRUE(fav.removeFavItems());
    EXPECT_EQ(fav.getFavItemCount(), 0);
}

TEST_F(MMDBHelperTest, QuotesAndInjectionTextsAreStoredVerbatim)
{
    // Each text fills all five fields, so quotes and statement fragments must come back unchanged
    // in every column and through the id lookup.
    const QStringList titles = {
        QStringLiteral("O'Brien"),
        QStringLiteral("x'); DROP TABLE NewsFavTab;--"),
        QStringLiteral("' OR '1'='1"),
    };
    for (const QString &title : titles)
        EXPECT_TRUE(fav.setNewsID(title, title, title, title, title)) << title.toStdString();
    ASSERT_EQ(fav.getFavItemCount(), int(titles.size()));
    const QList<FavItem> items = fav.getFavItems();
    for (int i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(items[i].title, titles[i]);
        EXPECT_EQ(items[i].url, titles[i]);
        EXPECT_TRUE(fav.getFavItemByNewsId(titles[i]));
    }
    // A text close to a stored id matches nothing: the lookup compares the whole text.
    EXPECT_FALSE(fav.getFavItemByNewsId(QStringLiteral("' OR '1'='1' --x")));
    EXPECT_TRUE(fav.removeFavItemByNewsID(QStringLiteral("' OR '1'='1")));
    // Only the row whose id is exactly that text was removed.
    EXPECT_EQ(fav.getFavItemCount(), 2);

    EXPECT_TRUE(bus.insertCollectbus("1", QStringLiteral("x'); DROP TABLE busCollect;--")));
    EXPECT_TRUE(bus.checkBusInCollect(QStringLiteral("x'); DROP TABLE busCollect;--")));
    EXPECT_FALSE(bus.checkBusInCollect(QStringLiteral("' OR ''='")));
}

TEST_F(MMDBHelperTest, BusLinesKeyedByName)
{
    EXPECT_TRUE(bus.insertCollectbus("公交", QStringLiteral("1路")));
    EXPECT_TRUE(bus.insertCollectbus("快线", QStringLiteral("K2")));
    // Saving 1路 again under a new type leaves it listed once, with the newer type and ahead of K2.
    EXPECT_TRUE(bus.insertCollectbus("夜班", QStringLiteral("1路")));
    EXPECT_EQ(bus.getCollect(), (QList<BusItem>{{QStringLiteral("夜班"), QStringLiteral("1路")},
                                                {QStringLiteral("快线"), QStringLiteral("K2")}}));
    EXPECT_TRUE(bus.checkBusInCollect(QStringLiteral("K2")));
    EXPECT_TRUE(bus.deleteCollectbus(QStringLiteral("K2")));
    EXPECT_FALSE(bus.checkBusInCollect(QStringLiteral("K2")));
    EXPECT_EQ(bus.getCollect().size(), 1);
}

TEST_F(MMDBHelperTest, StatementsAndTransactions)
{
    MMDBHelper helper;
    ASSERT_TRUE(helper.openDB());
    // One handle for the process: a second open is refused until the first closes.
    MMDBHelper other;
    EXPECT_FALSE(other.openDB());
    EXPECT_EQ(fav.getFavItemCount(), 0);
    // The file cannot be deleted while the handle is open.
    EXPECT_FALSE(MMDBHelper::deleteFileDatabase());

    // A statement that fails to prepare comes back invalid.
    EXPECT_FALSE(helper.executeStmt("select nonsense from nowhere").isValid());
    EXPECT_FALSE(helper.executeNonQueryByParameter("insert into nowhere values(?)", {"a"}));

    // A failing statement rolls the whole batch back.
    EXPECT_FALSE(helper.executeTranscation({"insert into busCollect(busType,busName) values('a','b')",
                                            "insert into nowhere values(1)"}));
    // Both inserts of this batch succeed together.
    EXPECT_TRUE(helper.executeTranscation({"insert into busCollect(busType,busName) values('a','b')",
                                           "insert into busCollect(busType,busName) values('c','d')"}));
    // Only the two rows of the successful batch are counted, so the failed batch left nothing; the
    // bound "z" excludes neither row.
    MMDBHelper::Statement count = helper.executeStmtByParameter("select count(*) from busCollect where busType<>?", {"z"});
    EXPECT_TRUE(count.hasRow());
    EXPECT_EQ(count.integer(0), 2);

    // The attached file is reachable under its schema name.
    EXPECT_TRUE(helper.executeNonQuery("create table if not exists resdb.notes(t text)"));
    // Bound parameters also work for tables in the attached file.
    EXPECT_TRUE(helper.executeNonQueryByParameter("insert into resdb.notes values(?)", {"note"}));

    // A failing step is not reported as success.
    ASSERT_TRUE(helper.executeNonQuery("create table strict_names(n text not null)"));
    EXPECT_FALSE(helper.executeNonQueryByParameter("insert into strict_names values(null)", {}));
    EXPECT_TRUE(helper.executeNonQueryByParameter("insert into strict_names values(?)", {"ok"}));

    // Closing while a statement is still held leaves that statement usable.
    MMDBHelper::Statement held = helper.executeStmt("select n from strict_names");
    EXPECT_TRUE(helper.closeDB());
    EXPECT_TRUE(held.step());
    EXPECT_EQ(held.text(0), "ok");
    // Closing again after the held statement was used also reports success.
    EXPECT_TRUE(helper.closeDB());
}

TEST_F(MMDBHelperTest, OperationsAreLoggedWithTheirPosition)
{
    // The log is process-wide, so only entries added by this one call are compared.
    const qsizetype before = MMDBHelper::logList().size();
    fav.getFavItemCount();
    const QStringList log = MMDBHelper::logList().mid(before);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("[OPEN  DB] - LINE:")) << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith("   FILE:FavDBHelper.cpp,")) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("[CLOSE DB] - LINE:"));
    // Both prefixes are 18 characters long, so what follows, the line and the file, must match:
    // open and close are logged from the same place.
    EXPECT_EQ(log[0].mid(18), log[1].mid(18));
}

}
