/*
 * Tests TopicManager's two loads against the local test server. loadTopicIndex posts get_zhtindex
 * and maps the reply into a TopicDataModel of tags, sections and their first items. loadTopicList
 * posts get_zhtnews for one page of a section. Both accept a reply only when statecode reads 1,
 * and both return nothing for failed or non-JSON replies. The fixture lets each test script a
 * reply per action and read back the last form sent.
 */
#include "net/TopicManager.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Form = QMap<QString, QString>;

// Builds one list item in the shape the topic reply uses, with every field as a string.
QJsonObject item(const QString &id, const QString &title)
{
    return QJsonObject{{"ID", id}, {"title", title}, {"IsAtlas", "0"}, {"ClassID", "2361"}};
}

class TopicManagerTest : public ServerTest
{
protected:
    void answer(const QString &action, const QJsonValue &reply)
    {
        // Replaces the server's answer for action with a fixed JSON reply. The reply is captured
        // by value, so it outlives this call.
        server().onAction(action, [reply](const RecordedRequest &) { return StandInReply::json(reply); });
    }
    void answerRaw(const QString &action, const QByteArray &body)
    {
        // Sends the body unchanged with a JSON content type, so the test controls the exact text,
        // including where statecode sits.
        server().onAction(action, [body](const RecordedRequest &) {
            return StandInReply::raw(body, "application/json; charset=utf-8");
        });
    }
    Form lastForm(const QString &action)
    {
        const auto requests = server().requestsFor(action);
        // An action never requested yields an empty form, so a comparison fails rather than
        // reading from an empty list.
        return requests.empty() ? Form() : requests.back().form;
    }
};

// Only a statecode that reads 1 brings a result, from either request.
TEST_F(TopicManagerTest, StatecodeDecidesForBothRequests)
{
    const struct {
        const char *name;
        const char *statecode; // JSON text; nullptr: no statecode at all
        bool accepted;
    } cases[] = {
        {"number 1", "1", true}, {"text 1", "\"1\"", true},  {"text 0", "\"0\"", false},
        {"number 2", "2", false}, {"missing", nullptr, false}, {"null", "null", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The statecode pair is pasted in front of the other keys, or left out entirely for the
        // missing case.
        const QByteArray state = c.statecode ? QByteArray("\"statecode\":") + c.statecode + "," : QByteArray();
        answerRaw(QStringLiteral("get_zhtindex"),
                  "{" + state + R"("title":"海岛专题","tag":[{"TagID":"71","TagName":"要闻"}],)"
                                R"("data":[{"ID":"1","Tag":"要闻","Cnt":"6","data":[{"ID":"501","title":"一"}]}]})");
        answerRaw(QStringLiteral("get_zhtnews"), "{" + state + R"("data":{"value":[{"ID":"501","title":"一"}]}})");

        // Both loads see the same statecode, so each case checks them together.
        const std::optional<TopicDataModel> topic = TopicManager::loadTopicIndex(QStringLiteral("88"));
        const auto list = TopicManager::loadTopicList(QStringLiteral("71"), 0, 10);
        EXPECT_EQ(topic.has_value(), c.accepted);
        EXPECT_EQ(list.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(topic->title, QStringLiteral("海岛专题"));
            EXPECT_EQ(topic->tagAt(0)->TagName, QStringLiteral("要闻"));
            EXPECT_EQ(topic->sectionAt(0)->Cnt, QStringLiteral("6"));
            ASSERT_EQ(topic->itemsAt(0).size(), 1);
            EXPECT_EQ(topic->itemsAt(0).first().ID, QStringLiteral("501"));
            ASSERT_EQ(list->size(), 1);
            EXPECT_EQ(list->first().title, QStringLiteral("一"));
        }
    }
}

TEST_F(TopicManagerTest, NoReplyOrNoJsonBringsNothing)
{
    // Either scripted behaviour on the content script path makes each load return nothing.
    for (const Behaviour &b : {Behaviour::notJson(), Behaviour::status500()}) {
        server().setBehaviour(QString::fromLatin1(StandInServer::kContentScript), b);
        EXPECT_FALSE(TopicManager::loadTopicIndex(QStringLiteral("88")));
        EXPECT_FALSE(TopicManager::loadTopicList(QStringLiteral("71"), 1, 10));
    }
}

// The topic's keys stand beside statecode; a topic without sections has none, and the two
// lists keep their places even when the server sends them of different lengths or with nulls.
TEST_F(TopicManagerTest, TopicMapsFromTheTopLevelAndKeepsSectionsInPlace)
{
    answer(QStringLiteral("get_zhtindex"), QJsonObject{{"statecode", 1}, {"title", "无栏目专题"}, {"url", "http://a.example/t"}});
    const auto bare = TopicManager::loadTopicIndex(QStringLiteral("5"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->url, QStringLiteral("http://a.example/t"));
    // A reply with only top-level keys still maps: url is read beside statecode, and there are no
    // sections.
    EXPECT_EQ(bare->sectionCount(), 0);
    EXPECT_FALSE(bare->tagAt(0));
    EXPECT_TRUE(bare->itemsAt(0).isEmpty());

    const QJsonArray tags{QJsonObject{{"TagID", "71"}, {"TagName", "甲"}}, QJsonValue(),
                          QJsonObject{{"TagID", "73"}, {"TagName", "丙"}}};
    const QJsonArray data{QJsonValue(), QJsonObject{{"Cnt", "9"}, {"data", QJsonArray{item("2", "二")}}}};
    answer(QStringLiteral("get_zhtindex"),
           QJsonObject{{"statecode", "1"}, {"data", data}, {"tag", tags}, {"descriptions", "概要"}});
    const auto topic = TopicManager::loadTopicIndex(QStringLiteral("5"));
    ASSERT_TRUE(topic);
    // Here the three tags outnumber the two data entries, and the count is 3.
    EXPECT_EQ(topic->sectionCount(), 3);
    EXPECT_EQ(topic->tagAt(2)->TagID, QStringLiteral("73"));
    // Null entries keep their index. The null tag at 1 and the null section at 0 read as absent
    // without shifting the entries after them.
    EXPECT_FALSE(topic->tagAt(1));
    EXPECT_FALSE(topic->sectionAt(0));
    EXPECT_TRUE(topic->itemsAt(0).isEmpty());
    ASSERT_EQ(topic->itemsAt(1).size(), 1);
    EXPECT_EQ(topic->itemsAt(1).first().title, QStringLiteral("二"));
    EXPECT_TRUE(topic->itemsAt(2).isEmpty()); // data runs short
    EXPECT_TRUE(topic->itemsAt(-1).isEmpty());
}

TEST_F(TopicManagerTest, SectionPageListsValueAndTellsAMissingListFromAnEmptyOne)
{
    // An empty value array counts as a page that is present but empty.
    answer(QStringLiteral("get_zhtnews"), QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", QJsonArray()}}}});
    const auto empty = TopicManager::loadTopicList(QStringLiteral("71"), 2, 10);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // A missing data, data without value, or a null value each give no page at all, unlike the
    // empty array above.
    for (const QJsonObject &reply : {QJsonObject{{"statecode", 1}}, QJsonObject{{"statecode", 1}, {"data", QJsonObject()}},
                                     QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", QJsonValue()}}}}}) {
        answer(QStringLiteral("get_zhtnews"), reply);
        EXPECT_FALSE(TopicManager::loadTopicList(QStringLiteral("71"), 2, 10)) << QJsonDocument(reply).toJson().constData();
    }
}

TEST_F(TopicManagerTest, FormsHoldExactlyTheirFields)
{
    answer(QStringLiteral("get_zhtindex"), QJsonObject{{"statecode", 1}});
    TopicManager::loadTopicIndex(QStringLiteral("2361005"));
    EXPECT_EQ(lastForm(QStringLiteral("get_zhtindex")),
              (Form{{"action", "get_zhtindex"}, {"classid", "2361005"}, {"mt", "1"}, {"version", "3.9"}}));

    answer(QStringLiteral("get_zhtnews"), QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", QJsonArray()}}}});
    const struct {
        qint64 page;
        qint64 limit;
        const char *sent;
    } cases[] = {{0, 10, "0"}, {1, 10, "1"}, {12, 0, "12"}, {3, 500, "3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        TopicManager::loadTopicList(QStringLiteral("9101"), c.page, c.limit);
        EXPECT_EQ(lastForm(QStringLiteral("get_zhtnews")),
                  (Form{{"action", "get_zhtnews"}, {"classid", "9101"}, {"mt", "1"}, {"page", c.sent}, {"version", "3.9"}}));
    }
}

// The stand-in's sample topic: sections with their first items and totals, and section pages.
TEST_F(TopicManagerTest, SampleTopicAndSectionPages)
{
    // Uses the server's built-in sample reply, since this test scripts no answer.
    const auto topic = TopicManager::loadTopicIndex(QStringLiteral("2361005"));
    ASSERT_TRUE(topic);
    ASSERT_GE(topic->sectionCount(), 5);
    EXPECT_FALSE(topic->title.value_or(QString()).isEmpty());
    EXPECT_TRUE(topic->picurl.value_or(QString()).startsWith(server().baseUrl()));
    const auto first = topic->sectionAt(0);
    ASSERT_TRUE(first);
    EXPECT_GT(first->Cnt.value_or(QString()).toInt(), 20);
    EXPECT_EQ(topic->itemsAt(0).size(), 5);

    const QString tag = topic->tagAt(0)->TagID.value();
    // Section pages start at 0. Page 0 opens with the section's first listed item, page 2 still
    // has items, and page 3 is empty.
    const auto page0 = TopicManager::loadTopicList(tag, 0, 10);
    const auto page2 = TopicManager::loadTopicList(tag, 2, 10);
    const auto page3 = TopicManager::loadTopicList(tag, 3, 10);
    ASSERT_TRUE(page0 && page2 && page3);
    EXPECT_EQ(page0->first().ID, topic->itemsAt(0).first().ID);
    EXPECT_FALSE(page2->isEmpty());
    EXPECT_TRUE(page3->isEmpty());
}

}
