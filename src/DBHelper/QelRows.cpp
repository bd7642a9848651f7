/*
 * Binding and reading helpers shared by the SQLite data-access classes. Optional text maps to and
 * from SQL NULL. JSON values are stored as the JSON text ModelMapper produces and parsed back on
 * read. Batch inserts reuse one prepared statement for every item and skip the items the database
 * refuses.
 */
#include "DBHelper/QelRows.h"

#include "net/ModelMapper.h"
#include "platform/core/JsonView.h"

#include <SQLiteCpp/Transaction.h>

namespace QelRows {

void bindText(SQLite::Statement &st, int index, const std::optional<QString> &text)
{
    // nullopt binds SQL NULL, which NOT NULL columns refuse and which no `=` comparison matches.
    if (text)
        st.bind(index, text->toStdString());
    else
        st.bind(index);
}

void bindArchive(SQLite::Statement &st, int index, const QJsonValue &value)
{
    // Null and undefined both become SQL NULL, so reading the column back gives nullopt rather
    // than a JSON null.
    if (value.isNull() || value.isUndefined()) {
        st.bind(index);
        return;
    }
    const QByteArray bytes = ModelMapper::jsonText(value);
    st.bind(index, bytes.constData(), int(bytes.size()));
}

std::optional<QJsonValue> readArchive(const SQLite::Statement &st, const char *column)
{
    const SQLite::Column c = st.getColumn(column);
    if (c.isNull())
        return std::nullopt;
    return ModelMapper::parseJsonText(QByteArray(static_cast<const char *>(c.getBlob()), c.getBytes()));
}

std::optional<QString> readText(const SQLite::Statement &st, const char *column)
{
    const SQLite::Column c = st.getColumn(column);
    if (c.isNull())
        return std::nullopt;
    return QString::fromStdString(c.getString());
}

std::optional<QString> idOf(const QJsonValue &dictionary, const QString &key)
{
    return JsonView(dictionary).optionalText(key);
}

void insertEach(SQLite::Database &db, const std::string &sql, const QJsonArray &items,
                const std::function<void(SQLite::Statement &, const QJsonValue &)> &bindRow)
{
    // Commits only after every item has been tried. An exception that escapes the per-row catch
    // leaves the commit undone, and the destructor rolls back.
    SQLite::Transaction transaction(db);
    insertRows(db, sql, items, bindRow);
    transaction.commit();
}

void insertRows(SQLite::Database &db, const std::string &sql, const QJsonArray &items,
                const std::function<void(SQLite::Statement &, const QJsonValue &)> &bindRow)
{
    SQLite::Statement st(db, sql);
    for (const QJsonValue &item : items) {
        // tryReset: a plain reset would report the previous row's refusal again.
        st.tryReset();
        try {
            bindRow(st, item);
            st.exec();
        } catch (const SQLite::Exception &) {
            // refused (a NOT NULL column without a value)
        }
    }
}

QJsonArray readArchives(SQLite::Statement &st, const char *blobColumn)
{
    QJsonArray out;
    while (st.executeStep()) {
        // Rows with a NULL blob are skipped, so the array can be shorter than the number of rows
        // stepped.
        if (auto v = readArchive(st, blobColumn))
            out.append(*v);
    }
    return out;
}

}
