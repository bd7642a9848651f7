#pragma once

#include "net/models/TopicModel.h"

#include <QJsonArray>
#include <QString>

#include <optional>

class DaoConnection;

// The cached items of a topic page, each row also carrying the topic's head.
class TopicListDao
{
public:
    static void saveTopicList(const QJsonArray &items, const std::optional<QString> &classId,
                              const std::optional<QString> &picurl, const std::optional<QString> &desc,
                              const std::optional<QString> &shareurl, const std::optional<QString> &sharetitle);
    // The topic's items in saved order, at most 10.
    static QJsonArray getTopicListByTopicid(const std::optional<QString> &topicId);
    // The head stored with the topic's first row.
    static std::optional<TopicModel> getTopicModelByTopicid(const std::optional<QString> &topicId);
    static void deleteTopicListByZtid(const std::optional<QString> &topicId);

private:
    static DaoConnection &connection();
};
