// The live room's three requests against the stand-in server (what each form carries) and the
// mapping of their replies.
#include "net/NetRequestUtils.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/Preferences.h"
#include "server/DemoSwitches.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Text = PhotoLiveViewController::Text;

// A ServerTest whose helper returns the latest recorded request for an action.
class LiveRequestsTest : public ServerTest
{
protected:
    RecordedRequest lastFor(const QString &action)
    {
        // With no request recorded, the check fails without stopping the test and names the
        // action. An empty request is returned, so the caller's field checks fail instead of
        // reading past the end.
        const auto all = server().requestsFor(action);
        EXPECT_FALSE(all.empty()) << action.toStdString();
        return all.empty() ? RecordedRequest{} : all.back();
    }
};

// Parses the text and wraps its root object. Text that is not a JSON object still gives an empty
// object, so a test that means "no reply" must pass std::nullopt itself.
std::optional<QJsonValue> reply(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The arguments are room id, column, page, size, a fifth value, lastid and token. Each read
// carries a version of its own: "3.01" for the room and "3.9" for the chat.
TEST_F(LiveRequestsTest, EachFormCarriesItsVersionAndOnlyTheGivenFields)
{
    // Without a stored token the room request still says oauth_token (the callers pass "").
    PhotoLiveViewController::request_LiveData(QStringLiteral("2361010"), QStringLiteral("2361"), QStringLiteral("0"),
                                              QStringLiteral("50"), QStringLiteral("ignored"), QStringLiteral("0"), QString());
    RecordedRequest room = lastFor(QStringLiteral("get_direct_content"));
    EXPECT_EQ(room.form.value("version"), "3.01");
    EXPECT_EQ(room.form.value("id"), "2361010");
    EXPECT_EQ(room.form.value("classid"), "2361");
    EXPECT_EQ(room.form.value("page"), "0");
    EXPECT_EQ(room.form.value("size"), "50");
    EXPECT_EQ(room.form.value("lastid"), "0");
    EXPECT_TRUE(room.form.contains("oauth_token"));
    EXPECT_EQ(room.form.value("oauth_token"), "");
    // The fifth argument, given as "ignored", shows up under no `type` field.
    EXPECT_FALSE(room.form.contains("type"));
    const qint64 rtime = room.form.value("rtime").toLongLong();
    // rtime is compared with the wall clock, and the five-second margin covers a slow run.
    EXPECT_LE(qAbs(rtime - QDateTime::currentSecsSinceEpoch()), 5) << "whole seconds of now";

    // A field given as nothing is left out: a room without posts polls without `lastid`.
    PhotoLiveViewController::request_LiveData(QStringLiteral("2361010"), std::nullopt, QStringLiteral("0"),
                                              QStringLiteral("50"), std::nullopt, std::nullopt, QString());
    room = lastFor(QStringLiteral("get_direct_content"));
    EXPECT_FALSE(room.form.contains("lastid"));
    EXPECT_FALSE(room.form.contains("classid"));

    // This is a chat read of the same room, asking for lines since "903".
    PhotoLiveViewController::request_LiveTalkData(QStringLiteral("2361010"), QStringLiteral("2361"), QStringLiteral("0"),
                                                  QStringLiteral("50"), QString(), QStringLiteral("903"));
    const RecordedRequest chat = lastFor(QStringLiteral("get_direct_talk"));
    EXPECT_EQ(chat.form.value("version"), "3.9");
    EXPECT_EQ(chat.form.value("lastid"), "903");
    // Unlike the room read, the chat read sends a device id and a cityname key even when the city
    // is empty.
    EXPECT_FALSE(chat.form.contains("oauth_token")) << "the chat read carries no token";
    EXPECT_FALSE(chat.form.value("deviceid").isEmpty());
    EXPECT_TRUE(chat.form.contains("cityname"));
}

TEST_F(LiveRequestsTest, TheCityIsEmptyForTheChatReadButTheHomeCityForAPost)
{
    struct Case {
        const char *name;
        std::optional<QString> locality;
        QString chatCity, postCity;
    };
    // The chat read sends the stored locality or nothing. A post falls back to "栖屿" both when the
    // key is missing and when it holds an empty string.
    const std::vector<Case> table{
        {"no locality", std::nullopt, "", "栖屿"},
        {"empty locality", QString(), "", "栖屿"},
        {"a locality", QStringLiteral("汐城"), "汐城", "汐城"},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        // Removing the key and storing an empty string are separate cases, because the two can be
        // read differently.
        if (c.locality)
            Preferences::instance().setString(QStringLiteral("locality"), *c.locality);
        else
            Preferences::instance().remove(QStringLiteral("locality"));
        PhotoLiveViewController::request_LiveTalkData(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"),
                                                      QStringLiteral("50"), QString(), QStringLiteral("0"));
        PhotoLiveViewController::request_AddLiveComment(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("加油加油"),
                                                        QString());
        EXPECT_EQ(lastFor(QStringLiteral("get_direct_talk")).form.value("cityname"), c.chatCity);
        const RecordedRequest post = lastFor(QStringLiteral("set_direct_talk"));
        EXPECT_EQ(post.form.value("cityname"), c.postCity);
        EXPECT_EQ(post.form.value("version"), "3.01");
        EXPECT_EQ(post.form.value("content"), "加油加油");
        EXPECT_TRUE(post.form.contains("oauth_token"));
        // The post and the chat read are checked to carry the same deviceid.
        EXPECT_EQ(post.form.value("deviceid"), lastFor(QStringLiteral("get_direct_talk")).form.value("deviceid"));
    }
}

TEST_F(LiveRequestsTest, APostAnswersEvenWithoutAReply)
{
    // The behaviour stays on the content script for the rest of the test, so all three calls below
    // get a reply that is not JSON.
    server().setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::notJson());
    const CommenReturnData failed =
        PhotoLiveViewController::request_AddLiveComment(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("你好"), QString());
    // A failed post still yields a result: not succeeded, with an empty message to show.
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.message, "");
    // The room read gives no model and the chat read gives an empty list, so callers always get a
    // value to test.
    EXPECT_FALSE(PhotoLiveViewController::request_LiveData(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"),
                                                           QStringLiteral("50"), QString(), QStringLiteral("0"), QString()));
    EXPECT_TRUE(PhotoLiveViewController::request_LiveTalkData(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"),
                                                              QStringLiteral("50"), QString(), QStringLiteral("0"))
                    .isEmpty());
}

TEST_F(LiveRequestsTest, ASignedInReadersLineCarriesTheirNicknameNotTheirNumber)
{
    // Signs in straight through the board's login script to get a real token, read from the
    // reply's "auth" field.
    const std::optional<QJsonValue> signedIn = NetRequestUtils::requestServerByPost(
        server().baseUrl() + QStringLiteral("/app/mobile/bbsapi/zorv_login.php"),
        {{QStringLiteral("username"), QStringLiteral("13812345678")}, {QStringLiteral("password"), QStringLiteral("qiyu1234")}});
    ASSERT_TRUE(signedIn);
    const QString token = signedIn->toObject().value(QStringLiteral("auth")).toString();
    ASSERT_FALSE(token.isEmpty());

    EXPECT_TRUE(PhotoLiveViewController::request_AddLiveComment(QStringLiteral("7"), QStringLiteral("1"),
                                                                QStringLiteral("加油加油"), token)
                    .succeeded());
    // The newest line comes first, so the line just posted leads the list. It carries the
    // account's nickname, not the phone number used to sign in.
    const auto lines = PhotoLiveViewController::request_LiveTalkData(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"),
                                                                     QStringLiteral("50"), QString(), QStringLiteral("0"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().content, "加油加油");
    EXPECT_EQ(lines.first().username, "海风读报人");
}

TEST(LiveReplyMapping, RoomReplies)
{
    struct Case {
        const char *name;
        const char *json;
        bool room;
        std::optional<int> posts; // nothing: no post list at all
        Text title, status;
    };
    // A statecode of 0 gives no room. A textual "1" counts as accepted. An empty or missing posts
    // list gives no list, not an empty one. Title and status at the root win over those inside
    // data. A null Title reads as absent.
    const std::vector<Case> table{
        {"refused", R"({"statecode":0,"message":"no","data":{"posts":[{"ID":1}]}})", false, std::nullopt, {}, {}},
        {"text statecode", R"({"statecode":"1","Title":"T","status":1,"data":{"posts":[{"ID":1}]}})", true, 1, "T", "1"},
        {"empty posts", R"({"statecode":1,"Title":"T","data":{"posts":[]}})", true, std::nullopt, "T", {}},
        {"missing posts", R"({"statecode":1,"Title":"T","data":{}})", true, std::nullopt, "T", {}},
        {"root wins over data", R"({"statecode":1,"Title":"root","status":2,"data":{"Title":"inner","status":1,"posts":[{"ID":1},{"ID":2}]}})",
         true, 2, "root", "2"},
        {"null title", R"({"statecode":1,"Title":null,"data":{"posts":[{"ID":1}]}})", true, 1, std::nullopt, {}},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const std::optional<LiveModel> room = PhotoLiveViewController::dictToModel_LiveData(reply(c.json));
        ASSERT_EQ(room.has_value(), c.room);
        if (!room)
            continue;
        // Because an empty array maps to no list, callers test has_value rather than emptiness.
        EXPECT_EQ(room->dataList.has_value(), c.posts.has_value());
        if (c.posts)
            EXPECT_EQ(room->dataList->size(), *c.posts);
        EXPECT_EQ(room->title, c.title);
        // A missing status maps to an empty Text, as in the "empty posts" case.
        EXPECT_EQ(room->status, c.status);
    }
    // No reply at all maps to no room.
    EXPECT_FALSE(PhotoLiveViewController::dictToModel_LiveData(std::nullopt));
}

TEST(LiveReplyMapping, RoomFieldsAndPostsAsText)
{
    // Numbers come back as text, for example ptime 1796716800 as "1796716800" and ID 5003 as
    // "5003", while "5002" sent as a string is kept as it is. The reply's url is mapped to
    // shareurl.
    const auto room = PhotoLiveViewController::dictToModel_LiveData(reply(R"({
        "statecode":1,"message":"ok","isStore":0,"ptime":1796716800,"Author":"晨报","absContent":"简介",
        "avatar":"a.png","videourl":"","url":"https://m.example/live",
        "data":{"posts":[{"ID":5003,"Author":"记者","pubtime":1796720400,"Title":"t","Content":"正文",
                          "Source":null,"picurl":"","face":"f.png"},{"ID":"5002"}]}})"));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->message, "ok");
    EXPECT_EQ(room->isStore, "0");
    EXPECT_EQ(room->ptime, "1796716800");
    EXPECT_EQ(room->author, "晨报");
    EXPECT_EQ(room->absContent, "简介");
    EXPECT_EQ(room->avatar, "a.png");
    EXPECT_EQ(room->videourl, "");
    EXPECT_EQ(room->shareurl, "https://m.example/live");
    ASSERT_TRUE(room->dataList);
    const LiveDataItem &first = room->dataList->first();
    EXPECT_EQ(first.dataId, "5003");
    EXPECT_EQ(first.author, "记者");
    EXPECT_EQ(first.pubtime, "1796720400");
    EXPECT_EQ(first.title, "t");
    EXPECT_EQ(first.content, "正文");
    EXPECT_EQ(first.Source, std::nullopt) << "null reads as absent";
    EXPECT_EQ(first.picurl, "") << "empty stays apart from absent";
    EXPECT_EQ(first.face, "f.png");
    // The second post carries only an ID, so every other field of it stays absent.
    EXPECT_EQ(room->dataList->at(1).dataId, "5002");
    EXPECT_EQ(room->dataList->at(1).content, std::nullopt);
}

TEST(LiveReplyMapping, ChatReplies)
{
    struct Case {
        const char *name;
        std::optional<QJsonValue> json;
        QStringList tids;
    };
    // A refusal, an empty array and a data object that is not an array all give no lines. Accepted
    // lines keep the server's order, whether their ids come as numbers or as text.
    const std::vector<Case> table{
        {"no reply", std::nullopt, {}},
        {"refused", reply(R"({"statecode":0,"data":[{"id":1}]})"), {}},
        {"empty list", reply(R"({"statecode":1,"data":[]})"), {}},
        {"not a list", reply(R"({"statecode":1,"data":{"id":1}})"), {}},
        {"lines in order", reply(R"({"statecode":"1","data":[{"id":905},{"id":"904"}]})"), {"905", "904"}},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        QStringList tids;
        for (const LiveTalkItem &l : PhotoLiveViewController::dictToModel_LiveTalkData(c.json))
            tids << l.tid.value_or(QStringLiteral("?"));
        EXPECT_EQ(tids, c.tids);
    }
    // Every field maps to text: the numeric uid becomes "20001", a null avatar reads as absent,
    // and markup in content is kept as sent.
    const auto lines = PhotoLiveViewController::dictToModel_LiveTalkData(reply(
        R"({"statecode":1,"data":[{"id":1,"uid":20001,"username":"阿梅","avatar":null,"ip":"10.0.0.2","content":"<b>x</b>","pubtime":1796719500}]})"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].uid, "20001");
    EXPECT_EQ(lines[0].username, "阿梅");
    EXPECT_EQ(lines[0].avatar, std::nullopt);
    EXPECT_EQ(lines[0].ip, "10.0.0.2");
    EXPECT_EQ(lines[0].content, "<b>x</b>");
    EXPECT_EQ(lines[0].pubtime, "1796719500");
}

TEST(LiveReplyMapping, WriteReplies)
{
    struct Case {
        const char *name;
        std::optional<QJsonValue> json;
        QString statecode, message;
        bool ok;
    };
    // No reply gives an empty statecode and message and counts as failed. A refusal keeps the
    // server's message, for the caller to show.
    const std::vector<Case> table{
        {"no reply", std::nullopt, "", "", false},
        {"accepted", reply(R"({"statecode":1,"message":"发送成功"})"), "1", "发送成功", true},
        {"refused", reply(R"({"statecode":0,"message":"发言过于频繁"})"), "0", "发言过于频繁", false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        const CommenReturnData r = PhotoLiveViewController::dictToModel_CommenReturnData(c.json);
        EXPECT_EQ(r.statecode, c.statecode);
        EXPECT_EQ(r.message, c.message);
        // Success follows the statecode alone: "1" succeeds and "0" fails, whatever the message
        // says.
        EXPECT_EQ(r.succeeded(), c.ok);
    }
}

}
