/*
 * Sends the board's home reply to one single-reply cache on table qel_politics_index, created on
 * first use.
 */
#include "DBHelper/PoliticsIndexDao.h"

#include "DBHelper/SingleReplyCache.h"

SingleReplyCache &PoliticsIndexDao::cache()
{
    static SingleReplyCache c("qel_politics_index", "politicsIndexDetail");
    return c;
}

void PoliticsIndexDao::savePoliticsIndex(const QJsonValue &data) { cache().save(data); }
std::optional<QJsonValue> PoliticsIndexDao::getPoliticsIndex() { return cache().get(); }
void PoliticsIndexDao::deletePoliticsIndex() { cache().clear(); }
