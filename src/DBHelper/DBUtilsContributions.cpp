// Stored tip-offs of the older tip-off form (contributions) and their files (contribution_task).
#include "DBHelper/DBUtils.h"

#include "platform/core/DataFolders.h"
#include "platform/core/TextNumbers.h"

#include <QDir>

namespace {

// `completetime` and `inserttime` are never written by the insert here, and the reads do not
// select them.
constexpr const char *kCreateContributions =
    "CREATE TABLE IF NOT EXISTS contributions (_id integer primary key autoincrement, "
    "cid varchar(120), title varchar(120), content TEXT, type varchar(120), latitude varchar(100), "
    "longitude varchar(100), address varchar(200), contributionName varchar(100), "
    "contributionPhone varchar(100), userName varchar(100), userid varchar(100), "
    "onlyuploadwifi varchar(100), tasks TEXT, uploadState varchar(100), completetime DATETIME, "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

constexpr const char *kCreateContributionTask =
    "CREATE TABLE IF NOT EXISTS contribution_task (_id integer primary key autoincrement, "
    "cid varchar(120), tid varchar(120), filepath TEXT, filename varchar(120), sourceid varchar(100), "
    "fileuploadedsize varchar(100), filetype varchar(100), uploadstate varchar(100), completetime DATETIME, "
    "serverfileUrl varchar(300), inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

// Ends with a space so `sql` can append the clause. Its columns match indexes 0–14 of
// `contributionFromRow`.
constexpr const char *kContributionFields =
    "SELECT _id, cid, title, content, type, latitude, longitude, address, contributionName, "
    "contributionPhone, userName, userid, onlyuploadwifi, tasks, uploadState FROM contributions ";

// Ends with a space as well. Its columns match indexes 0–9 of `taskFromRow`.
constexpr const char *kTaskFields =
    "SELECT _id, cid, tid, filepath, filename, sourceid, fileuploadedsize, filetype, uploadstate, "
    "serverfileUrl FROM contribution_task ";

QByteArray sql(const char *select, const char *rest) { return QByteArray(select) + rest; }

// `withState`: also `tasks` and `uploadState`, which only the list read hands out.
Contribution contributionFromRow(const SqliteHandle::Row &row, bool withState)
{
    // Without `withState`, `tasks` and `uploadState` stay unset even though they were selected.
    Contribution c;
    c._id = row.text(0);
    c.cId = row.text(1);
    c.title = row.text(2);
    c.content = row.text(3);
    c.type = row.text(4);
    c.latitude = row.text(5);
    c.longitude = row.text(6);
    c.address = row.text(7);
    c.contributionName = row.text(8);
    c.contributionPhone = row.text(9);
    c.userName = row.text(10);
    c.userid = row.text(11);
    c.onlyuploadwifi = row.text(12);
    if (withState) {
        c.tasks = row.text(13);
        c.uploadState = row.text(14);
    }
    return c;
}

// A file inside the data folder is stored relative to the documents folder.
QString storedPath(const std::optional<QString> &path)
{
    // Unset and relative paths are stored as they are, an unset one as "(null)".
    if (!path || !QDir::isAbsolutePath(*path))
        return DBUtils::storedText(path);
    // The trailing slash keeps the prefix test from matching a sibling: with root "/r/data",
    // "/r/database/x.jpg" does not start with "/r/data/".
    const QString root = QDir::cleanPath(DataFolders::root()) + u'/';
    const QString clean = QDir::cleanPath(*path);
    // An absolute path outside the data folder is stored absolute, only cleaned.
    if (!clean.startsWith(root))
        return clean;
    // Relative to the documents folder, possibly going up: with root "/r", documents "/r/docs" and
    // file "/r/cache/x.jpg", the stored text is "../cache/x.jpg".
    return QDir(DataFolders::documents()).relativeFilePath(clean);
}

std::optional<QString> pathFromStore(const std::optional<QString> &stored)
{
    // Unset, empty, "(null)" and absolute values come back unchanged. A relative one is joined to
    // the current documents folder and cleaned, so "../cache/x.jpg" becomes "/r/cache/x.jpg"
    // again.
    if (!stored || stored->isEmpty() || *stored == u"(null)" || QDir::isAbsolutePath(*stored))
        return stored;
    return QDir::cleanPath(DataFolders::documents() + u'/' + *stored);
}

ContributionTask taskFromRow(const SqliteHandle::Row &row)
{
    ContributionTask t;
    t._id = row.text(0);
    t.cid = row.text(1);
    t.tid = row.text(2);
    // `filepath` is the only field converted back from its stored form.
    t.filepath = pathFromStore(row.text(3));
    t.filename = row.text(4);
    t.sourceid = row.text(5);
    t.fileuploadedsize = row.text(6);
    t.filetype = row.text(7);
    t.uploadstate = row.text(8);
    t.serverfileUrl = row.text(9);
    return t;
}

// A row id given as decimal text.
std::optional<qint64> rowIdOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Trimmed before parsing, so " 7" gives 7. Non-numeric text gives no id, and callers then open
    // nothing.
    const qint64 id = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

}

// --- contributions -------------------------------------------------------------------------

void DBUtils::addContribution(const Contribution &item)
{
    // Writing makes the file and the table when they are missing; the read and delete calls below
    // do not.
    auto db = openForCall(true);
    if (!db || !db->run(kCreateContributions))
        return;
    db->run("INSERT INTO contributions (cid, title, content, type, latitude, longitude, address, "
            "contributionName, contributionPhone, userName, userid, onlyuploadwifi, tasks, uploadState) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {storedText(item.cId), storedText(item.title), storedText(item.content), storedText(item.type),
             storedText(item.latitude), storedText(item.longitude), storedText(item.address),
             storedText(item.contributionName), storedText(item.contributionPhone), storedText(item.userName),
             storedText(item.userid), storedText(item.onlyuploadwifi), storedText(item.tasks),
             storedText(item.uploadState)});
}

QList<Contribution> DBUtils::getAllContributions()
{
    QList<Contribution> out;
    // A missing file or table reads as an empty list.
    if (auto db = openForCall(false))
        db->run(sql(kContributionFields, "ORDER BY _id").constData(), {},
                [&](const SqliteHandle::Row &row) { out.append(contributionFromRow(row, true)); });
    return out;
}

std::optional<Contribution> DBUtils::getContributionByContributionId(const std::optional<QString> &cid)
{
    std::optional<Contribution> found;
    // An absent cid opens no file and finds nothing.
    auto db = cid ? openForCall(false) : nullptr;
    if (db)
        db->run(sql(kContributionFields, "WHERE cid = ? ORDER BY _id LIMIT 1").constData(), {*cid},
                [&](const SqliteHandle::Row &row) { found = contributionFromRow(row, false); });
    return found;
}

void DBUtils::updateContributionByContributionId(const std::optional<QString> &cid)
{
    auto db = cid ? openForCall(false) : nullptr;
    if (!db)
        return;
    std::optional<QString> state;
    bool found = false;
    // Only the earliest row with this cid decides.
    db->run("SELECT uploadState FROM contributions WHERE cid = ? ORDER BY _id LIMIT 1", {*cid},
            [&](const SqliteHandle::Row &row) {
                found = true;
                state = row.text(0);
            });
    // When that row reads 0, every row with the cid is set to "1", including rows whose own state
    // was different.
    if (found && TextNumbers::leadingInt(state.value_or(QString())) == 0)
        db->run("UPDATE contributions SET uploadState = ? WHERE cid = ?", {QStringLiteral("1"), *cid});
}

void DBUtils::clearSingleContributionById(const std::optional<QString> &rowId)
{
    const auto id = rowIdOf(rowId);
    // Nothing is deleted when the text does not parse as a row id.
    auto db = id ? openForCall(false) : nullptr;
    if (db)
        db->run("DELETE FROM contributions WHERE _id = ?", {*id});
}

void DBUtils::clearAllContribution()
{
    // Nothing creates the table here, so on a fresh file the delete fails and nothing is reported.
    if (auto db = openForCall(false))
        db->run("DELETE FROM contributions");
}

// --- contribution_task ---------------------------------------------------------------------

void DBUtils::addContributionTask(const ContributionTask &task)
{
    auto db = openForCall(true);
    if (!db || !db->run(kCreateContributionTask))
        return;
    db->run("INSERT INTO contribution_task (cid, tid, filepath, filename, sourceid, fileuploadedsize, "
            "filetype, uploadstate, serverfileUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {storedText(task.cid), storedText(task.tid), storedPath(task.filepath), storedText(task.filename),
             storedText(task.sourceid), storedText(task.fileuploadedsize), storedText(task.filetype),
             storedText(task.uploadstate), storedText(task.serverfileUrl)});
}

QList<ContributionTask> DBUtils::getContributionTaskByContributionId(const std::optional<QString> &cid)
{
    QList<ContributionTask> out;
    auto db = cid ? openForCall(false) : nullptr;
    if (db)
        db->run(sql(kTaskFields, "WHERE cid = ? ORDER BY _id").constData(), {*cid},
                [&](const SqliteHandle::Row &row) { out.append(taskFromRow(row)); });
    return out;
}

std::optional<ContributionTask> DBUtils::getContributionTaskItem(const std::optional<QString> &rowId)
{
    std::optional<ContributionTask> found;
    const auto id = rowIdOf(rowId);
    auto db = id ? openForCall(false) : nullptr;
    // `_id` is the primary key, so at most one row matches.
    if (db)
        db->run(sql(kTaskFields, "WHERE _id = ?").constData(), {*id},
                [&](const SqliteHandle::Row &row) { found = taskFromRow(row); });
    return found;
}

void DBUtils::updateContributionTaskById(const std::optional<QString> &rowId, const std::optional<QString> &serverUrl)
{
    const auto id = rowIdOf(rowId);
    auto db = id ? openForCall(false) : nullptr;
    if (!db)
        return;
    // The outer optional says whether a row was found. The inner one holds the column's text, and
    // it is unset only for a real NULL, since `storedText` writes "(null)".
    std::optional<std::optional<QString>> state;
    db->run("SELECT uploadstate FROM contribution_task WHERE _id = ?", {*id},
            [&](const SqliteHandle::Row &row) { state = row.text(0); });
    // A missing row, or a state whose leading integer is not 0, leaves the row unchanged.
    if (!state || TextNumbers::leadingInt(state->value_or(QString())) != 0)
        return;
    // The state read is part of the condition, so an upload finishing on another thread in
    // between keeps its path.
    db->run("UPDATE contribution_task SET uploadstate = ?, serverfileUrl = ? WHERE _id = ? AND uploadstate IS ?",
            {QStringLiteral("1"), storedText(serverUrl), *id,
             *state ? SqliteHandle::Value(**state) : SqliteHandle::Value()});
}

void DBUtils::clearSingleContributionTaskById(const std::optional<QString> &cid)
{
    auto db = cid ? openForCall(false) : nullptr;
    // Every file row of that tip-off goes. An absent cid deletes nothing.
    if (db)
        db->run("DELETE FROM contribution_task WHERE cid = ?", {*cid});
}

void DBUtils::clearAllContributionTask()
{
    // Like the other clears, this opens without creating, so a missing file or table changes
    // nothing.
    if (auto db = openForCall(false))
        db->run("DELETE FROM contribution_task");
}
