// The article reply as the article screens read it.
#include "net/models/NewsContentReply.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

std::optional<QJsonValue> reply(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

}

TEST(ArticleReplyModels, FieldReadings)
{
    const NewsContentReply r = NewsContentReply::fromReply(reply(R"({"statecode": 1, "data": {
        "ID": 123, "ClassID": "2361", "ClassStore": "1", "isStore": 1, "title": null, "Source": "",
        "support": 7, "zt": "x", "Hits": 12.9, "unknown": "ignored",
        "IMG": [{"url": "http://p/1.jpg", "width": "800", "ref": "<!--IMG#0-->"}, 5, {"url": null, "width": 300}],
        "tuji": [{"ID": 9, "ImageUrl": "http://p/9.jpg", "Content": "说明"}]}})"));
    ASSERT_TRUE(r.details);
    const NewsDetailsModel &d = *r.details;
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(d.ID, QStringLiteral("123"));
    EXPECT_EQ(d.ClassStore, 1);
    EXPECT_EQ(d.isStore, 1);
    EXPECT_EQ(d.title, std::nullopt);
    EXPECT_EQ(d.Source, QString());
    EXPECT_EQ(d.support, QStringLiteral("7"));
    EXPECT_EQ(d.zt, 0);
    EXPECT_EQ(d.Hits, 12);
    EXPECT_EQ(d.videourl, std::nullopt);
    ASSERT_EQ(d.IMG.size(), 2); // the element that is no object is skipped
    EXPECT_EQ(d.IMG[0].width, 800);
    EXPECT_EQ(d.IMG[0].ref, QStringLiteral("<!--IMG#0-->"));
    EXPECT_EQ(d.IMG[1].url, std::nullopt);
    ASSERT_EQ(d.tuji.size(), 1);
    EXPECT_EQ(d.tuji[0].ID, QStringLiteral("9"));
    EXPECT_EQ(d.tuji[0].Content, QStringLiteral("说明"));
    EXPECT_EQ(r.data->value(QStringLiteral("unknown")).toString(), QStringLiteral("ignored")); // kept as sent
}

// Missing or null lists are no lists, apart from empty ones; the reply's verdict is its statecode.
TEST(ArticleReplyModels, ListsAndVerdict)
{
    struct Case { const char *json; bool accepted; bool details; int related; int relatad; int comment; };
    const Case cases[] = {
        {R"({"statecode": 1, "data": {"ID": "1"}})", true, true, -1, -1, -1},
        {R"({"statecode": "1", "data": {}, "related": [], "relatad": null, "comment": [{"pid": "1"}]})", true, true, 0, -1, 1},
        {R"({"statecode": 0, "data": {"ID": "1"}, "related": [{"ID": 2, "title": "另一篇"}]})", false, true, 1, -1, -1},
        {R"({"data": "text", "relatad": [{"url": "http://x", "status": 0}]})", false, false, -1, 1, -1},
        {R"([1, 2])", false, false, -1, -1, -1},
    };
    auto count = [](const auto &list) { return list ? int(list->size()) : -1; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const NewsContentReply r = NewsContentReply::fromReply(QJsonDocument::fromJson(QByteArray(c.json)).isArray()
                                                                   ? std::optional<QJsonValue>(QJsonDocument::fromJson(QByteArray(c.json)).array())
                                                                   : reply(c.json));
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(bool(r.details), c.details);
        EXPECT_EQ(bool(r.data), c.details);
        EXPECT_EQ(count(r.related), c.related);
        EXPECT_EQ(count(r.relatad), c.relatad);
        EXPECT_EQ(count(r.comment), c.comment);
    }
    EXPECT_FALSE(NewsContentReply::fromReply(std::nullopt).details);
}

// The stored copy of `data` maps to the same article as the reply did, without the lists.
TEST(ArticleReplyModels, StoredCopyRoundTrip)
{
    const NewsContentReply online = NewsContentReply::fromReply(reply(R"({"statecode": 1, "data": {
        "ID": "5", "ClassStore": "1", "videourl": "", "PublishTime": 1716897600,
        "IMG": [{"url": "http://p/1.jpg", "width": 640, "ref": "<!--IMG#0-->"}]}, "related": []})"));
    const QByteArray stored = QJsonDocument(*online.data).toJson(QJsonDocument::Compact);
    const NewsContentReply copy = NewsContentReply::fromStoredCopy(QJsonDocument::fromJson(stored).object());
    EXPECT_EQ(copy.details, online.details);
    EXPECT_EQ(copy.details->PublishTime, QStringLiteral("1716897600"));
    EXPECT_EQ(copy.details->videourl, QString());
    EXPECT_FALSE(copy.related);
}
