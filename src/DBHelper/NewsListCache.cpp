/*
 * A cache of list items per table. Each instance holds its table name, its read limit and its own
 * connection, whose schema is that table's create statement. Items are stored as JSON blobs
 * together with the column id and each item's ID. save appends, replace swaps a column's rows
 * inside one transaction, get returns the oldest rows up to the limit, and the two removes delete
 * by column, or by column and item id.
 */
#include "DBHelper/NewsListCache.h"

#include "DBHelper/QelRows.h"

#include <SQLiteCpp/Transaction.h>

using namespace QelRows;

// The table name is written into every SQL string as text, because SQLite cannot bind identifiers;
// only values are bound.
NewsListCache::NewsListCache(const char *table, int readLimit)
    : m_table(QString::fromLatin1(table)),
      m_readLimit(readLimit),
      m_connection(kFile,
                   {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id integer primary key autoincrement, "
                                   "newsitem blob NOT NULL, classidstr text NOT NULL, idstr text NOT NULL)")
                        .arg(m_table)})
{
}

void NewsListCache::save(const QJsonArray &items, const std::optional<QString> &classId)
{
    m_connection.with([&](SQLite::Database &db) {
        // insertEach opens its own transaction. Rows refused for a missing ID or column id are
        // skipped, and the rest are committed.
        insertEach(db, QStringLiteral("INSERT INTO %1 (newsitem, classidstr, idstr) VALUES (?, ?, ?)").arg(m_table).toStdString(),
                   items, [&](SQLite::Statement &st, const QJsonValue &item) {
                       bindArchive(st, 1, item);
                       bindText(st, 2, classId);
                       bindText(st, 3, idOf(item, QStringLiteral("ID")));
                   });
    });
}

void NewsListCache::replace(const QJsonArray &items, const std::optional<QString> &classId)
{
    m_connection.with([&](SQLite::Database &db) {
        // The delete and the inserts share this transaction. If anything throws before commit, the
        // Transaction destructor rolls back and the old rows stay.
        SQLite::Transaction transaction(db);
        SQLite::Statement del(db, QStringLiteral("DELETE FROM %1 WHERE classidstr = ?").arg(m_table).toStdString());
        bindText(del, 1, classId);
        del.exec();
        // insertRows and not insertEach, since a second BEGIN inside this transaction would fail.
        insertRows(db, QStringLiteral("INSERT INTO %1 (newsitem, classidstr, idstr) VALUES (?, ?, ?)").arg(m_table).toStdString(),
                   items, [&](SQLite::Statement &st, const QJsonValue &item) {
                       bindArchive(st, 1, item);
                       bindText(st, 2, classId);
                       bindText(st, 3, idOf(item, QStringLiteral("ID")));
                   });
        transaction.commit();
    });
}

QJsonArray NewsListCache::get(const std::optional<QString> &classId)
{
    return m_connection.with([&](SQLite::Database &db) {
        // ORDER BY id with the limit returns the earliest saved rows: with 15 stored and a limit
        // of 10, items 1 to 10 come back.
        SQLite::Statement st(db, QStringLiteral("SELECT newsitem FROM %1 WHERE classidstr = ? ORDER BY id LIMIT ?")
                                     .arg(m_table).toStdString());
        bindText(st, 1, classId);
        st.bind(2, m_readLimit);
        return readArchives(st, "newsitem");
    });
}

void NewsListCache::remove(const std::optional<QString> &classId)
{
    m_connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("DELETE FROM %1 WHERE classidstr = ?").arg(m_table).toStdString());
        bindText(st, 1, classId);
        st.exec();
    });
}

void NewsListCache::remove(const std::optional<QString> &classId, const std::optional<QString> &newsId)
{
    m_connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("DELETE FROM %1 WHERE classidstr = ? AND idstr = ?")
                                     .arg(m_table).toStdString());
        bindText(st, 1, classId);
        bindText(st, 2, newsId);
        st.exec();
    });
}
