#pragma once

#include "net/models/IndexNewsItemModel.h"

#include <QList>
#include <QString>

#include <optional>

// The news search request.
class SearchManager
{
public:
    // BLOCKING. Stores the keyword in the news search history when it is not there yet (before
    // asking, so a search without network is recorded too), then posts {action get_news_search,
    // page, limit, mt 1, version 3.9, word}. The items under data.value when the reply's
    // statecode reads 1; nothing for an empty keyword, a failure or a refusal.
    static std::optional<QList<IndexNewsItemModel>> fetchSearchData(const QString &keyword, qint64 page, qint64 limit);
};
