/*
 * Turns a topic index reply into a TopicDataModel: the text fields through the field table, then
 * the "tag" and "data" arrays element by element, so index i of each list stays tied to index i of
 * the reply.
 */
#include "net/models/TopicDataModel.h"

#include <QJsonArray>

namespace {

// Maps each object element and puts nullopt for anything else: [{…}, null, {…}] gives [T, nullopt,
// T]. A value that is not an array gives an empty list.
template <class T>
QList<std::optional<T>> placedList(const QJsonValue &v)
{
    QList<std::optional<T>> out;
    for (const QJsonValue &e : v.toArray()) {
        if (e.isObject())
            out.append(ModelMapper::fromJson<T>(e));
        else
            out.append(std::nullopt);
    }
    return out;
}

}

TopicDataModel TopicDataModel::fromReply(const QJsonObject &reply)
{
    // The table leaves both lists untouched, so they are filled just below.
    TopicDataModel m = ModelMapper::fromJson<TopicDataModel>(reply);
    m.tag = placedList<TopicTagModel>(reply.value(QStringLiteral("tag")));
    m.data = placedList<TopicDataItem>(reply.value(QStringLiteral("data")));
    return m;
}

std::optional<TopicTagModel> TopicDataModel::tagAt(qsizetype i) const
{
    // Any index outside the list, such as 3 on a list of two, gives nothing, the same as a null
    // element.
    return i >= 0 && i < tag.size() ? tag.at(i) : std::nullopt;
}

std::optional<TopicDataItem> TopicDataModel::sectionAt(qsizetype i) const
{
    return i >= 0 && i < data.size() ? data.at(i) : std::nullopt;
}

QList<IndexNewsItemModel> TopicDataModel::itemsAt(qsizetype i) const
{
    const std::optional<TopicDataItem> section = sectionAt(i);
    return section ? section->data : QList<IndexNewsItemModel>();
}
