#pragma once

#include "net/models/CollectItemModel.h"

#include <QJsonValue>
#include <QList>

#include <optional>

class DaoConnection;

// The reader's favourites of articles, photo sets, topics, votes and live rooms, kept on this
// device only. The screens keep at most one row per item: they look it up, then delete or save.
class NewsDetailCollectDao
{
public:
    using Text = std::optional<QString>;

    // With a detail (the `data` of the item's reply, a dictionary) the row takes the detail's
    // `ID`, `title` and `pic`; without one (a null value) the news id, `title` and `pic`. False
    // when the row was not stored. The screens call the writes off the main thread.
    static bool saveNewsDetail(const QJsonValue &detail, const Text &classId, const Text &newsId, const Text &isTopic,
                               const Text &newsType, const Text &title, const Text &pic);
    // As saveNewsDetail, except that with a detail the picture is `pic`.
    static bool saveTopicNewsDetail(const QJsonValue &detail, const Text &classId, const Text &newsId,
                                    const Text &isTopic, const Text &newsType, const Text &title, const Text &pic);
    // The first favourite of the column id and news id. The stored detail comes along for the
    // types "normal" and "topic_news".
    static std::optional<CollectItemModel> getNewsDetailByClassid(const Text &classId, const Text &newsId,
                                                                  const Text &newsType);
    // The first topic favourite ("newstopic") of the topic id.
    static std::optional<CollectItemModel> getTopicByClassid(const Text &topicId, const Text &newsType);
    // The favourites the list shows, newest first: articles, photo sets (also rebuilt as a list
    // item: from the stored detail, else from the row's ids), topics, votes and live rooms; other
    // types not at all.
    static QList<CollectItemModel> getAllCollectNewsDetail();
    // Every favourite of the column id and news id (a topic: its id and ""). False when the
    // rows could not be deleted.
    static bool deleteNewsDetailByClassid(const Text &classId, const Text &newsId);

private:
    static DaoConnection &connection();
};
