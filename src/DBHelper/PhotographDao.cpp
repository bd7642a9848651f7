/*
 * Sends the photo community's home reply to one single-reply cache on table qel_photograph_index.
 * The cache is created on first use, along with the photo posts' likes table on the same
 * connection, and each public method forwards to it.
 */
#include "DBHelper/PhotographDao.h"

#include "DBHelper/SingleReplyCache.h"

SingleReplyCache &PhotographDao::cache()
{
    static SingleReplyCache c("qel_photograph_index", "photographIndexDetail",
                              {QStringLiteral("CREATE TABLE IF NOT EXISTS qel_photograph_detail_zan "
                                              "(id integer primary key autoincrement, idstr text NOT NULL, "
                                              "classidstr text NOT NULL, newstype text, isTopic text)")});
    return c;
}

DaoConnection &PhotographDao::connection() { return cache().connection(); }

void PhotographDao::savePhotographIndex(const QJsonValue &data) { cache().save(data); }
std::optional<QJsonValue> PhotographDao::getPhotographIndex() { return cache().get(); }
void PhotographDao::deletePhotographIndex() { cache().clear(); }
bool PhotographDao::replacePhotographIndex(const QJsonValue &data) { return cache().replace(data); }
