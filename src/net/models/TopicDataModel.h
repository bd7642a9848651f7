#pragma once

#include "net/ModelMapper.h"
#include "net/models/TopicDataItem.h"
#include "net/models/TopicTagModel.h"

#include <QJsonObject>

// One topic as the topic index reply carries it at its top level. `tag` and `data` are meant to
// run in parallel (section i is tag[i] with data[i]), but the server does not promise it: the
// lists keep their own lengths, and an element that is no dictionary (a null) keeps its place
// as an empty entry so that the two never slide against each other.
struct TopicDataModel
{
    static constexpr const char *kClassName = "TopicDataModel";

    std::optional<QString> title;
    std::optional<QString> picurl;
    std::optional<QString> descriptions;
    std::optional<QString> url;
    QList<std::optional<TopicTagModel>> tag;
    QList<std::optional<TopicDataItem>> data;

    bool operator==(const TopicDataModel &) const = default;

    // The text fields; the two lists are read by fromReply.
    static const ModelFields<TopicDataModel> &fields()
    {
        using M = TopicDataModel;
        static const ModelFields<M> table{
            {"title", &M::title}, {"picurl", &M::picurl}, {"descriptions", &M::descriptions}, {"url", &M::url}};
        return table;
    }
    // Element classes of the two lists.
    static QMap<QString, QString> objectClassInArray()
    {
        return {{QStringLiteral("tag"), QString::fromUtf8(TopicTagModel::kClassName)},
                {QStringLiteral("data"), QString::fromUtf8(TopicDataItem::kClassName)}};
    }

    static TopicDataModel fromReply(const QJsonObject &reply);

    qsizetype sectionCount() const { return tag.size(); }
    // Section i's name and id, and its contents; nothing when missing or a null.
    std::optional<TopicTagModel> tagAt(qsizetype i) const;
    std::optional<TopicDataItem> sectionAt(qsizetype i) const;
    // The items of section i (none when its contents are missing).
    QList<IndexNewsItemModel> itemsAt(qsizetype i) const;
};
