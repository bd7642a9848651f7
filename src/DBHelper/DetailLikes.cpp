// The like tables that share the connections of the article and photo-post caches.
#include "DBHelper/DaoConnection.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

namespace {
// The news type is stored with the like but not asked for: a like counts under any type.
void saveLike(DaoConnection &connection, const char *table, const std::optional<QString> &id,
              const std::optional<QString> &classId, const std::optional<QString> &newsType)
{
    connection.with([&](SQLite::Database &db) {
        // The table name is spliced in with arg because SQL placeholders cannot stand for a table.
        // Only the two literal names in this file reach it.
        SQLite::Statement st(db, QStringLiteral("INSERT INTO %1 (idstr, classidstr, newstype) VALUES (?, ?, ?)")
                                     .arg(QLatin1String(table)).toStdString());
        // SQLiteCpp numbers placeholders from 1, in the order they appear in the statement.
        bindText(st, 1, id);
        bindText(st, 2, classId);
        bindText(st, 3, newsType);
        // Each call adds a row without checking for an earlier like, so repeated saves leave
        // duplicates; isLiked still answers true for them.
        st.exec();
    });
}

bool isLiked(DaoConnection &connection, const char *table, const std::optional<QString> &id,
             const std::optional<QString> &classId)
{
    return connection.with([&](SQLite::Database &db) {
        SQLite::Statement st(db, QStringLiteral("SELECT 1 FROM %1 WHERE idstr = ? AND classidstr = ? LIMIT 1")
                                     .arg(QLatin1String(table)).toStdString());
        bindText(st, 1, id);
        bindText(st, 2, classId);
        // executeStep is true when a row came back, so both idstr and classidstr must match;
        // with() turns a failure into false.
        return st.executeStep();
    });
}
}

void NewsDetailDao::saveNewsDetailZan(const std::optional<QString> &newsId, const std::optional<QString> &classId,
                                      const std::optional<QString> &newsType)
{
    saveLike(connection(), "qel_news_detail_zan", newsId, classId, newsType);
}

bool NewsDetailDao::isNewsDetailZan(const std::optional<QString> &newsId, const std::optional<QString> &classId,
                                    const std::optional<QString> &)
{
    return isLiked(connection(), "qel_news_detail_zan", newsId, classId);
}

void PhotographDao::savePhotographZan(const std::optional<QString> &postId, const std::optional<QString> &classId,
                                      const std::optional<QString> &newsType)
{
    saveLike(connection(), "qel_photograph_detail_zan", postId, classId, newsType);
}

bool PhotographDao::isPhotographZan(const std::optional<QString> &postId, const std::optional<QString> &classId,
                                    const std::optional<QString> &)
{
    return isLiked(connection(), "qel_photograph_detail_zan", postId, classId);
}
