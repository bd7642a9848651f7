/*
 * Keeps search keywords in a table named at construction, on a DaoConnection of its own. A table
 * name cannot be a bound parameter, so every statement puts m_table into its SQL text, while the
 * keyword itself is always bound.
 */
#include "DBHelper/KeywordHistory.h"

#include "DBHelper/QelRows.h"

using namespace QelRows;

// Only keywordName is written by add; mt stays NULL and inserttime takes the local time of the
// insert.
KeywordHistory::KeywordHistory(const char *table)
    : m_table(QString::fromLatin1(table)),
      m_connection(kFile, {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (_id integer primary key autoincrement, "
                                          "keywordName varchar(500), mt varchar(100), "
                                          "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))")
                               .arg(QString::fromLatin1(table))})
{
}

namespace {
QList<KeywordItem> readItems(SQLite::Statement &st)
{
    QList<KeywordItem> out;
    // Columns are read by name, so each query here selects _id and keywordName.
    while (st.executeStep())
        out.append(KeywordItem{readText(st, "_id"), readText(st, "keywordName")});
    return out;
}
}

void KeywordHistory::add(const KeywordItem &item)
{
    m_connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("INSERT INTO %1 (keywordName) VALUES (?)").arg(m_table).toStdString());
        bindText(st, 1, item.keyword);
        st.exec();
    });
}

std::optional<KeywordItem> KeywordHistory::find(const std::optional<QString> &keyword)
{
    return m_connection.with([&](SQLite::Database &db) -> std::optional<KeywordItem> {
        SQLite::Statement st(db, QStringLiteral("SELECT _id, keywordName FROM %1 WHERE keywordName = ? "
                                                "ORDER BY _id LIMIT 1").arg(m_table).toStdString());
        bindText(st, 1, keyword);
        const QList<KeywordItem> found = readItems(st);
        return found.isEmpty() ? std::nullopt : std::optional<KeywordItem>(found.first());
    });
}

QList<KeywordItem> KeywordHistory::newest()
{
    return m_connection.with([&](SQLite::Database &db) {
        // _id is an autoincrement key, so the largest ids are the latest inserts; with rows a to g
        // added in order, this returns g, f, e, d, c.
        SQLite::Statement st(db, QStringLiteral("SELECT _id, keywordName FROM %1 ORDER BY _id DESC LIMIT 5")
                                     .arg(m_table).toStdString());
        return readItems(st);
    });
}

void KeywordHistory::clear()
{
    // Deletes the rows but keeps the table; AUTOINCREMENT does not reuse ids, so newest stays in
    // order after a clear.
    m_connection.with([&](SQLite::Database &db) { db.exec(QStringLiteral("DELETE FROM %1").arg(m_table).toStdString()); });
}
