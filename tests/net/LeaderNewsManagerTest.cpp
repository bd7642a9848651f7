/*
 * Checks how LeaderNewsManager reads the leaders' index and one leader's news list from replies
 * set on the test server, and which form fields it posts for each. answerRaw sets a fixed JSON
 * body for an action; the per-row loop relies on the latest setting being the one answered.
 * lastForm reads the form of the most recent request for that action.
 */
#include "net/LeaderNewsManager.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using Form = QMap<QString, QString>;

class LeaderNewsManagerTest : public ServerTest
{
protected:
    void answerRaw(const QString &action, const QByteArray &body)
    {
        server().onAction(action, [body](const RecordedRequest &) {
            return StandInReply::raw(body, "application/json; charset=utf-8");
        });
    }
    Form lastForm(const QString &action)
    {
        const auto requests = server().requestsFor(action);
        // Gives an empty form when nothing was sent, so the comparison fails plainly instead of
        // indexing an empty list.
        return requests.empty() ? Form() : requests.back().form;
    }
};

// How each reply of the leaders' index reads: a statecode of 1 (number or text) brings a list,
// possibly empty; anything else brings nothing.
TEST_F(LeaderNewsManagerTest, IndexReplies)
{
    const struct {
        const char *name;
        QByteArray body;
        bool accepted;
        QStringList names;       // KeyWords of the leaders
        QList<int> relatedSizes; // per leader
    } cases[] = {
        {"two leaders",
         R"({"statecode":1,"data":[{"ID":"801","KeyWords":"林望舒","related":[{"ID":"1","title":"一"},{"ID":"2","title":"二"}]},)"
         R"({"ID":"802","KeyWords":"陆听涛"}]})",
         true, {"林望舒", "陆听涛"}, {2, 0}},
        {"text statecode", R"({"statecode":"1","data":[{"ID":"801","KeyWords":"林望舒","related":[]}]})", true, {"林望舒"}, {0}},
        {"empty data text", R"({"statecode":1,"data":""})", true, {}, {}},
        {"empty list", R"({"statecode":1,"data":[]})", true, {}, {}},
        {"null data", R"({"statecode":1,"data":null})", true, {}, {}},
        {"refused", R"({"statecode":0,"message":"忙","data":[{"ID":"801"}]})", false, {}, {}},
        {"not json", "<html>busy</html>", false, {}, {}},
    };
    // Each row re-registers the body before loading. Rejected rows skip the content checks, and a
    // leader without "related" counts a size of 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answerRaw(QStringLiteral("get_leader_index"), c.body);
        const auto leaders = LeaderNewsManager::loadLeaderIndex();
        ASSERT_EQ(leaders.has_value(), c.accepted);
        if (!leaders)
            continue;
        QStringList names;
        QList<int> sizes;
        for (const LeaderModel &l : *leaders) {
            // value_or keeps a leader that lacks KeyWords in the list as an empty name, so names
            // and sizes stay aligned by position.
            names << l.KeyWords.value_or(QString());
            sizes << int(l.related.size());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(sizes, c.relatedSizes);
    }
    // Only the last request is checked; action and version "3.9" are sent with every index call.
    EXPECT_EQ(lastForm(QStringLiteral("get_leader_index")),
              (Form{{"action", "get_leader_index"}, {"version", "3.9"}}));
}

// Page, limit and the leader ID are posted as text fields beside action and version. Page 0 still
// sends a request, an empty value list is accepted as an empty list, and a non-JSON body gives
// nothing.
TEST_F(LeaderNewsManagerTest, ListAsksByLeaderAndPage)
{
    answerRaw(QStringLiteral("get_leader_list"),
              R"({"statecode":"1","data":{"value":[{"ID":"880101","title":"调研港区","IsAtlas":"0"}]}})");
    const auto items = LeaderNewsManager::loadLeaderNewsList(QStringLiteral("801"), 3, 10);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().title, QStringLiteral("调研港区"));
    EXPECT_EQ(lastForm(QStringLiteral("get_leader_list")),
              (Form{{"action", "get_leader_list"}, {"version", "3.9"}, {"page", "3"}, {"limit", "10"}, {"ID", "801"}}));

    answerRaw(QStringLiteral("get_leader_list"), R"({"statecode":1,"data":{"value":[]}})");
    const auto empty = LeaderNewsManager::loadLeaderNewsList(QStringLiteral("801"), 0, 10);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    answerRaw(QStringLiteral("get_leader_list"), "not json");
    EXPECT_FALSE(LeaderNewsManager::loadLeaderNewsList(QStringLiteral("801"), 1, 10));
}

// A leader without an id asks nothing.
TEST_F(LeaderNewsManagerTest, LeaderWithoutIdSendsNothing)
{
    answerRaw(QStringLiteral("get_leader_list"), R"({"statecode":1,"data":{"value":[]}})");
    // A null optional and an empty string are both turned away before any request, so the server's
    // log for get_leader_list stays empty.
    EXPECT_FALSE(LeaderNewsManager::loadLeaderNewsList(std::nullopt, 0, 10));
    EXPECT_FALSE(LeaderNewsManager::loadLeaderNewsList(QString(), 0, 10));
    EXPECT_TRUE(server().requestsFor(QStringLiteral("get_leader_list")).empty());
}

} // namespace
