// The older tables of zorv.db: complaint areas and categories, items removed from lists, older
// articles, and the older complaint and news lists.
#include "DBHelper/DBUtils.h"

namespace {

// complain_area and complain_category have the same shape: an id and a name.
struct LookupTable
{
    // Run before every insert, so the first save creates the table. The lookups never run it, so
    // before any save they find no table and answer with nothing.
    const char *create;
    // Binds the id, then the name, with no check for an existing row; callers that want one row
    // per pair look the pair up first.
    const char *insert;
    // Both parameters must match. ORDER BY _id LIMIT 1 gives the earliest stored row when the same
    // pair was inserted more than once.
    const char *byIdAndName;
    // Matches on the name alone, so when two rows share a name under different ids, the first
    // inserted wins.
    const char *byName;
};

// Both lookups select areaid then areaname, which lookupFromRow reads as columns 0 and 1.
const LookupTable kAreas{
    "CREATE TABLE IF NOT EXISTS complain_area (_id integer primary key autoincrement, areaid varchar(200), "
    "areaname varchar(200), inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))",
    "INSERT INTO complain_area (areaid, areaname) VALUES (?, ?)",
    "SELECT areaid, areaname FROM complain_area WHERE areaid = ? AND areaname = ? ORDER BY _id LIMIT 1",
    "SELECT areaid, areaname FROM complain_area WHERE areaname = ? ORDER BY _id LIMIT 1",
};

// Same layout as kAreas, with categoryid and categoryname, so the shared helpers read it with the
// same column indices.
const LookupTable kCategories{
    "CREATE TABLE IF NOT EXISTS complain_category (_id integer primary key autoincrement, "
    "categoryid varchar(200), categoryname varchar(200), "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))",
    "INSERT INTO complain_category (categoryid, categoryname) VALUES (?, ?)",
    "SELECT categoryid, categoryname FROM complain_category WHERE categoryid = ? AND categoryname = ? "
    "ORDER BY _id LIMIT 1",
    "SELECT categoryid, categoryname FROM complain_category WHERE categoryname = ? ORDER BY _id LIMIT 1",
};

// The insert in this file never gives the type column a value, so it stays NULL.
constexpr const char *kCreateDeleteItems =
    "CREATE TABLE IF NOT EXISTS delete_newsitem (_id integer primary key autoincrement, classid varchar(200), "
    "newsid varchar(200), type varchar(200), inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// Sixteen data columns besides _id and inserttime; addNewsDetail binds them in this declared
// order.
constexpr const char *kCreateNewsDetails =
    "CREATE TABLE IF NOT EXISTS news_details (_id integer primary key autoincrement, newsid varchar(100), "
    "classid varchar(100), title TEXT, content TEXT, publishTime varchar(100), source varchar(100), "
    "author varchar(160), editor varchar(100), hits varchar(100), url TEXT, isPic varchar(100), pic TEXT, "
    "classCN varchar(100), absContent TEXT, isStore varchar(100), newsType varchar(50), "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// Ten data columns, all written by addComplainsListItem and read back in this order by
// getNewCompliseListItem.
constexpr const char *kCreateComplainsList =
    "CREATE TABLE IF NOT EXISTS complains_list (_id integer primary key autoincrement, newsID varchar(100), "
    "classID varchar(100), url varchar(100), imageUrl varchar(300), isPic varchar(100), pic varchar(100), "
    "title TEXT, publishTime varchar(100), reply varchar(100), newsType varchar(50), "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// newsID, classID, title, content and publishTime; with `full` also source, author, editor,
// hits, absContent, isStore and newsType.
NewsDetails detailsFromRow(const SqliteHandle::Row &row, bool full)
{
    // Column positions follow the SELECT lists of getNewsDetails (five columns) and
    // getNewsDetailsById (twelve columns); any new caller must select in the same order. Fields
    // not read stay unset.
    NewsDetails d;
    d.newsID = row.text(0);
    d.classID = row.text(1);
    d.title = row.text(2);
    d.content = row.text(3);
    d.publishTime = row.text(4);
    // Pass true only with the twelve-column select; the five-column one has no index 5 or above to
    // read.
    if (full) {
        d.source = row.text(5);
        d.author = row.text(6);
        d.editor = row.text(7);
        d.hits = row.text(8);
        d.absContent = row.text(9);
        d.isStore = row.text(10);
        d.newsType = row.text(11);
    }
    return d;
}

// newsID, classID, url and isPic: what the older list lookups answer with.
NewsItem listKeyFromRow(const SqliteHandle::Row &row)
{
    // getComplainsListItem and getNewsListItem both select newsID, classID, url and isPic in this
    // order; every other NewsItem field stays unset.
    NewsItem n;
    n.newsID = row.text(0);
    n.classID = row.text(1);
    n.url = row.text(2);
    n.isPic = row.text(3);
    return n;
}

// Serves area and category rows alike, which is why the category lookups also answer with a
// ComplainAreaModel.
ComplainAreaModel lookupFromRow(const SqliteHandle::Row &row)
{
    ComplainAreaModel m;
    m.ID = row.text(0);
    m.name = row.text(1);
    return m;
}

// A null handle or no matching row leaves the result empty. Each query passed here has LIMIT 1, so
// the callback assigns at most once.
std::optional<ComplainAreaModel> findLookup(SqliteHandle *db, const char *query,
                                            std::initializer_list<SqliteHandle::Value> params)
{
    std::optional<ComplainAreaModel> found;
    if (db)
        db->run(query, params, [&](const SqliteHandle::Row &row) { found = lookupFromRow(row); });
    return found;
}

}

// --- complain_area / complain_category -----------------------------------------------------
// An unset id or name is matched as the "(null)" it was stored as, so storing a pair once
// holds for incomplete pairs too.

void DBUtils::saveAreaListItem(const ComplainAreaModel &item)
{
    // The create runs first so the insert never meets a missing table; a failed open or create
    // skips the insert.
    auto db = openForCall(true);
    if (db && db->run(kAreas.create))
        db->run(kAreas.insert, {storedText(item.ID), storedText(item.name)});
}

std::optional<ComplainAreaModel> DBUtils::getComplainAreaListItem(const std::optional<QString> &areaId,
                                                                  const std::optional<QString> &areaName)
{
    return findLookup(openForCall(false).get(), kAreas.byIdAndName, {storedText(areaId), storedText(areaName)});
}

std::optional<ComplainAreaModel> DBUtils::getComplainAreaListItemByName(const std::optional<QString> &areaName)
{
    return findLookup(openForCall(false).get(), kAreas.byName, {storedText(areaName)});
}

void DBUtils::saveComplainCategoryListItem(const ComplainCategoryModel &item)
{
    // No duplicate check here; DictToModel_ComplainCategoryData looks the pair up with
    // getComplainCategoryListItem before saving.
    auto db = openForCall(true);
    if (db && db->run(kCategories.create))
        db->run(kCategories.insert, {storedText(item.ID), storedText(item.name)});
}

std::optional<ComplainAreaModel> DBUtils::getComplainCategoryListItem(const std::optional<QString> &categoryId,
                                                                      const std::optional<QString> &categoryName)
{
    return findLookup(openForCall(false).get(), kCategories.byIdAndName,
                      {storedText(categoryId), storedText(categoryName)});
}

std::optional<ComplainAreaModel> DBUtils::getComplainCategoryListItemByName(const std::optional<QString> &categoryName)
{
    return findLookup(openForCall(false).get(), kCategories.byName, {storedText(categoryName)});
}

// --- delete_newsitem -----------------------------------------------------------------------

void DBUtils::saveDeleteItem(const std::optional<QString> &classid, const std::optional<QString> &newsid)
{
    // The other saves pass values through storedText. Here both ids must be set or nothing is
    // stored, and the values are bound as given.
    if (!classid || !newsid)
        return;
    auto db = openForCall(true);
    if (db && db->run(kCreateDeleteItems))
        db->run("INSERT INTO delete_newsitem (classid, newsid) VALUES (?, ?)", {*classid, *newsid});
}

bool DBUtils::isExistsDeleteItem(const std::optional<QString> &classid, const std::optional<QString> &newsid)
{
    // The table is created before the arguments are checked, so even a call with an unset id
    // creates it. An unset id, or a failed open or create, answers false.
    auto db = openForCall(true);
    if (!db || !db->run(kCreateDeleteItems) || !classid || !newsid)
        return false;
    bool found = false;
    // SELECT 1 with LIMIT 1 only tests whether a row is present; duplicate rows from repeated
    // saves still answer true once.
    db->run("SELECT 1 FROM delete_newsitem WHERE classid = ? AND newsid = ? LIMIT 1", {*classid, *newsid},
            [&](const SqliteHandle::Row &) { found = true; });
    return found;
}

// --- news_details --------------------------------------------------------------------------

void DBUtils::addNewsDetail(const NewsDetails &item)
{
    auto db = openForCall(true);
    if (!db || !db->run(kCreateNewsDetails))
        return;
    // Sixteen placeholders in the column order of kCreateNewsDetails; an added column needs its
    // name, a ? and a value at the same position. Callers check getNewsDetails first, because
    // nothing here prevents duplicates.
    db->run("INSERT INTO news_details (newsid, classid, title, content, publishTime, source, author, editor, "
            "hits, url, isPic, pic, classCN, absContent, isStore, newsType) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {storedText(item.newsID), storedText(item.classID), storedText(item.title), storedText(item.content),
             storedText(item.publishTime), storedText(item.source), storedText(item.author),
             storedText(item.editor), storedText(item.hits), storedText(item.url), storedText(item.isPic),
             storedText(item.pic), storedText(item.classCN), storedText(item.absContent),
             storedText(item.isStore), storedText(item.newsType)});
}

std::optional<NewsDetails> DBUtils::getNewsDetails(const NewsDetails &item)
{
    std::optional<NewsDetails> found;
    // Matches on title and publishTime rather than newsid, and fills only the first five fields.
    // It serves mainly to decide whether an article is already stored.
    if (auto db = openForCall(false))
        db->run("SELECT newsid, classid, title, content, publishTime FROM news_details "
                "WHERE title = ? AND publishTime = ? ORDER BY _id LIMIT 1",
                {storedText(item.title), storedText(item.publishTime)},
                [&](const SqliteHandle::Row &row) { found = detailsFromRow(row, false); });
    return found;
}

std::optional<NewsDetails> DBUtils::getNewsDetailsById(const std::optional<QString> &newsid)
{
    std::optional<NewsDetails> found;
    // Without a newsid nothing is opened and the result stays empty, so *newsid below is only
    // reached when it is set.
    auto db = newsid ? openForCall(false) : nullptr;
    if (db)
        db->run("SELECT newsid, classid, title, content, publishTime, source, author, editor, hits, absContent, "
                "isStore, newsType FROM news_details WHERE newsid = ? ORDER BY _id LIMIT 1",
                {*newsid}, [&](const SqliteHandle::Row &row) { found = detailsFromRow(row, true); });
    return found;
}

// --- complains_list ------------------------------------------------------------------------

void DBUtils::addComplainsListItem(const NewsItem &item)
{
    auto db = openForCall(true);
    // No duplicate check; DictToModel_ComplainListData calls getComplainsListItem before adding.
    if (!db || !db->run(kCreateComplainsList))
        return;
    db->run("INSERT INTO complains_list (newsID, classID, url, imageUrl, isPic, pic, title, publishTime, reply, "
            "newsType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {storedText(item.newsID), storedText(item.classID), storedText(item.url), storedText(item.imageUrl),
             storedText(item.isPic), storedText(item.pic), storedText(item.title), storedText(item.publishTime),
             storedText(item.reply), storedText(item.newsType)});
}

void DBUtils::clearAllComplainsListItem(const std::optional<QString> &)
{
    // The argument is not used; every row of complains_list is deleted.
    if (auto db = openForCall(false))
        db->run("DELETE FROM complains_list");
}

std::optional<NewsItem> DBUtils::getComplainsListItem(const NewsItem &item)
{
    std::optional<NewsItem> found;
    // Matches newsID, title and publishTime together; unlike getNewsListItem, classID is not
    // compared.
    if (auto db = openForCall(false))
        db->run("SELECT newsID, classID, url, isPic FROM complains_list "
                "WHERE newsID = ? AND title = ? AND publishTime = ? ORDER BY _id LIMIT 1",
                {storedText(item.newsID), storedText(item.title), storedText(item.publishTime)},
                [&](const SqliteHandle::Row &row) { found = listKeyFromRow(row); });
    return found;
}

QList<NewsItem> DBUtils::getNewCompliseListItem(const std::optional<QString> &, qint64)
{
    QList<NewsItem> out;
    // Both arguments are unused, so every call gets the same first ten rows in insertion order.
    if (auto db = openForCall(false))
        db->run("SELECT newsID, classID, url, imageUrl, isPic, pic, title, publishTime, reply, newsType "
                "FROM complains_list ORDER BY _id LIMIT 10",
                {}, [&](const SqliteHandle::Row &row) {
                    NewsItem n;
                    n.newsID = row.text(0);
                    n.classID = row.text(1);
                    n.url = row.text(2);
                    n.imageUrl = row.text(3);
                    n.isPic = row.text(4);
                    n.pic = row.text(5);
                    n.title = row.text(6);
                    n.publishTime = row.text(7);
                    n.reply = row.text(8);
                    n.newsType = row.text(9);
                    out.append(n);
                });
    return out;
}

// --- news_list: nothing creates it, so the reads find nothing and the delete does nothing ---

void DBUtils::addNewsListItem(const NewsItem &) {}

std::optional<NewsItem> DBUtils::getNewsListItem(const NewsItem &item)
{
    std::optional<NewsItem> found;
    // All four of newsID, classID, title and publishTime must match.
    if (auto db = openForCall(false))
        db->run("SELECT newsID, classID, url, isPic FROM news_list "
                "WHERE newsID = ? AND classID = ? AND title = ? AND publishTime = ? ORDER BY _id LIMIT 1",
                {storedText(item.newsID), storedText(item.classID), storedText(item.title),
                 storedText(item.publishTime)},
                [&](const SqliteHandle::Row &row) { found = listKeyFromRow(row); });
    return found;
}

QList<NewsItem> DBUtils::getNewNewsListItem(const std::optional<QString> &classid, qint64)
{
    QList<NewsItem> out;
    // The page argument is unused: the first ten rows of classid in insertion order come back, and
    // sixteen columns are read by position into the fields below.
    if (auto db = openForCall(false))
        db->run("SELECT newsID, classID, hcity, url, isPic, isAtlas, imageUrl, isTitle, pic, ypic, title, "
                "publishTime, absContent, reply, hits, newsType FROM news_list WHERE classID = ? "
                "ORDER BY _id LIMIT 10",
                {storedText(classid)}, [&](const SqliteHandle::Row &row) {
                    NewsItem n;
                    n.newsID = row.text(0);
                    n.classID = row.text(1);
                    n.hcity = row.text(2);
                    n.url = row.text(3);
                    n.isPic = row.text(4);
                    n.isAtlas = row.text(5);
                    n.imageUrl = row.text(6);
                    n.isTitle = row.text(7);
                    n.pic = row.text(8);
                    n.ypic = row.text(9);
                    n.title = row.text(10);
                    n.publishTime = row.text(11);
                    n.absContent = row.text(12);
                    n.reply = row.text(13);
                    n.hits = row.text(14);
                    n.newsType = row.text(15);
                    out.append(n);
                });
    return out;
}

void DBUtils::clearAllNewsListItem(const std::optional<QString> &classid)
{
    // Only the rows of the given classid are deleted.
    if (auto db = openForCall(false))
        db->run("DELETE FROM news_list WHERE classID = ?", {storedText(classid)});
}
