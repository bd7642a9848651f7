/*
 * Keeps offline copies of public-affairs item details in the qel_complain_detail table, through
 * one DaoConnection that every operation shares. Saving writes the detail as an archive blob, next
 * to the column id, the item id and the detail's own `id`. Reading returns the earliest copy
 * stored under an item id. Deletion leaves every row in place.
 */
#include "DBHelper/ComplainDetailDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

DaoConnection &ComplainDetailDao::connection()
{
    // A function-local static: the connection and its CREATE statement are set up on the first
    // call of any of the three operations, and every later call reuses them.
    static DaoConnection c(kFile, {QStringLiteral(
        "CREATE TABLE IF NOT EXISTS qel_complain_detail (id integer primary key autoincrement, "
        "complaindetail blob NOT NULL, classidstr text NOT NULL, complainidstr text NOT NULL, idstr text NOT NULL)")});
    return c;
}

void ComplainDetailDao::saveComplainDetail(const QJsonValue &detail, const std::optional<QString> &classId,
                                           const std::optional<QString> &newsId)
{
    connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "INSERT INTO qel_complain_detail (complaindetail, classidstr, complainidstr, idstr) "
                                 "VALUES (?, ?, ?, ?)");
        bindArchive(st, 1, detail);
        bindText(st, 2, classId);
        bindText(st, 3, newsId);
        // The fourth value is the `id` field read out of the detail JSON, not the item id passed
        // in as `newsId`.
        bindText(st, 4, idOf(detail, QStringLiteral("id")));
        st.exec();
    });
}

std::optional<QJsonObject> ComplainDetailDao::getComplainDetailByNewsid(const std::optional<QString> &,
                                                                        const std::optional<QString> &newsId)
{
    return connection().with([&](SQLite::Database &db) -> std::optional<QJsonObject> {
        // `ORDER BY id LIMIT 1` picks the earliest copy, so a later save under the same item id is
        // stored but never read back.
        SQLite::Statement st(db, "SELECT complaindetail FROM qel_complain_detail WHERE complainidstr = ? "
                                 "ORDER BY id LIMIT 1");
        bindText(st, 1, newsId);
        const QJsonArray found = readArchives(st, "complaindetail");
        // A stored blob that does not read back as a JSON object counts as no copy.
        if (found.isEmpty() || !found.first().isObject())
            return std::nullopt;
        return found.first().toObject();
    });
}

void ComplainDetailDao::deleteComplainDetailByClassid(const std::optional<QString> &, const std::optional<QString> &)
{
}
