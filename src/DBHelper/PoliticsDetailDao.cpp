/*
 * Stores favourites and likes of public-affairs items in two tables on one connection created on
 * first use. Favourites get an empty column id and an empty picture, and lookups and deletes find
 * them by news id plus newstype. Rows are read back through one decoder, which adds category and
 * location only for the full list. Likes hold just the id and the type, and the check asks whether
 * any matching row exists.
 */
#include "DBHelper/PoliticsDetailDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

namespace {
// newstype is read into isNews. full is true only for the list, so a single lookup returns id,
// title and isNews.
PoliticsItem readItem(const SQLite::Statement &st, bool full)
{
    PoliticsItem item;
    item.id = readText(st, "newsidstr");
    item.title = readText(st, "title");
    item.isNews = readText(st, "newstype");
    if (full) {
        item.cat_name = readText(st, "cat_name");
        item.location = readText(st, "location_name");
    }
    return item;
}
}

DaoConnection &PoliticsDetailDao::connection()
{
    static DaoConnection c(kFile, {
        QStringLiteral("CREATE TABLE IF NOT EXISTS qel_politics_detail_collect (id integer primary key "
                       "autoincrement, newsdetail blob, classidstr text NOT NULL, newsidstr text NOT NULL, "
                       "idstr text NOT NULL, title text, picurl text, isTopic text, newstype text, cat_name text, "
                       "location_name text)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS qel_politics_detail_zan (id integer primary key autoincrement, "
                       "idstr text NOT NULL, newstype text, isTopic text)"),
    });
    return c;
}

void PoliticsDetailDao::saveCollectPoliticsDetail(const QJsonValue &detail, const Text &newsId, const Text &newsType,
                                                  const Text &, const Text &, const Text &, const Text &)
{
    const bool withDetail = !detail.isNull() && !detail.isUndefined();
    connection().with([&](SQLite::Database &db) {
        // classidstr and picurl are literal empty strings, which satisfy the NOT NULL classidstr
        // column. isTopic stays NULL.
        SQLite::Statement st(db, "INSERT INTO qel_politics_detail_collect (newsdetail, classidstr, newsidstr, idstr, "
                                 "title, picurl, newstype, cat_name, location_name) VALUES (?, '', ?, ?, ?, '', ?, ?, ?)");
        bindArchive(st, 1, detail);
        bindText(st, 2, newsId);
        // Without a detail, idstr gets an empty string so the NOT NULL column accepts the row.
        // With a detail that lacks id, it gets NULL and exec refuses the row.
        bindText(st, 3, withDetail ? idOf(detail, QStringLiteral("id")) : QString());
        bindText(st, 4, withDetail ? idOf(detail, QStringLiteral("title")) : std::nullopt);
        bindText(st, 5, newsType);
        bindText(st, 6, withDetail ? idOf(detail, QStringLiteral("category")) : std::nullopt);
        bindText(st, 7, withDetail ? idOf(detail, QStringLiteral("location")) : std::nullopt);
        st.exec();
    });
}

std::optional<PoliticsItem> PoliticsDetailDao::getCollectPoliticsDetailByNewsid(const Text &newsId,
                                                                               const Text &newsType)
{
    return connection().with([&](SQLite::Database &db) -> std::optional<PoliticsItem> {
        // A nullopt newsType binds NULL, and `newstype = NULL` never matches, so the lookup finds
        // nothing. When an item was saved twice, the oldest row wins.
        SQLite::Statement st(db, "SELECT * FROM qel_politics_detail_collect WHERE newsidstr = ? AND newstype = ? "
                                 "ORDER BY id LIMIT 1");
        bindText(st, 1, newsId);
        bindText(st, 2, newsType);
        if (!st.executeStep())
            return std::nullopt;
        return readItem(st, false);
    });
}

QList<PoliticsItem> PoliticsDetailDao::getAllCollectPoliticsDetail()
{
    return connection().with([&](SQLite::Database &db) {
        QList<PoliticsItem> out;
        // Newest first; every row is decoded in full.
        SQLite::Statement st(db, "SELECT * FROM qel_politics_detail_collect ORDER BY id DESC");
        while (st.executeStep())
            out.append(readItem(st, true));
        return out;
    });
}

void PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId(const Text &newsId, const Text &newsType)
{
    connection().with([&](SQLite::Database &db) {
        // Deletes every duplicate of the item under that type.
        SQLite::Statement st(db, "DELETE FROM qel_politics_detail_collect WHERE newsidstr = ? AND newstype = ?");
        bindText(st, 1, newsId);
        bindText(st, 2, newsType);
        st.exec();
    });
}

void PoliticsDetailDao::savePoliticsZan(const Text &newsId, const Text &newsType)
{
    connection().with([&](SQLite::Database &db) {
        // No check for an existing like, so each call adds a row; isPoliticsZan only asks whether
        // at least one exists.
        SQLite::Statement st(db, "INSERT INTO qel_politics_detail_zan (idstr, newstype) VALUES (?, ?)");
        bindText(st, 1, newsId);
        bindText(st, 2, newsType);
        st.exec();
    });
}

bool PoliticsDetailDao::isPoliticsZan(const Text &newsId, const Text &newsType)
{
    return connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "SELECT 1 FROM qel_politics_detail_zan WHERE idstr = ? AND newstype = ? LIMIT 1");
        bindText(st, 1, newsId);
        bindText(st, 2, newsType);
        // executeStep gives true when at least one row matched and false when none did.
        return st.executeStep();
    });
}
