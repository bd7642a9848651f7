// Topics ("get_zhtindex": a topic with its sections and their first items at the reply's top
// level) and their section pages ("get_zhtnews"), from content/topics/topics.json. Every topic id
// without a topic of its own gets the "default" topic, so every topic row opens one. A section's
// item is a whole list item, or the id of one the news lists serve.
#include "server/DemoContent.h"
#include "server/NewsItems.h"
#include "server/StandInServer.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// At most this many items of each section go into the index reply; the rest are reached through
// the section's pages from "get_zhtnews".
constexpr qint64 kTopicFirstItems = 5;
// Pages are zero-based with this many items each, so page 0 holds items 0–9 and page 1 holds items
// 10–19.
constexpr qint64 kTopicPageSize = 10;

StandInReply topicJson(const QJsonObject &reply, const RecordedRequest &r)
{
    const QByteArray base = "http://" + r.headers.value(QStringLiteral("host")).toUtf8();
    return StandInReply::raw(QJsonDocument(reply).toJson(QJsonDocument::Compact).replace("{{base}}", base),
                             "application/json; charset=utf-8");
}

// Both actions read this map, keyed by section id. A missing file or key yields an empty object,
// and every section looked up in it is then empty.
QJsonObject topicSections(DemoContent &content)
{
    return content.file(QStringLiteral("topics/topics.json")).toObject().value(QStringLiteral("sections")).toObject();
}

// The section's items, those named by id looked up in the news lists.
QJsonArray topicItems(DemoContent &content, const QJsonObject &section)
{
    QJsonArray items;
    for (const QJsonValue &v : section.value(QStringLiteral("items")).toArray()) {
        // A string entry is an id resolved through the news lists. An id found nowhere gives an
        // empty object, which is dropped, so "Cnt" and paging count only the items that resolved.
        const QJsonObject item = v.isString() ? NewsItems::find(content, v.toString()) : v.toObject();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

StandInReply topicIndex(DemoContent &content, const RecordedRequest &r)
{
    const QJsonObject topics =
        content.file(QStringLiteral("topics/topics.json")).toObject().value(QStringLiteral("topics")).toObject();
    const QString id = r.form.value(QStringLiteral("classid"));
    // An empty classid is refused before the fallback, so only a non-empty unknown id gets the
    // "default" topic.
    if (id.isEmpty())
        return StandInReply::refused(QStringLiteral("专题不存在"));
    // If "default" itself is absent, the lookup yields an empty object, and the id is refused just
    // below.
    const QJsonObject topic = topics.value(topics.contains(id) ? id : QStringLiteral("default")).toObject();
    if (topic.isEmpty())
        return StandInReply::refused(QStringLiteral("专题不存在"));
    const QJsonObject sections = topicSections(content);
    QJsonArray tags;
    QJsonArray data;
    // Each section id the topic lists yields one tag and one data entry, in the same order. An id
    // missing from the sections map still yields both entries, with a null name and "Cnt" "0".
    for (const QJsonValue &tagId : topic.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject section = sections.value(tagId.toString()).toObject();
        const QJsonArray items = topicItems(content, section);
        tags.append(QJsonObject{{"TagID", tagId}, {"TagName", section.value(QStringLiteral("TagName"))}});
        QJsonArray first;
        // With 12 resolved items the first 5 are sent; with 3, all 3 are sent.
        for (qint64 i = 0; i < std::min<qint64>(kTopicFirstItems, items.size()); ++i)
            first.append(items.at(i));
        // "Cnt" is the section's full resolved count as text, not the number of items sent in
        // "data".
        data.append(QJsonObject{{"ID", tagId}, {"Tag", section.value(QStringLiteral("TagName"))},
                                {"Cnt", QString::number(items.size())}, {"data", first}});
    }
    QJsonObject reply{{"statecode", 1}, {"message", ""}, {"tag", tags}, {"data", data}};
    // A key the topic lacks reads as undefined, and inserting an undefined value into a
    // QJsonObject removes that key, so the reply simply omits it.
    for (const char *key : {"title", "picurl", "descriptions", "url"})
        reply.insert(QLatin1StringView(key), topic.value(QLatin1StringView(key)));
    return topicJson(reply, r);
}

StandInReply topicNews(DemoContent &content, const RecordedRequest &r)
{
    // Here classid names a section, not a topic. There is no "default" fallback, so an unknown
    // section is refused.
    const QJsonObject section = topicSections(content).value(r.form.value(QStringLiteral("classid"))).toObject();
    if (section.isEmpty())
        return StandInReply::refused(QStringLiteral("栏目不存在"));
    bool ok = false;
    // A page that is not a number, or is negative, is refused.
    const qint64 page = r.form.value(QStringLiteral("page")).toLongLong(&ok);
    if (!ok || page < 0)
        return StandInReply::refused(QStringLiteral("参数错误"));
    const QJsonArray items = topicItems(content, section);
    QJsonArray value;
    // A page past the end gives an empty "value" and still statecode 1. With 23 items, page 2
    // serves items 20–22.
    for (qint64 i = page * kTopicPageSize; i < std::min<qint64>(items.size(), (page + 1) * kTopicPageSize); ++i)
        value.append(items.at(i));
    // Rounds up: 23 items give (23+9)/10 = 3 pages, and 0 items give 0.
    const qint64 totalpages = (items.size() + kTopicPageSize - 1) / kTopicPageSize;
    return topicJson(QJsonObject{{"statecode", 1},
                                 {"message", ""},
                                 {"data", QJsonObject{{"value", value}, {"totalpages", totalpages}}}},
                     r);
}

// The handlers keep a reference to content, so content must outlive the server's use of them.
const DemoContent::Registrar topicRegistrar("topics", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_zhtindex"),
                    [&content](const RecordedRequest &r) { return topicIndex(content, r); });
    server.onAction(QStringLiteral("get_zhtnews"),
                    [&content](const RecordedRequest &r) { return topicNews(content, r); });
});

}
