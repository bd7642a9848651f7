/*
 * Keeps the reader's favourites in one SQLite table, qel_news_detail_collect, on a single
 * connection created on first use. Both save entry points go through one insert helper, which
 * differs only in where the picture column comes from. Reads share one row decoder, which loads
 * the JSON detail blob only when asked. Lookups take the oldest matching row, the full list takes
 * rows newest first and filters them by type, and deletes remove every row that matches both ids.
 * The insert never checks for an existing row, so keeping one row per item depends on callers
 * looking up first.
 */
#include "DBHelper/NewsDetailCollectDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

namespace {

// Type tags compared with newstype. Only the first two decide whether a lookup decodes the detail,
// and the list accepts all three as full rows.
const QString kNormal = QStringLiteral("normal");
const QString kTopicNews = QStringLiteral("topic_news");
const QString kPhotoSet = QStringLiteral("newspic");

// Where the picture column comes from when a detail is present: the detail's own pic key, or the
// pic argument.
enum class DetailPicture { FromDetail, FromArgument };

// With no detail (null or undefined), the blob is NULL and idstr, title and picurl come from the
// arguments. With a detail they come from its keys, so a detail {ID: "7"} saved with newsId "9"
// stores idstr "7". idstr, classidstr and newsidstr are NOT NULL, so a detail without ID, or a
// missing column id or news id, makes exec refuse the row.
bool save(DaoConnection &connection, const QJsonValue &detail, const std::optional<QString> &classId,
          const std::optional<QString> &newsId, const std::optional<QString> &isTopic,
          const std::optional<QString> &newsType, const std::optional<QString> &title,
          const std::optional<QString> &pic, DetailPicture picture)
{
    const bool withDetail = !detail.isNull() && !detail.isUndefined();
    return connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "INSERT INTO qel_news_detail_collect (newsdetail, classidstr, newsidstr, idstr, "
                                 "title, picurl, isTopic, newstype) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        bindArchive(st, 1, detail);
        bindText(st, 2, classId);
        bindText(st, 3, newsId);
        if (withDetail) {
            bindText(st, 4, idOf(detail, QStringLiteral("ID")));
            bindText(st, 5, idOf(detail, QStringLiteral("title")));
            bindText(st, 6, picture == DetailPicture::FromDetail ? idOf(detail, QStringLiteral("pic")) : pic);
        } else {
            bindText(st, 4, newsId);
            bindText(st, 5, title);
            bindText(st, 6, pic);
        }
        bindText(st, 7, isTopic);
        bindText(st, 8, newsType);
        st.exec();
        return true;
    });
}

// A row's text columns; the detail only when `withDetail` holds.
CollectItemModel readRow(const SQLite::Statement &st, bool withDetail)
{
    CollectItemModel item;
    item.classidstr = readText(st, "classidstr");
    item.newsidstr = readText(st, "newsidstr");
    item.idstr = readText(st, "idstr");
    item.title = readText(st, "title");
    item.picurl = readText(st, "picurl");
    item.isTopic = readText(st, "isTopic");
    item.newsType = readText(st, "newstype");
    if (withDetail)
        item.newsdetail = readArchive(st, "newsdetail").value_or(QJsonValue()).toObject();
    return item;
}

// Steps only the first result row of a query that is already bound, and gives nullopt when nothing
// matched. Whether the detail is decoded depends on the caller's newsType, not on the type stored
// in the row.
std::optional<CollectItemModel> first(SQLite::Statement &st, const std::optional<QString> &newsType)
{
    if (!st.executeStep())
        return std::nullopt;
    // A NULL blob, or a detail that is not a dictionary, comes back as an empty object.
    return readRow(st, newsType == kNormal || newsType == kTopicNews);
}

}

// Function-local static: the connection and its schema are made once, and initialisation is
// thread-safe in C++11.
DaoConnection &NewsDetailCollectDao::connection()
{
    static DaoConnection c(kFile, {
        QStringLiteral("CREATE TABLE IF NOT EXISTS qel_news_detail_collect (id integer primary key autoincrement, "
                       "newsdetail blob, classidstr text NOT NULL, newsidstr text NOT NULL, idstr text NOT NULL, "
                       "title text, picurl text, isTopic text, newstype text)"),
    });
    return c;
}

bool NewsDetailCollectDao::saveNewsDetail(const QJsonValue &detail, const Text &classId, const Text &newsId,
                                          const Text &isTopic, const Text &newsType, const Text &title, const Text &pic)
{
    return save(connection(), detail, classId, newsId, isTopic, newsType, title, pic, DetailPicture::FromDetail);
}

// With a detail, the id and title still come from the detail, but the picture comes from the pic
// argument.
bool NewsDetailCollectDao::saveTopicNewsDetail(const QJsonValue &detail, const Text &classId, const Text &newsId,
                                               const Text &isTopic, const Text &newsType, const Text &title,
                                               const Text &pic)
{
    return save(connection(), detail, classId, newsId, isTopic, newsType, title, pic,
                DetailPicture::FromArgument);
}

// newsType is not part of the query. It only chooses whether the stored detail is decoded. When a
// favourite was saved twice, the oldest row wins.
std::optional<CollectItemModel> NewsDetailCollectDao::getNewsDetailByClassid(const Text &classId, const Text &newsId,
                                                                             const Text &newsType)
{
    return connection().with([&](SQLite::Database &db) -> std::optional<CollectItemModel> {
        SQLite::Statement st(db, "SELECT * FROM qel_news_detail_collect WHERE classidstr = ? AND newsidstr = ? "
                                 "ORDER BY id LIMIT 1");
        bindText(st, 1, classId);
        bindText(st, 2, newsId);
        return first(st, newsType);
    });
}

std::optional<CollectItemModel> NewsDetailCollectDao::getTopicByClassid(const Text &topicId, const Text &newsType)
{
    // Only topic favourites: an article favourite whose column id happens to equal the topic id
    // would otherwise mark the topic as a favourite that its toggle cannot delete.
    return connection().with([&](SQLite::Database &db) -> std::optional<CollectItemModel> {
        // The type filter is a literal. A topic row comes back without its detail unless the
        // caller passes "normal" or "topic_news".
        SQLite::Statement st(db, "SELECT * FROM qel_news_detail_collect WHERE classidstr = ? "
                                 "AND newstype = 'newstopic' ORDER BY id LIMIT 1");
        bindText(st, 1, topicId);
        return first(st, newsType);
    });
}

QList<CollectItemModel> NewsDetailCollectDao::getAllCollectNewsDetail()
{
    return connection().with([&](SQLite::Database &db) {
        QList<CollectItemModel> out;
        // Newest first because ids only grow with each insert.
        SQLite::Statement st(db, "SELECT * FROM qel_news_detail_collect ORDER BY id DESC");
        while (st.executeStep()) {
            const std::optional<QString> type = readText(st, "newstype");
            // Rows of any other type, including a NULL newstype, are left out of the list.
            if (type == kNormal || type == kTopicNews || type == kPhotoSet) {
                // A row kept without its detail is listed by its own title and picture, and a
                // photo set opens by its ids: the viewer loads the set itself.
                CollectItemModel item = readRow(st, true);
                if (type == kPhotoSet) {
                    if (!item.newsdetail.isEmpty()) {
                        item.itemModel = ModelMapper::fromJson<IndexNewsItemModel>(item.newsdetail);
                    } else {
                        IndexNewsItemModel bare;
                        bare.ID = item.newsidstr;
                        bare.ClassID = item.classidstr;
                        item.itemModel = bare;
                    }
                }
                out.append(item);
            } else if (type == u"newstopic" || type == u"newsvote" || type == u"newslive") {
                out.append(readRow(st, false));
            }
        }
        return out;
    });
}

bool NewsDetailCollectDao::deleteNewsDetailByClassid(const Text &classId, const Text &newsId)
{
    return connection().with([&](SQLite::Database &db) {
        // Removes every duplicate of the pair. When nothing matches, the lambda still returns
        // true.
        SQLite::Statement st(db, "DELETE FROM qel_news_detail_collect WHERE classidstr = ? AND newsidstr = ?");
        bindText(st, 1, classId);
        bindText(st, 2, newsId);
        st.exec();
        return true;
    });
}
