/*
 * Implements the column bar table (news_columns) and the subscription tree (columns_item) of
 * zorv.db. Instance methods run inside `m_connection.with` and create their table first. Class
 * methods get a fresh SqliteHandle from `openForCall`, which makes the file only when asked to.
 * Rows are mapped to NewsColumn and ColumnItem by column position, so every SELECT list has to
 * keep the order that `newsColumnFromRow` and `columnItemFromRow` read. `getAllColumnItemFromDB`
 * builds the tree from top-level rows (parentID "1") and their children, then adds a trailing
 * subscription group.
 */
#include "DBHelper/DBUtils.h"

#include "platform/core/DataFolders.h"
#include "platform/core/TextNumbers.h"

#include <QFileInfo>

namespace {

// `inserttime` fills itself with local time on insert; no statement here reads it.
constexpr const char *kCreateNewsColumns =
    "CREATE TABLE IF NOT EXISTS news_columns (_id integer primary key autoincrement, "
    "classid varchar(100), foucusId varchar(100), title varchar(100), orders integer, "
    "flag varchar(100), subscribe varchar(100), "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// Besides the columns written here, `orders`, `isMust`, `mid`, `istop`, `picurl`, `logourl` and
// `topName` exist, but the inserts below leave them NULL.
constexpr const char *kCreateColumnsItem =
    "CREATE TABLE IF NOT EXISTS columns_item (_id integer primary key autoincrement, "
    "classid varchar(24), defults varchar(30), title varchar(100), titledesc varchar(100), "
    "flag varchar(30), url varchar(500), orders integer, isMust varchar(24), mid varchar(35), "
    "istop varchar(24), picurl varchar(500), logourl varchar(500), topName varchar(100), "
    "parentID varchar(24), inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// The order has to match indexes 0–6 in `newsColumnFromRow`; both the title lookup and
// `readNewsColumns` splice this list into their SELECT.
constexpr const char *kNewsColumnFields = "_id, classid, foucusId, title, orders, flag, subscribe";

// Reads by position: 0 `_id` through 6 `subscribe`. Only `orders` is read as an integer, and every
// other field as text.
NewsColumn newsColumnFromRow(const SqliteHandle::Row &row)
{
    NewsColumn c;
    c._id = row.text(0);
    c.classid = row.text(1);
    c.foucusId = row.text(2);
    c.title = row.text(3);
    c.orders = row.integer(4);
    c.flag = row.text(5);
    c.subscribe = row.text(6);
    return c;
}

// classid, defults, title, flag, url and, when asked for, titledesc as `desc`.
ColumnItem columnItemFromRow(const SqliteHandle::Row &row, bool withDesc)
{
    // With `withDesc`, index 5 is read, so the caller's SELECT must name `titledesc` sixth.
    // Without it, `desc` stays unset.
    ColumnItem c;
    c.classid = row.text(0);
    c.defults = row.text(1);
    c.title = row.text(2);
    c.flag = row.text(3);
    c.url = row.text(4);
    if (withDesc)
        c.desc = row.text(5);
    return c;
}

// The row id a column carries, when it is a whole number.
std::optional<qint64> rowId(const NewsColumn &c)
{
    // A column with no `_id` gives no row id, so the update callers open no file and write
    // nothing.
    if (!c._id)
        return std::nullopt;
    bool ok = false;
    // Trimmed before parsing, so " 42 " gives 42. Text such as "abc" fails the parse and gives no
    // id.
    const qint64 id = c._id->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool readsOne(const std::optional<QString> &text)
{
    // An unset value is parsed as empty text. Only text whose leading integer is 1 counts, for
    // example "1".
    return TextNumbers::leadingInt(text.value_or(QString())) == 1;
}

}

DBUtils *DBUtils::sharedManager()
{
    static DBUtils instance; // initialised once even when threads race for it
    return &instance;
}

QString DBUtils::storedText(const std::optional<QString> &value)
{
    // The literal text "(null)" is stored instead of SQL NULL. Reads therefore return "(null)",
    // and lookups by an unset value match rows that were stored with an unset value.
    return value ? *value : QStringLiteral("(null)");
}

bool DBUtils::initDbHandler()
{
    return m_connection.ensureOpen();
}

std::unique_ptr<SqliteHandle> DBUtils::openForCall(bool create)
{
    // The path is resolved on every call. With `create` false, a missing file returns nullptr
    // before `SqliteHandle::open` runs, so class reads on a fresh installation make no file.
    const QString path = DataFolders::documentsFile(QStringLiteral("zorv.db"));
    if (!create && !QFileInfo::exists(path))
        return nullptr;
    return SqliteHandle::open(path, create);
}

bool DBUtils::ensureNewsColumnsTable(SqliteHandle &db)
{
    // CREATE TABLE IF NOT EXISTS, so this can run before every statement. The return only says
    // whether the statement ran.
    return db.run(kCreateNewsColumns);
}

bool DBUtils::ensureColumnsItemTable(SqliteHandle &db)
{
    return db.run(kCreateColumnsItem);
}

// --- news_columns ---------------------------------------------------------------------------

void DBUtils::clearAllFirstColumnListItem()
{
    // The table is created first, so clearing on a fresh file does not fail. Neither result is
    // reported.
    m_connection.with([](SqliteHandle &db) {
        if (ensureNewsColumnsTable(db))
            db.run("DELETE FROM news_columns");
    });
}

void DBUtils::addNewsColumnItem(const NewsColumn &item)
{
    m_connection.with([&](SqliteHandle &db) {
        if (!ensureNewsColumnsTable(db))
            return;
        // `_id` is left to autoincrement, and `orders` is written as its decimal text.
        db.run("INSERT INTO news_columns (classid, foucusId, title, orders, flag, subscribe) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {storedText(item.classid), storedText(item.foucusId), storedText(item.title),
                QString::number(item.orders), storedText(item.flag), storedText(item.subscribe)});
    });
}

bool DBUtils::replaceNewsColumns(const QList<NewsColumn> &columns)
{
    return m_connection.with([&](SqliteHandle &db) {
        // BEGIN IMMEDIATE takes the write lock before the delete, so no other writer can land
        // between the delete and the inserts.
        if (!ensureNewsColumnsTable(db) || !db.run("BEGIN IMMEDIATE"))
            return false;
        // `written` carries the first failure. Once it is false, the loop stops inserting.
        bool written = db.run("DELETE FROM news_columns");
        for (const NewsColumn &item : columns) {
            if (!written)
                break;
            written = db.run("INSERT INTO news_columns (classid, foucusId, title, orders, flag, subscribe) "
                             "VALUES (?, ?, ?, ?, ?, ?)",
                             {storedText(item.classid), storedText(item.foucusId), storedText(item.title),
                              QString::number(item.orders), storedText(item.flag), storedText(item.subscribe)});
        }
        // A failed COMMIT also rolls back. With three columns and a failing second insert, the
        // loop breaks, ROLLBACK restores the old rows and the call returns false.
        if (written && db.run("COMMIT"))
            return true;
        db.run("ROLLBACK");
        return false;
    });
}

std::optional<NewsColumn> DBUtils::getNewsColumnListItem(const NewsColumn &item)
{
    // `create` is true, so this is the one news_columns class read that makes the file and the
    // table.
    auto db = openForCall(true);
    if (!db || !ensureNewsColumnsTable(*db))
        return std::nullopt;
    std::optional<NewsColumn> found;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM news_columns WHERE title = ? ORDER BY _id LIMIT 1")
                               .arg(QLatin1StringView(kNewsColumnFields))
                               .toUtf8();
    // The lookup passes the title through `storedText`, so an unset title matches rows stored as
    // "(null)". Only the earliest matching row is kept.
    db->run(sql.constData(), {storedText(item.title)},
            [&](const SqliteHandle::Row &row) { found = newsColumnFromRow(row); });
    return found;
}

std::optional<QList<NewsColumn>> DBUtils::readNewsColumns(const char *where,
                                                         std::initializer_list<SqliteHandle::Value> params)
{
    QList<NewsColumn> out;
    // A missing file reads as an empty list, not as nothing, because `out` is still empty here.
    auto db = openForCall(false);
    if (!db)
        return out;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM news_columns %2")
                               .arg(QLatin1StringView(kNewsColumnFields), QLatin1StringView(where))
                               .toUtf8();
    const bool read =
        db->run(sql.constData(), params, [&](const SqliteHandle::Row &row) { out.append(newsColumnFromRow(row)); });
    // Only a busy failure gives nothing, and the caller may retry. Any other failure returns a
    // fresh empty list and drops rows read before the failure.
    if (!read && db->lastFailureWasBusy())
        return std::nullopt;
    return read ? out : QList<NewsColumn>();
}

std::optional<QList<NewsColumn>> DBUtils::readNewsColumnLists()
{
    // SQLite promises no order among equal keys; the row id keeps insertion order.
    return readNewsColumns("ORDER BY orders ASC, _id ASC");
}

QList<NewsColumn> DBUtils::getNewsColumnLists()
{
    return readNewsColumnLists().value_or(QList<NewsColumn>());
}

QList<NewsColumn> DBUtils::getSubcenterNewsColumnLists()
{
    // `subscribe` is compared as text, so only rows holding exactly "1" match.
    return readNewsColumns("WHERE subscribe = ? ORDER BY _id", {QStringLiteral("1")}).value_or(QList<NewsColumn>());
}

QList<NewsColumn> DBUtils::getNoSubcenterNewsColumnLists()
{
    return readNewsColumns("WHERE subscribe = ? ORDER BY _id", {QStringLiteral("0")}).value_or(QList<NewsColumn>());
}

void DBUtils::updateNewsColumnItem(NewsColumn &item)
{
    // The flip happens on the caller's object even when no row is written (no parsable `_id`, no
    // file).
    item.subscribe = item.subscribe == u"1" ? QStringLiteral("0") : QStringLiteral("1");
    const auto id = rowId(item);
    auto db = id ? openForCall(false) : nullptr;
    if (db)
        db->run("UPDATE news_columns SET subscribe = ? WHERE _id = ?", {*item.subscribe, *id});
}

void DBUtils::updateNewsColumnItemByClassid(NewsColumn &item)
{
    item.subscribe = item.subscribe == u"1" ? QStringLiteral("0") : QStringLiteral("1");
    // An unset classid flips the object only. No file is opened.
    auto db = item.classid ? openForCall(false) : nullptr;
    if (db)
        db->run("UPDATE news_columns SET subscribe = ? WHERE classid = ?", {*item.subscribe, *item.classid});
}

void DBUtils::updateNewsColumnItemAllContent(const NewsColumn &item)
{
    const auto id = rowId(item);
    auto db = id ? openForCall(false) : nullptr;
    if (!db)
        return;
    // `orders` is left as stored. The row is matched only by `_id`.
    db->run("UPDATE news_columns SET classid = ?, foucusId = ?, flag = ?, subscribe = ?, title = ? WHERE _id = ?",
            {storedText(item.classid), storedText(item.foucusId), storedText(item.flag),
             storedText(item.subscribe), storedText(item.title), *id});
}

void DBUtils::updateColumnListsSubcenter()
{
    // Sets every row to subscribed, with no condition.
    if (auto db = openForCall(false))
        db->run("UPDATE news_columns SET subscribe = ?", {QStringLiteral("1")});
}

void DBUtils::deleteSingleColumnById(const std::optional<QString> &classid)
{
    if (!classid)
        return;
    if (auto db = openForCall(false))
        db->run("DELETE FROM news_columns WHERE classid = ?", {*classid});
}

// --- columns_item ---------------------------------------------------------------------------

void DBUtils::clearAllColumnItems()
{
    m_connection.with([](SqliteHandle &db) {
        // Dropping restarts the row ids.
        db.run("DROP TABLE IF EXISTS columns_item");
        // Recreated at once, so later instance calls find the table.
        if (ensureColumnsItemTable(db))
            db.run("DELETE FROM columns_item");
    });
}

void DBUtils::addSingleColumnItem(const ColumnItem &item)
{
    m_connection.with([&](SqliteHandle &db) {
        if (!ensureColumnsItemTable(db))
            return;
        // `orders` is not written and stays NULL, so `ORDER BY orders` in `getAllColumnItemFromDB`
        // ties on these rows and `_id` decides.
        db.run("INSERT INTO columns_item (classid, defults, title, titledesc, flag, url, parentID) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {storedText(item.classid), storedText(item.defults), storedText(item.title),
                storedText(item.desc), storedText(item.flag), storedText(item.url), storedText(item.parentId)});
    });
}

std::optional<ColumnItem> DBUtils::getSingleColumnItem(const std::optional<QString> &classid)
{
    if (!classid)
        return std::nullopt;
    return m_connection.with([&](SqliteHandle &db) -> std::optional<ColumnItem> {
        if (!ensureColumnsItemTable(db))
            return std::nullopt;
        std::optional<ColumnItem> found;
        // `ORDER BY _id DESC`: when one classid has several rows, the newest one wins. The title
        // lookup below takes the oldest instead.
        db.run("SELECT classid, defults, title, flag, url, titledesc FROM columns_item "
               "WHERE classid = ? ORDER BY _id DESC LIMIT 1",
               {*classid}, [&](const SqliteHandle::Row &row) { found = columnItemFromRow(row, true); });
        return found;
    });
}

std::optional<ColumnItem> DBUtils::getSingleColumnItemFromDB(const std::optional<QString> &title)
{
    if (!title)
        return std::nullopt;
    return m_connection.with([&](SqliteHandle &db) -> std::optional<ColumnItem> {
        if (!ensureColumnsItemTable(db))
            return std::nullopt;
        std::optional<ColumnItem> found;
        // No `titledesc` is selected, so the result's `desc` stays unset.
        db.run("SELECT classid, defults, title, flag, url FROM columns_item WHERE title = ? ORDER BY _id LIMIT 1",
               {*title}, [&](const SqliteHandle::Row &row) { found = columnItemFromRow(row, false); });
        return found;
    });
}

void DBUtils::updateSingleColumnItemInfo(const ColumnItem &item)
{
    m_connection.with([&](SqliteHandle &db) {
        // Rewrites every row carrying that classid. An unset classid matches rows stored as
        // "(null)".
        if (ensureColumnsItemTable(db))
            db.run("UPDATE columns_item SET title = ?, flag = ?, url = ?, titledesc = ? WHERE classid = ?",
                   {storedText(item.title), storedText(item.flag), storedText(item.url), storedText(item.desc),
                    storedText(item.classid)});
    });
}

bool DBUtils::updateSingleColumnItemState(const ColumnItem &item, const QString &opType)
{
    QString defults;
    // Any other operation returns false before the database is touched.
    if (opType == u"dingyue")
        defults = QStringLiteral("1");
    else if (opType == u"cancledingyue")
        defults = QStringLiteral("0");
    else
        return false;
    return m_connection.with([&](SqliteHandle &db) {
        // When the table cannot be ensured, the call returns false without running the update.
        return ensureColumnsItemTable(db)
               && db.run("UPDATE columns_item SET defults = ? WHERE classid = ?", {defults, storedText(item.classid)});
    });
}

QList<ColumnItem> DBUtils::childrenOf(SqliteHandle &db, const std::optional<QString> &parentId)
{
    QList<ColumnItem> out;
    // An absent parent gives an empty list without a query.
    if (!parentId)
        return out;
    // Children are read with `desc` and in insertion order; their `orders` plays no part.
    db.run("SELECT classid, defults, title, flag, url, titledesc FROM columns_item WHERE parentID = ? ORDER BY _id",
           {*parentId}, [&](const SqliteHandle::Row &row) { out.append(columnItemFromRow(row, true)); });
    return out;
}

QList<ColumnItem> DBUtils::getColumnItemByColumnParentId(const std::optional<QString> &parentId)
{
    return m_connection.with([&](SqliteHandle &db) {
        return ensureColumnsItemTable(db) ? childrenOf(db, parentId) : QList<ColumnItem>();
    });
}

QList<ColumnModel> DBUtils::getAllColumnItemFromDB()
{
    return m_connection.with([&](SqliteHandle &db) {
        QList<ColumnModel> result;
        if (!ensureColumnsItemTable(db))
            return result;
        QList<ColumnItem> topLevel;
        // Top-level rows are those with parentID "1", sorted by `orders` with ties by `_id`. If
        // this read fails, the result is empty, without even the subscription group.
        const bool read = db.run("SELECT classid, defults, title, flag, url FROM columns_item "
                                 "WHERE parentID = ? ORDER BY orders, _id",
                                 {QStringLiteral("1")},
                                 [&](const SqliteHandle::Row &row) { topLevel.append(columnItemFromRow(row, false)); });
        if (!read)
            return result;
        QList<ColumnItem> subscribed;
        for (const ColumnItem &item : topLevel) {
            ColumnModel group;
            group.columnItem = item;
            // One child query per top-level column, all on the same handle inside this one `with`
            // call.
            group.childColumnsItem = childrenOf(db, item.classid);
            for (const ColumnItem &child : group.childColumnsItem)
                if (readsOne(child.flag) || readsOne(child.defults))
                    subscribed.append(child);
            result.append(group);
        }
        ColumnModel subscribedGroup;
        // The trailing group's column carries only this title; its other fields stay at their
        // defaults.
        subscribedGroup.columnItem.title = QStringLiteral("订阅");
        subscribedGroup.childColumnsItem = subscribed;
        result.append(subscribedGroup);
        return result;
    });
}
