/*
 * Caches banner items in the table qel_focus_list of kFile, one row per item, holding the item
 * archived as a blob with the banner id, the column id and the item's ID text. All four operations
 * go through one DaoConnection, which is made on first use with its CREATE TABLE, and both write
 * paths share the insert statement and row binder below. Reads come back in insertion order
 * because id is an autoincrement key.
 */
#include "DBHelper/FocusNewsListDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

#include <SQLiteCpp/Transaction.h>

using namespace QelRows;

DaoConnection &FocusNewsListDao::connection()
{
    // A function-local static: created once, on the first call, and shared by every operation.
    static DaoConnection c(kFile, {QStringLiteral(
        "CREATE TABLE IF NOT EXISTS qel_focus_list (id integer primary key autoincrement, "
        "newsitem blob NOT NULL, lunboidstr text NOT NULL, classidstr text NOT NULL, idstr text NOT NULL)")});
    return c;
}

namespace {
const char *const InsertFocusRow =
    "INSERT INTO qel_focus_list (newsitem, lunboidstr, classidstr, idstr) VALUES (?, ?, ?, ?)";

// Binds one banner item of the carousel `lunboId` in column `classId` to InsertFocusRow.
auto focusRowBinder(const std::optional<QString> &lunboId, const std::optional<QString> &classId)
{
    // Captures both ids by reference, so the binder must only be used within the call that
    // received them.
    return [&lunboId, &classId](SQLite::Statement &st, const QJsonValue &item) {
        bindArchive(st, 1, item);
        bindText(st, 2, lunboId);
        bindText(st, 3, classId);
        bindText(st, 4, idOf(item, QStringLiteral("ID")));
    };
}
}

void FocusNewsListDao::saveFocusNewsList(const QJsonArray &items, const std::optional<QString> &lunboId,
                                         const std::optional<QString> &classId)
{
    connection().with([&](SQLite::Database &db) {
        insertEach(db, InsertFocusRow, items, focusRowBinder(lunboId, classId));
    });
}

void FocusNewsListDao::replaceFocusNewsList(const QJsonArray &items, const std::optional<QString> &lunboId,
                                            const std::optional<QString> &classId)
{
    connection().with([&](SQLite::Database &db) {
        // If anything throws before commit, the Transaction's destructor rolls back, leaving the
        // old rows of this banner id in place.
        SQLite::Transaction transaction(db);
        SQLite::Statement del(db, "DELETE FROM qel_focus_list WHERE lunboidstr = ?");
        bindText(del, 1, lunboId);
        del.exec();
        insertRows(db, InsertFocusRow, items, focusRowBinder(lunboId, classId));
        transaction.commit();
    });
}

QJsonArray FocusNewsListDao::getFocusNewsListByLunboid(const std::optional<QString> &lunboId)
{
    return connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "SELECT newsitem FROM qel_focus_list WHERE lunboidstr = ? ORDER BY id LIMIT 4");
        bindText(st, 1, lunboId);
        return readArchives(st, "newsitem");
    });
}

void FocusNewsListDao::deleteFocusNewsListByClassid(const std::optional<QString> &lunboId)
{
    connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "DELETE FROM qel_focus_list WHERE lunboidstr = ?");
        bindText(st, 1, lunboId);
        st.exec();
    });
}
