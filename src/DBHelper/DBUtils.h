#pragma once

#include "DBHelper/SqliteConnection.h"
#include "net/models/ColumnItem.h"
#include "net/models/ColumnModel.h"
#include "net/models/ComplainAreaModel.h"
#include "net/models/ComplainCategoryModel.h"
#include "net/models/Contribution.h"
#include "net/models/ContributionTask.h"
#include "net/models/NewsColumn.h"
#include "net/models/NewsDetails.h"
#include "net/models/NewsItem.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TipOff;

// The relational cache zorv.db in the documents folder: the column table of the column bar
// (news_columns), the subscription tree (columns_item), and the older tables: stored tip-offs
// and their files, the complaint lookups, items removed from lists, older articles and lists.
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
    // The column table becomes `columns`, in one transaction: a stop or a failed row part-way
    // leaves the columns as they were. Whether it was written.
    bool replaceNewsColumns(const QList<NewsColumn> &columns);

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
    // The same flip, but the row is found by `classid`: rows rewritten since the column was
    // read have new `_id`s.
    static void updateNewsColumnItemByClassid(NewsColumn &item);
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
    // Subscribes ("dingyue") or unsubscribes ("cancledingyue") a column; false when the row
    // could not be written.
    bool updateSingleColumnItemState(const ColumnItem &item, const QString &opType);
    QList<ColumnItem> getColumnItemByColumnParentId(const std::optional<QString> &parentId);
    // Every top-level column with its children, then the group "订阅" of every child whose
    // flag or defults reads 1 (always present, possibly without children).
    QList<ColumnModel> getAllColumnItemFromDB();

    // --- Stored tip-offs (contributions) and their files (contribution_task) -----------------
    // A tip-off read back carries every field but `tasks` and `uploadState`, which only the list
    // read fills. File paths inside the data folder are kept relative to the documents folder,
    // so a moved data folder still finds them; they read back as full paths.

    static void addContribution(const Contribution &item);
    static QList<Contribution> getAllContributions(); // in storage order
    static std::optional<Contribution> getContributionByContributionId(const std::optional<QString> &cid);
    // Marks the tip-off sent: when the first one stored with this id reads 0, every row with it.
    static void updateContributionByContributionId(const std::optional<QString> &cid);
    static void clearSingleContributionById(const std::optional<QString> &rowId);
    static void clearAllContribution();

    static void addContributionTask(const ContributionTask &task);
    static QList<ContributionTask> getContributionTaskByContributionId(const std::optional<QString> &cid);
    static std::optional<ContributionTask> getContributionTaskItem(const std::optional<QString> &rowId);
    // Marks the file uploaded with the path the upload returned, unless its state already reads
    // as a non-zero integer (the first stored path is kept).
    static void updateContributionTaskById(const std::optional<QString> &rowId,
                                           const std::optional<QString> &serverUrl);
    // Deletes every file of the tip-off with this cid.
    static void clearSingleContributionTaskById(const std::optional<QString> &cid);
    static void clearAllContributionTask();

    // --- Complaint areas and categories of the older tip-off form ---------------------------
    // Both lookups answer with a ComplainAreaModel holding the row's id and name.

    static void saveAreaListItem(const ComplainAreaModel &item);
    static std::optional<ComplainAreaModel> getComplainAreaListItem(const std::optional<QString> &areaId,
                                                                    const std::optional<QString> &areaName);
    static std::optional<ComplainAreaModel> getComplainAreaListItemByName(const std::optional<QString> &areaName);
    static void saveComplainCategoryListItem(const ComplainCategoryModel &item);
    static std::optional<ComplainAreaModel> getComplainCategoryListItem(const std::optional<QString> &categoryId,
                                                                        const std::optional<QString> &categoryName);
    static std::optional<ComplainAreaModel> getComplainCategoryListItemByName(const std::optional<QString> &categoryName);

    // --- Items the reader removed from a news list (delete_newsitem) ------------------------

    // Nothing is stored when either id is absent.
    static void saveDeleteItem(const std::optional<QString> &classid, const std::optional<QString> &newsid);
    static bool isExistsDeleteItem(const std::optional<QString> &classid, const std::optional<QString> &newsid);

    // --- Older articles (news_details); the readers never create the table -------------------

    static void addNewsDetail(const NewsDetails &item);
    // The first article with the record's title and publish time: newsID, classID, title,
    // content and publishTime.
    static std::optional<NewsDetails> getNewsDetails(const NewsDetails &item);
    // The first article with this news id, with source, author, editor, hits, absContent,
    // isStore and newsType besides.
    static std::optional<NewsDetails> getNewsDetailsById(const std::optional<QString> &newsid);

    // --- Older lists nothing shows: complains_list and news_list (which nothing creates) -----

    static void addComplainsListItem(const NewsItem &item);
    static void clearAllComplainsListItem(const std::optional<QString> &classid); // every row; the id is not used
    // By newsID, title and publishTime: newsID, classID, url and isPic.
    static std::optional<NewsItem> getComplainsListItem(const NewsItem &item);
    // The first ten rows; neither argument is used.
    static QList<NewsItem> getNewCompliseListItem(const std::optional<QString> &classid, qint64 count);
    void addNewsListItem(const NewsItem &item); // stores nothing
    static std::optional<NewsItem> getNewsListItem(const NewsItem &item);
    static QList<NewsItem> getNewNewsListItem(const std::optional<QString> &classid, qint64 count);
    static void clearAllNewsListItem(const std::optional<QString> &classid);

    // --- Submission drafts (tipoff), instance operations; nothing reads them back in the app ---

    // Stores title, area, type, content, name and mobile (and an empty picture column).
    void addSingleTipOff(const TipOff &tipOff);
    // Every stored draft with ID, title, area, type, content, name and mobile.
    QList<std::shared_ptr<TipOff>> getAllTipOffFromDB();
    // Whether the delete ran: no for an absent id or when the file cannot be opened.
    bool deleteSingleTipOffById(const std::optional<QString> &rowId);
    void clearAllTipOff();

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
