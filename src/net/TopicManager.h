#pragma once

#include "net/models/IndexNewsItemModel.h"
#include "net/models/TopicDataModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The request client of the topic pages. BLOCKING, no state: call it on the network pool.
// Nothing is answered for no reply, a reply that is not JSON, or a `statecode` other than 1.
class TopicManager
{
public:
    // One topic: {action get_zhtindex, classid, mt 1, version 3.9}; the topic's keys stand at the
    // reply's top level, beside `statecode`.
    static std::optional<TopicDataModel> loadTopicIndex(const QString &topicId);
    // One page of a section: {action get_zhtnews, classid, mt 1, page, version 3.9}, the items of
    // `data`.`value`. The page size is the server's choice: `limit` is not sent.
    static std::optional<QList<IndexNewsItemModel>> loadTopicList(const QString &tagId, qint64 page, qint64 limit);

    // The forms, as they are posted.
    static QVariantMap topicIndexForm(const QString &topicId);
    static QVariantMap topicListForm(const QString &tagId, qint64 page);
};
