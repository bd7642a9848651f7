/*
 * Forwards each call to one SingleReplyCache, built on first use with the names qel_leftview_data
 * and leftViewData and kept for the life of the process.
 */
#include "DBHelper/LeftViewDao.h"

#include "DBHelper/SingleReplyCache.h"

SingleReplyCache &LeftViewDao::cache()
{
    static SingleReplyCache c("qel_leftview_data", "leftViewData");
    return c;
}

void LeftViewDao::saveLeftViewData(const QJsonValue &data) { cache().save(data); }
std::optional<QJsonValue> LeftViewDao::getLeftViewData() { return cache().get(); }
void LeftViewDao::deleteLeftViewData() { cache().clear(); }
bool LeftViewDao::replaceLeftViewData(const QJsonValue &data) { return cache().replace(data); }
