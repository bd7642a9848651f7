#pragma once

#include "DBHelper/SqliteConnection.h"
#include "net/models/ColumnItem.h"
#include "net/models/ColumnModel.h"
#include "net/models/NewsColumn.h"

#include <QList>
#include <QString>

#include <optional>

// The relational cache zorv.db in the documents folder: the column table of the column bar
// (news_columns) and the subscription tree (columns_item).
//
// Two ways in. The shared instance keeps one lasting connection, serialised by its lock, and
// creates each table before its first statement. The class operations open a connection for
// the call; of the news_columns class operations only the lookup by title creates the table,
// so on a fresh installation the others find nothing and create nothing (not even the file).
//
// Every value is written as text, an unset one as the text "(null)"; `orders` is sorted as an
// integer. Nothing is reported: a write that fails stores nothing, a read that fails returns
// nothing or an empty list.
class DBUtils
{
public:
    static DBUtils *sharedManager();

    // Whether the shared connection is open, opening it first when it is not.
    bool initDbHandler();

    // news_columns, instance operations.
    void clearAllFirstColumnListItem();
    void addNewsColumnItem(const NewsColumn &item);

    // news_columns, class operations. Columns read back carry `_id`, `classid`, `foucusId`,
    // `title`, `orders`, `flag` and `subscribe`.
    static std::optional<NewsColumn> getNewsColumnListItem(const NewsColumn &item);
    static QList<NewsColumn> getNewsColumnLists(); // by `orders`, ties in insertion order
    // The same, but nothing when the table could not be read because another connection held
    // the file for too long; a missing file or table reads as an empty list.
    static std::optional<QList<NewsColumn>> readNewsColumnLists();
    static QList<NewsColumn> getSubcenterNewsColumnLists();
    static QList<NewsColumn> getNoSubcenterNewsColumnLists();
    // Flips `subscribe` on the object ("1" → "0", anything else → "1") and stores it.
    static void updateNewsColumnItem(NewsColumn &item);
    // Rewrites classid, foucusId, flag, subscribe and title of the row with the column's `_id`.
    static void updateNewsColumnItemAllContent(const NewsColumn &item);
    static void updateColumnListsSubcenter();
    // Deletes every row of that column id.
    static void deleteSingleColumnById(const std::optional<QString> &classid);

    // columns_item, instance operations.
    void clearAllColumnItems();
    void addSingleColumnItem(const ColumnItem &item);
    std::optional<ColumnItem> getSingleColumnItem(const std::optional<QString> &classid);
    std::optional<ColumnItem> getSingleColumnItemFromDB(const std::optional<QString> &title);
    void updateSingleColumnItemInfo(const ColumnItem &item);
    // "dingyue" subscribes, "cancledingyue" unsubscribes; any other operation does nothing.
    void updateSingleColumnItemState(const ColumnItem &item, const QString &opType);
    QList<ColumnItem> getColumnItemByColumnParentId(const std::optional<QString> &parentId);
    // Every top-level column with its children, then the group "订阅" of every child whose
    // flag or defults reads 1 (always present, possibly without children).
    QList<ColumnModel> getAllColumnItemFromDB();

    // How a value is written: the text itself, or "(null)" when unset.
    static QString storedText(const std::optional<QString> &value);

private:
    DBUtils() : m_connection(QStringLiteral("zorv.db")) {}

    // A connection for one class operation; `create` allows making the file.
    static std::unique_ptr<SqliteHandle> openForCall(bool create);
    static bool ensureNewsColumnsTable(SqliteHandle &db);
    static bool ensureColumnsItemTable(SqliteHandle &db);
    static std::optional<QList<NewsColumn>> readNewsColumns(const char *where,
                                                            std::initializer_list<SqliteHandle::Value> params = {});
    static QList<ColumnItem> childrenOf(SqliteHandle &db, const std::optional<QString> &parentId);

    SqliteConnection m_connection;
};
