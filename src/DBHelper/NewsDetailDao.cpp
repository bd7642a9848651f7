/*
 * Keeps offline copies of article details in qel_news_detail, and creates the likes table
 * qel_news_detail_zan on the same connection made on first use. A save inserts the detail as a
 * JSON blob under the column id, the news id and the detail's own ID. A read returns the oldest
 * copy stored under both ids, as an object.
 */
#include "DBHelper/NewsDetailDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

DaoConnection &NewsDetailDao::connection()
{
    static DaoConnection c(kFile, {
        QStringLiteral("CREATE TABLE IF NOT EXISTS qel_news_detail (id integer primary key autoincrement, "
                       "newsdetail blob NOT NULL, classidstr text NOT NULL, newsidstr text NOT NULL, "
                       "idstr text NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS qel_news_detail_zan (id integer primary key autoincrement, "
                       "idstr text NOT NULL, classidstr text NOT NULL, newstype text, isTopic text)"),
    });
    return c;
}

void NewsDetailDao::saveNewsDetail(const QJsonValue &detail, const std::optional<QString> &classId,
                                   const std::optional<QString> &newsId)
{
    connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "INSERT INTO qel_news_detail (newsdetail, classidstr, newsidstr, idstr) "
                                 "VALUES (?, ?, ?, ?)");
        bindArchive(st, 1, detail);
        bindText(st, 2, classId);
        bindText(st, 3, newsId);
        // idstr is NOT NULL, so a null detail or a detail without ID makes exec refuse the row.
        bindText(st, 4, idOf(detail, QStringLiteral("ID")));
        st.exec();
    });
}

std::optional<QJsonObject> NewsDetailDao::getNewsDetailByClassid(const std::optional<QString> &classId,
                                                                 const std::optional<QString> &newsId)
{
    return connection().with([&](SQLite::Database &db) -> std::optional<QJsonObject> {
        SQLite::Statement st(db, "SELECT newsdetail FROM qel_news_detail WHERE classidstr = ? AND newsidstr = ? "
                                 "ORDER BY id LIMIT 1");
        bindText(st, 1, classId);
        bindText(st, 2, newsId);
        // readArchives skips NULL blobs. The LIMIT 1 leaves at most one entry here.
        const QJsonArray found = readArchives(st, "newsdetail");
        // No row, or a blob that does not parse to a dictionary, both give nullopt.
        if (found.isEmpty() || !found.first().isObject())
            return std::nullopt;
        return found.first().toObject();
    });
}

void NewsDetailDao::deleteNewsDetailByClassid(const std::optional<QString> &, const std::optional<QString> &)
{
}
