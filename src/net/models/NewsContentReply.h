#pragma once

#include "net/models/CommentItem.h"
#include "net/models/NewsDetailRelatadModel.h"
#include "net/models/NewsDetailRelatedModel.h"
#include "net/models/NewsDetailsModel.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// A "get_news_content" reply as the article screens read it. Each part is absent when its key is
// missing or null, which the page builder tells apart from an empty list.
struct NewsContentReply
{
    bool accepted = false;                 // `statecode` reads 1
    std::optional<QJsonObject> data;       // the article as sent: what the offline copy keeps
    std::optional<NewsDetailsModel> details;
    std::optional<QList<NewsDetailRelatedModel>> related;
    std::optional<QList<NewsDetailRelatadModel>> relatad; // the server's spelling
    std::optional<QList<CommentItem>> comment;

    static NewsContentReply fromReply(const std::optional<QJsonValue> &reply);
    // A stored copy of `data`: the article alone, without lists.
    static NewsContentReply fromStoredCopy(const QJsonObject &data);
};
