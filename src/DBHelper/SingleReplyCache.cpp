/*
 * Keeps one JSON reply per table in qel.sqlite. The constructor builds the table's create
 * statement, plus any extra ones, for the shared connection. save appends a row, get reads the row
 * with the highest id, and replace and clear empty the table. Table and column names are spliced
 * into the SQL text while the value itself is bound as a parameter, and every operation runs
 * through the connection's with().
 */
#include "DBHelper/SingleReplyCache.h"

#include "DBHelper/QelRows.h"

#include <SQLiteCpp/Transaction.h>

using namespace QelRows;

namespace {
// The cache's own table statement comes first and `more` follows in its given order. IF NOT EXISTS
// lets the list run again on a file that already holds the table.
QStringList createStatements(const QString &table, const QString &blobColumn, const QStringList &more)
{
    return QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id integer primary key autoincrement, "
                                      "%2 blob NOT NULL, addstr text NOT NULL)")
                           .arg(table, blobColumn)}
         + more;
}
}

// m_table and m_blobColumn are declared before m_connection, so they are already set when
// createStatements reads them here.
SingleReplyCache::SingleReplyCache(const char *table, const char *blobColumn, QStringList moreTables)
    : m_table(QString::fromLatin1(table)),
      m_blobColumn(QString::fromLatin1(blobColumn)),
      m_connection(kFile, createStatements(m_table, m_blobColumn, moreTables))
{
}

void SingleReplyCache::save(const QJsonValue &value)
{
    m_connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("INSERT INTO %1 (%2, addstr) VALUES (?, ?)")
                                     .arg(m_table, m_blobColumn).toStdString());
        bindArchive(st, 1, value);
        // addstr is NOT NULL, so it gets an empty string rather than no value.
        st.bind(2, std::string());
        st.exec();
    });
}

std::optional<QJsonValue> SingleReplyCache::get()
{
    return m_connection.with([&](SQLite::Database &db) -> std::optional<QJsonValue> {
        // The id autoincrements, so the highest id is the newest insert; an empty table makes
        // executeStep false and gives nullopt.
        SQLite::Statement st(db, QStringLiteral("SELECT %2 FROM %1 ORDER BY id DESC LIMIT 1")
                                     .arg(m_table, m_blobColumn).toStdString());
        if (!st.executeStep())
            return std::nullopt;
        return readArchive(st, m_blobColumn.toLatin1().constData());
    });
}

bool SingleReplyCache::replace(const QJsonValue &value)
{
    return m_connection.with([&](SQLite::Database &db) {
        // The transaction rolls back when it is destroyed without reaching commit, so an insert
        // that throws leaves the deleted rows in place.
        SQLite::Transaction transaction(db);
        db.exec(QStringLiteral("DELETE FROM %1").arg(m_table).toStdString());
        SQLite::Statement st(db, QStringLiteral("INSERT INTO %1 (%2, addstr) VALUES (?, ?)")
                                     .arg(m_table, m_blobColumn).toStdString());
        bindArchive(st, 1, value);
        st.bind(2, std::string());
        st.exec();
        transaction.commit();
        return true;
    });
}

void SingleReplyCache::clear()
{
    m_connection.with([&](SQLite::Database &db) {
        db.exec(QStringLiteral("DELETE FROM %1").arg(m_table).toStdString());
    });
}
