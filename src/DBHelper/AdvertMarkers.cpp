/*
 * Keeps advert markers, pairs of item id and class id, in a table of the SQLite file
 * "qelAdvert.sqlite", creating the table when it is missing. save inserts a pair only when
 * existsIn finds no matching row, exists runs the same query, and remove deletes matching rows.
 * Each statement runs inside m_connection.with.
 */
#include "DBHelper/AdvertMarkers.h"

#include "DBHelper/QelRows.h"

using namespace QelRows;

// The table name is placed into the SQL text, not bound as a parameter, so it must be a valid
// identifier. advert_type is never written here.
AdvertMarkers::AdvertMarkers(const char *table)
    : m_table(QString::fromLatin1(table)),
      m_connection(QStringLiteral("qelAdvert.sqlite"),
                   {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id integer primary key autoincrement, "
                                   "classidstr text NOT NULL, idstr text NOT NULL, advert_type text)")
                        .arg(QString::fromLatin1(table))})
{
}

namespace {
bool existsIn(SQLite::Database &db, const QString &table, const std::optional<QString> &itemId,
              const std::optional<QString> &classId)
{
    SQLite::Statement st(db, QStringLiteral("SELECT 1 FROM %1 WHERE idstr = ? AND classidstr = ? LIMIT 1")
                                 .arg(table).toStdString());
    bindText(st, 1, itemId);
    bindText(st, 2, classId);
    // executeStep returns true when the query yields a row, meaning the pair is stored.
    return st.executeStep();
}
}

void AdvertMarkers::save(const std::optional<QString> &itemId, const std::optional<QString> &classId)
{
    m_connection.with([&](SQLite::Database &db) {
        if (existsIn(db, m_table, itemId, classId))
            return;
        SQLite::Statement st(db, QStringLiteral("INSERT INTO %1 (classidstr, idstr) VALUES (?, ?)").arg(m_table).toStdString());
        bindText(st, 1, classId);
        bindText(st, 2, itemId);
        st.exec();
    });
}

bool AdvertMarkers::exists(const std::optional<QString> &itemId, const std::optional<QString> &classId)
{
    return m_connection.with([&](SQLite::Database &db) { return existsIn(db, m_table, itemId, classId); });
}

// Parameters come in the order class id then item id, the reverse of save and exists.
void AdvertMarkers::remove(const std::optional<QString> &classId, const std::optional<QString> &itemId)
{
    m_connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("DELETE FROM %1 WHERE classidstr = ? AND idstr = ?").arg(m_table).toStdString());
        bindText(st, 1, classId);
        bindText(st, 2, itemId);
        st.exec();
    });
}
