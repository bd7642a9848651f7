#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <optional>

// Row helpers shared by the data-access classes of qel.sqlite. Stored dictionaries are kept as
// JSON text in their blob columns, so numbers, texts, nulls and nested lists read back as they
// were saved. Absent values bind NULL, which the NOT NULL columns refuse.
namespace QelRows {

constexpr const char *kFile = "qel.sqlite";

void bindText(SQLite::Statement &st, int index, const std::optional<QString> &text);
// A null or missing value is absent.
void bindArchive(SQLite::Statement &st, int index, const QJsonValue &value);
// The stored value of a blob column; nothing when the column is NULL or unreadable.
std::optional<QJsonValue> readArchive(const SQLite::Statement &st, const char *column);
std::optional<QString> readText(const SQLite::Statement &st, const char *column);

// The text of a dictionary's id member (`ID`, `id`); a number gives its decimal text.
std::optional<QString> idOf(const QJsonValue &dictionary, const QString &key);

// Inserts one row per item, in list order and in one transaction; `bindRow` binds an item's
// values. A row the table refuses is skipped and the next item goes on.
void insertEach(SQLite::Database &db, const std::string &sql, const QJsonArray &items,
                const std::function<void(SQLite::Statement &, const QJsonValue &)> &bindRow);
// The same inside a transaction the caller holds (a replacement: delete, then insert).
void insertRows(SQLite::Database &db, const std::string &sql, const QJsonArray &items,
                const std::function<void(SQLite::Statement &, const QJsonValue &)> &bindRow);

// Every stored value of `blobColumn` that the prepared, bound statement returns, in order.
QJsonArray readArchives(SQLite::Statement &st, const char *blobColumn);

}
