/*
 * Tests the DBUtils store of news columns and of the column-item subscription tree against a fresh
 * data folder per test. Helpers build NewsColumn and ColumnItem values with fixed filler fields,
 * so each test varies only what it checks. tablesOnDisk reads the zorv.db file straight through
 * sqlite, apart from DBUtils, so tests can see whether an operation created a table. In the
 * fixture the FreshDataFolder member is declared before the DBUtils reference and so is
 * constructed first.
 */
#include "DBHelper/DBUtils.h"
#include "DBHelper/Stores.h"
#include "platform/core/DataFolders.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// flag and foucusId are fixed and _id is left unset, so a column only gains a row id once it is
// read back from the table.
NewsColumn column(const char *classid, const char *title, qint64 orders = 0, const char *subscribe = "1")
{
    NewsColumn c;
    c.classid = QString::fromUtf8(classid);
    c.title = QString::fromUtf8(title);
    c.orders = orders;
    c.flag = "0";
    c.subscribe = QString::fromUtf8(subscribe);
    c.foucusId = "2691";
    return c;
}

// An unset classid shows as "<unset>" instead of being dropped, so a missing id still appears in a
// failed comparison.
QStringList classids(const QList<NewsColumn> &columns)
{
    QStringList out;
    for (const auto &c : columns)
        out << c.classid.value_or("<unset>");
    return out;
}

// Tables present in zorv.db, read straight from the file.
QStringList tablesOnDisk()
{
    // An empty result covers both a missing file and a file without tables; internal tables whose
    // names start with sqlite_ are left out.
    QStringList out;
    const QString path = DataFolders::documentsFile("zorv.db");
    if (!QFileInfo::exists(path))
        return out;
    sqlite3 *db = nullptr;
    // Opened read-only, so checking for tables never creates the database file itself.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

class DBUtilsTest : public ::testing::Test
{
protected:
    FreshDataFolder data;
    DBUtils &db = *DBUtils::sharedManager();
};

TEST_F(DBUtilsTest, FreshInstallReadsFindNothingAndCreateNothing)
{
    EXPECT_TRUE(DBUtils::getNewsColumnLists().isEmpty());
    EXPECT_TRUE(DBUtils::getSubcenterNewsColumnLists().isEmpty());
    EXPECT_TRUE(DBUtils::getNoSubcenterNewsColumnLists().isEmpty());
    NewsColumn c = column("2361", "要闻");
    // The row id is set so that the updates by row id below have a target if a table existed.
    c._id = "1";
    DBUtils::updateNewsColumnItem(c);
    DBUtils::updateNewsColumnItemAllContent(c);
    DBUtils::updateColumnListsSubcenter();
    DBUtils::deleteSingleColumnById(u"2361"_s);
    // None of the reads, updates or the delete above wrote a table to disk.
    EXPECT_TRUE(tablesOnDisk().isEmpty());

    // Only the lookup by title creates the table.
    EXPECT_FALSE(DBUtils::getNewsColumnListItem(c));
    EXPECT_EQ(tablesOnDisk(), QStringList{"news_columns"});
}

TEST_F(DBUtilsTest, UnsetValuesAreStoredAsNullText)
{
    // Unset optionals are written and read back as the literal text "(null)", not as SQL NULL; the
    // first row gets _id "1".
    NewsColumn c = column("2361", "要闻");
    c.foucusId.reset();
    c.flag.reset();
    db.addNewsColumnItem(c);
    const auto rows = DBUtils::getNewsColumnLists();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].foucusId, u"(null)"_s);
    EXPECT_EQ(rows[0].flag, u"(null)"_s);
    EXPECT_EQ(rows[0].title, u"要闻"_s);
    EXPECT_EQ(rows[0]._id, u"1"_s);
    EXPECT_FALSE(rows[0].defaults); // not stored
}

TEST_F(DBUtilsTest, OrdersSortAsNumbersAndTiesKeepInsertionOrder)
{
    db.addNewsColumnItem(column("a", "A", 10));
    db.addNewsColumnItem(column("b", "B", 9));
    db.addNewsColumnItem(column("c", "C", 0));
    db.addNewsColumnItem(column("d", "D", 0));
    db.addNewsColumnItem(column("e", "E", 9));
    // Sorted as numbers, 10 comes last, not between 0 and 9 as text would place it. The ties keep
    // insertion order: c, d at 0, then b, e at 9, then a.
    EXPECT_EQ(classids(DBUtils::getNewsColumnLists()), (QStringList{"c", "d", "b", "e", "a"}));
    EXPECT_EQ(DBUtils::getNewsColumnLists().last().orders, 10);
}

TEST_F(DBUtilsTest, SubscribedAndOptionalListsInStorageOrder)
{
    db.addNewsColumnItem(column("a", "A", 5, "1"));
    db.addNewsColumnItem(column("b", "B", 1, "0"));
    db.addNewsColumnItem(column("c", "C", 0, "1"));
    db.addNewsColumnItem(column("d", "D", 0, ""));
    // Only "1" counts as subscribed and only "0" as optional, so d with an empty value is in
    // neither list until updateColumnListsSubcenter marks all four rows subscribed.
    EXPECT_EQ(classids(DBUtils::getSubcenterNewsColumnLists()), (QStringList{"a", "c"}));
    EXPECT_EQ(classids(DBUtils::getNoSubcenterNewsColumnLists()), (QStringList{"b"}));
    DBUtils::updateColumnListsSubcenter();
    EXPECT_EQ(DBUtils::getSubcenterNewsColumnLists().size(), 4);
}

TEST_F(DBUtilsTest, UpdateNewsColumnItemFlipsObjectAndRow)
{
    struct Case { std::optional<QString> before; QString after; };
    // Only "1" turns into "0"; "0", empty and unset all turn into "1", in the passed object and in
    // the stored row alike.
    const Case cases[] = {{u"0"_s, u"1"_s}, {u""_s, u"1"_s}, {std::nullopt, u"1"_s}, {u"1"_s, u"0"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.value_or("<unset>").toStdString());
        // The table is emptied in each case, so the first row read back is the one just added.
        db.clearAllFirstColumnListItem();
        NewsColumn stored = column("a", "A");
        stored.subscribe = c.before;
        db.addNewsColumnItem(stored);
        NewsColumn read = DBUtils::getNewsColumnLists().value(0);
        DBUtils::updateNewsColumnItem(read);
        EXPECT_EQ(read.subscribe, c.after);
        EXPECT_EQ(DBUtils::getNewsColumnLists().value(0).subscribe, c.after);
    }
}

TEST_F(DBUtilsTest, RewriteByRowIdAndDeleteByColumnId)
{
    db.addNewsColumnItem(column("2388", "汐城"));
    db.addNewsColumnItem(column("7", "X"));
    // Two rows share classid 7; the delete by column id below must remove both of them.
    db.addNewsColumnItem(column("1", "Y")); // its _id is 3, its classid 1
    db.addNewsColumnItem(column("7", "X again"));

    NewsColumn city = DBUtils::getNewsColumnLists().value(0);
    city.classid = "2390";
    city.title = u"岚溪"_s;
    city.foucusId = "2720";
    city.orders = 99; // not rewritten
    // The row is found by its _id 1, not by its classid, so the classid itself can be rewritten;
    // orders is left as stored.
    DBUtils::updateNewsColumnItemAllContent(city);

    DBUtils::deleteSingleColumnById(u"7"_s);
    // With no classid nothing is deleted: rows 2390 and 1 remain.
    DBUtils::deleteSingleColumnById(std::nullopt);
    const auto rows = DBUtils::getNewsColumnLists();
    EXPECT_EQ(classids(rows), (QStringList{"2390", "1"}));
    EXPECT_EQ(rows[0].title, u"岚溪"_s);
    EXPECT_EQ(rows[0].foucusId, u"2720"_s);
    EXPECT_EQ(rows[0].orders, 0);

    // A column never read back has no row id: nothing is rewritten.
    NewsColumn loose = column("1", "changed");
    DBUtils::updateNewsColumnItemAllContent(loose);
    EXPECT_EQ(DBUtils::getNewsColumnLists().value(1).title, u"Y"_s);
    EXPECT_EQ(DBUtils::getNewsColumnListItem(column("", "Y"))->classid, u"1"_s);
}

ColumnItem item(const char *classid, const char *parent, const char *flag = "0", const char *defults = "0")
{
    ColumnItem c;
    c.classid = QString::fromUtf8(classid);
    // Title is 栏目 followed by the classid; desc and url are fixed.
    c.title = QStringLiteral("栏目%1").arg(QString::fromUtf8(classid));
    c.parentId = QString::fromUtf8(parent);
    c.flag = QString::fromUtf8(flag);
    c.defults = QString::fromUtf8(defults);
    c.desc = "desc";
    c.url = "http://127.0.0.1/c";
    return c;
}

TEST_F(DBUtilsTest, EmptyTreeHasOnlyTheSubscribedGroup)
{
    const auto tree = db.getAllColumnItemFromDB();
    // Even with no items the tree holds one entry, the 订阅 group, which has no classid.
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].columnItem.title, u"订阅"_s);
    EXPECT_FALSE(tree[0].columnItem.classid);
    EXPECT_TRUE(tree[0].childColumnsItem.isEmpty());
}

TEST_F(DBUtilsTest, TreeGroupsChildrenAndCollectsSubscribed)
{
    // Items with parentId "1" become top-level entries; the others are grouped under the entry
    // whose classid is their parentId.
    db.clearAllColumnItems();
    db.addSingleColumnItem(item("10", "1"));
    db.addSingleColumnItem(item("11", "10", "1", "0")); // fixed, not subscribed
    db.addSingleColumnItem(item("12", "10", "0", "1")); // subscribed
    db.addSingleColumnItem(item("13", "10", "0", "0"));
    db.addSingleColumnItem(item("20", "1"));
    db.addSingleColumnItem(item("21", "20", "(null)", "1"));

    const auto tree = db.getAllColumnItemFromDB();
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[0].columnItem.classid, u"10"_s);
    EXPECT_FALSE(tree[0].columnItem.desc); // the top-level read leaves desc out
    ASSERT_EQ(tree[0].childColumnsItem.size(), 3);
    EXPECT_EQ(tree[0].childColumnsItem[0].desc, u"desc"_s);
    EXPECT_EQ(tree[1].columnItem.classid, u"20"_s);
    EXPECT_EQ(tree[2].columnItem.title, u"订阅"_s);
    QStringList subscribed;
    for (const auto &c : tree[2].childColumnsItem)
        subscribed << *c.classid;
    // The 订阅 group comes last and collects children with flag "1" or defults "1": 11 through its
    // flag, 12 and 21 through defults; 13 has neither.
    EXPECT_EQ(subscribed, (QStringList{"11", "12", "21"}));
}

TEST_F(DBUtilsTest, ColumnItemLookupsAndState)
{
    db.clearAllColumnItems();
    ColumnItem first = item("30", "1");
    first.title = u"同名"_s;
    db.addSingleColumnItem(first);
    ColumnItem second = item("30", "1");
    second.title = u"后来"_s;
    db.addSingleColumnItem(second);
    ColumnItem other = item("31", "1");
    other.title = u"同名"_s;
    db.addSingleColumnItem(other);

    // The lookup by classid returns the last matching row, the lookup by title the first, so the
    // two disagree when an id repeats.
    EXPECT_EQ(db.getSingleColumnItem(u"30"_s)->title, u"后来"_s); // last match
    EXPECT_EQ(db.getSingleColumnItemFromDB(u"同名"_s)->classid, u"30"_s); // first match
    EXPECT_FALSE(db.getSingleColumnItem(std::nullopt));
    EXPECT_FALSE(db.getSingleColumnItem(u"99"_s));

    struct Case { const char *op; const char *defults; };
    // "dingyue" and "other" both give "1"; "cancledingyue" and the empty operation give "0".
    const Case cases[] = {{"dingyue", "1"}, {"other", "1"}, {"cancledingyue", "0"}, {"", "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.op);
        db.updateSingleColumnItemState(item("31", "1"), QString::fromUtf8(c.op));
        EXPECT_EQ(db.getSingleColumnItem(u"31"_s)->defults, QString::fromUtf8(c.defults));
    }

    ColumnItem renamed = item("31", "1");
    renamed.title = u"新名"_s;
    renamed.desc.reset();
    // Only the descriptive fields are rewritten: the unset desc is stored as "(null)" and defults
    // keeps the "0" left by the last state case.
    db.updateSingleColumnItemInfo(renamed);
    const auto back = db.getSingleColumnItem(u"31"_s);
    EXPECT_EQ(back->title, u"新名"_s);
    EXPECT_EQ(back->desc, u"(null)"_s);
    EXPECT_EQ(back->defults, u"0"_s); // not part of the info

    db.clearAllColumnItems();
    EXPECT_FALSE(db.getSingleColumnItem(u"30"_s));
}

// Clearing the cache deletes the files while connections are open; closing every store first
// lets the next operation start a new, empty file.
TEST_F(DBUtilsTest, ClosedStoresReopenOnNextUse)
{
    db.addNewsColumnItem(column("a", "A"));
    db.addSingleColumnItem(item("10", "1"));
    // Removing the file first closes the stores' connections; the reads below then see no rows,
    // and the tree has only its 订阅 group.
    Stores::removeDatabaseFiles({"zorv.db"});
    ASSERT_FALSE(QFile::exists(DataFolders::documentsFile("zorv.db")));
    EXPECT_TRUE(DBUtils::getNewsColumnLists().isEmpty());
    EXPECT_EQ(db.getAllColumnItemFromDB().size(), 1);
    db.addNewsColumnItem(column("b", "B"));
    // The add after the removal writes to a new file, so b is the only row and a is gone.
    EXPECT_EQ(classids(DBUtils::getNewsColumnLists()), QStringList{"b"});
}

}
