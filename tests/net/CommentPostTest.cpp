#include "net/CommentPost.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"
#include "server/DemoContent.h"
#include "support/TestSupport.h"

namespace {

// Every caller's form, signed in and out, with and without ids: which fields go, spelled how.
TEST(CommentPostForm, EachCallerSendsItsOwnForm)
{
    FreshDataFolder data;
    // Every expected form carries this id, so it must be non-empty for the cases to mean anything.
    const QString device = RequestFields::deviceId();
    ASSERT_FALSE(device.isEmpty());
    using M = QVariantMap;
    // The draft fields are tid, classid, content and the topic flag; the flag alone turns type
    // from "0" to "1".
    const CommentDraft full{QStringLiteral("5001"), QStringLiteral("12"), QStringLiteral("好文"), false};
    const CommentDraft topic{QStringLiteral("5001"), QStringLiteral("12"), QStringLiteral("好文"), true};
    const CommentDraft noIds{std::nullopt, std::nullopt, QStringLiteral("好文"), false};
    struct Case {
        const char *name;
        CommentPoster poster;
        bool signedIn;
        CommentDraft draft;
        M expected;
    };
    // A signed-in reader sends oauth_token "tok" and cityname "汐城"; a signed-out one gets cityname
    // "栖屿". Most posters send deviceid, but CommentList sends device_id and empty tid and classid.
    // ColumnNewsDetail sends an empty token, and PhotoSetViewer sends no token. ColumnNewsDetail,
    // PhotoSetViewer and VotePage all leave out mt.
    const Case cases[] = {
        {"article, topic, signed in", CommentPoster::NewsDetail, true, topic,
         M{{"tid", "5001"}, {"classid", "12"}, {"content", "好文"}, {"oauth_token", "tok"}, {"type", "1"},
           {"deviceid", device}, {"cityname", "汐城"}, {"mt", "1"}, {"version", "3.9"}}},
        {"article, signed out, no ids", CommentPoster::NewsDetail, false, noIds,
         M{{"content", "好文"}, {"type", "0"}, {"deviceid", device}, {"cityname", "栖屿"}, {"mt", "1"},
           {"version", "3.9"}}},
        {"column article sends an empty token and no mt", CommentPoster::ColumnNewsDetail, false, full,
         M{{"tid", "5001"}, {"classid", "12"}, {"content", "好文"}, {"oauth_token", ""}, {"type", "0"},
           {"deviceid", device}, {"cityname", "栖屿"}, {"version", "3.9"}}},
        {"photo post", CommentPoster::PhotographDetail, true, full,
         M{{"tid", "5001"}, {"classid", "12"}, {"content", "好文"}, {"oauth_token", "tok"}, {"type", "0"},
           {"deviceid", device}, {"cityname", "汐城"}, {"mt", "1"}, {"version", "3.9"}}},
        {"comment list sends every field, missing ones empty", CommentPoster::CommentList, false, noIds,
         M{{"tid", ""}, {"classid", ""}, {"content", "好文"}, {"oauth_token", ""}, {"type", "0"},
           {"device_id", device}, {"cityname", "栖屿"}, {"mt", "1"}, {"version", "3.9"}}},
        {"comment list, topic", CommentPoster::CommentList, true, topic,
         M{{"tid", "5001"}, {"classid", "12"}, {"content", "好文"}, {"oauth_token", "tok"}, {"type", "1"},
           {"device_id", device}, {"cityname", "汐城"}, {"mt", "1"}, {"version", "3.9"}}},
        {"photo set", CommentPoster::PhotoSetViewer, false, full,
         M{{"tid", "5001"}, {"classid", "12"}, {"content", "好文"}, {"type", "0"}, {"deviceid", device},
           {"cityname", "栖屿"}, {"version", "3.9"}}},
        {"vote page", CommentPoster::VotePage, true, noIds,
         M{{"content", "好文"}, {"oauth_token", "tok"}, {"type", "0"}, {"deviceid", device}, {"cityname", "汐城"},
           {"version", "3.9"}}},
    };
    Preferences &prefs = Preferences::instance();
    for (const Case &c : cases) {
        // Preferences are set before each case because form reads them at call time.
        if (c.signedIn) {
            prefs.setString(QStringLiteral("token"), QStringLiteral("tok"));
            prefs.setString(QStringLiteral("locality"), QStringLiteral("汐城"));
        } else {
            prefs.remove(QStringLiteral("token"));
            prefs.setString(QStringLiteral("locality"), QString()); // an empty city counts as none
        }
        EXPECT_EQ(CommentPost::form(c.poster, c.draft), c.expected) << c.name;
    }
}

class CommentPostServed : public ServerTest
{
};

TEST_F(CommentPostServed, APostedCommentLeadsTheItemsCommentsAndARefusalCarriesItsMessage)
{
    // The comment must reach zorv_commit.php exactly once and be accepted.
    const auto accepted = CommentPost::send(
        CommentPost::form(CommentPoster::NewsDetail, {QStringLiteral("5001"), QStringLiteral("12"), QStringLiteral("刚刚读到"), false}));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->succeeded());
    ASSERT_EQ(server().requestsTo(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php")).size(), 1u);

    // Reading the item's first comment page straight from the content script shows the new comment
    // at its head.
    const auto page = DictionaryToModelParse::DictToModel_CommentListData(NetRequestUtils::requestServerByPost(
        contentScriptUrl(), {{"action", "get_news_reply"}, {"aid", "5001"}, {"page", "0"}, {"limit", "10"}}));
    ASSERT_TRUE(page && !page->isEmpty());
    EXPECT_EQ(page->first().content, QStringLiteral("刚刚读到"));

    // Without ids, the server still replies, with a refusal whose message is kept.
    const auto refused = CommentPost::send(CommentPost::form(CommentPoster::NewsDetail, {std::nullopt, std::nullopt, QStringLiteral("无处可评"), false}));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded());
    EXPECT_EQ(refused->message, QStringLiteral("参数错误"));

    server().stop();
    // With no server, send returns nothing rather than a refused reply.
    EXPECT_FALSE(CommentPost::send(CommentPost::form(CommentPoster::VotePage, {QStringLiteral("1"), {}, QStringLiteral("ab"), false})));
}

// The sample comments of an item were written before the server started: a reader's comment
// stays the newest of the list however long ago it was posted, and every time down the list is
// older than the one above it.
TEST_F(CommentPostServed, SampleCommentsStayOlderThanTheReadersComment)
{
    ASSERT_TRUE(CommentPost::send(
        CommentPost::form(CommentPoster::NewsDetail, {QStringLiteral("5001"), QStringLiteral("12"), QStringLiteral("先说两句"), false})));
    // waited holds the total time already advanced, so each step advances by the difference: 0,
    // 45, 255, 6900, then 252000 seconds.
    qint64 waited = 0;
    for (const qint64 later : {qint64(0), qint64(45), qint64(5 * 60), qint64(2 * 3600), qint64(3 * 86400)}) {
        server().content().advanceClock(later - waited);
        waited = later;
        const auto page = DictionaryToModelParse::DictToModel_CommentListData(NetRequestUtils::requestServerByPost(
            contentScriptUrl(), {{"action", "get_news_reply"}, {"aid", "5001"}, {"page", "0"}, {"limit", "10"}}));
        ASSERT_TRUE(page && page->size() > 1) << later;
        ASSERT_EQ(page->first().content, QStringLiteral("先说两句"));
        // Each dateline is read as an integer, with a missing one counting 0, and must be strictly
        // older than the comment above it.
        for (qsizetype i = 1; i < page->size(); ++i)
            EXPECT_LT(page->at(i).dateline.value_or(QString()).toLongLong(),
                      page->at(i - 1).dateline.value_or(QString()).toLongLong())
                << "comment " << i << " \"" << page->at(i).content.value_or(QString()).toStdString() << "\", "
                << later << " s after the reader's";
    }
}

}
