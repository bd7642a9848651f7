#pragma once

#include "DBHelper/DaoConnection.h"

#include <QJsonArray>

#include <optional>

// A cache of list items by column id in one table (`newsitem`, `classidstr`, `idstr`), on the
// connection of the data-access class that owns it. Reads return at most `readLimit` items in
// the order they were saved.
class NewsListCache
{
public:
    NewsListCache(const char *table, int readLimit);

    // One row per item in list order; an item without `ID` (or a missing column id) is refused,
    // the others are stored.
    void save(const QJsonArray &items, const std::optional<QString> &classId);
    // The column's rows become `items`, in one transaction: a stop part-way keeps the old ones.
    void replace(const QJsonArray &items, const std::optional<QString> &classId);
    QJsonArray get(const std::optional<QString> &classId);
    void remove(const std::optional<QString> &classId);
    void remove(const std::optional<QString> &classId, const std::optional<QString> &newsId);

private:
    QString m_table;
    int m_readLimit;
    DaoConnection m_connection;
};

// The list-cache data-access classes; each instance is one table with its own connection.
template <const char *Table>
class NewsListDao
{
public:
    // One row per item, in list order; an item without `ID` is not stored.
    static void saveNewsList(const QJsonArray &items, const std::optional<QString> &classId)
    {
        cache().save(items, classId);
    }
    // Deletes the column's rows and saves `items` in their place, all or nothing.
    static void replaceNewsList(const QJsonArray &items, const std::optional<QString> &classId)
    {
        cache().replace(items, classId);
    }
    // The column's items in saved order, at most 10.
    static QJsonArray getNewsListByClassid(const std::optional<QString> &classId) { return cache().get(classId); }
    static void deleteNewsListByClassid(const std::optional<QString> &classId) { cache().remove(classId); }
    static void deleteNewsListByClassid(const std::optional<QString> &classId, const std::optional<QString> &newsId)
    {
        cache().remove(classId, newsId);
    }

private:
    static NewsListCache &cache()
    {
        static NewsListCache c(Table, 10);
        return c;
    }
};
