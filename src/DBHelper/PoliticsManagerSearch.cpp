// The board search records its keyword in the board search history, which sits in this layer.
#include "DBHelper/KeywordHistory.h"
#include "net/PoliticsManager.h"

PoliticsManager::Items PoliticsManager::loadSearchKeyData(const QString &keyword, qint64 page, qint64 limit)
{
    if (keyword.isEmpty())
        return std::nullopt;
    // Recorded before the request, so a search that then fails is in the history too.
    if (!TipoffSearchDao::getKeywordItemByObject(keyword))
        TipoffSearchDao::addKeywordItem(KeywordItem{std::nullopt, keyword});
    return searchPage(keyword, page, limit);
}
