// The vote page's readings of its two replies and the results drawn from them, without a screen.
#include "support/QtPrinters.h"
#include "viewers/VoteReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A parse error records a failure naming the text. An object or array comes back as a QJsonValue,
// so readers see both shapes. Unparsable text yields an empty array, since QJsonDocument::array()
// is empty for a document that holds no array.
std::optional<QJsonValue> voteJson(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// Titles in list order. For replies the title holds the reply's content, so "好" below is a reply's
// text.
QStringList voteTitles(const QList<VoteNewsItem> &items)
{
    QStringList out;
    for (const VoteNewsItem &i : items)
        out << i.title;
    return out;
}

// "6Ieq6K+E" is the Base64 of "自评".
TEST(VoteReading, LoadReplies)
{
    // The rules these cases pin down: a reply is loaded only for a JSON object whose statecode
    // reads as 1, given as number or text. yitou 1 means voted, and the options then become
    // actionArray. A missing type reads as multiple choice, any other value than 0 as a debate.
    // Reply and related lists that are null or no lists read as empty, and entries that are no
    // objects are skipped.
    const struct {
        const char *name;
        const char *reply;
        bool loaded;
        bool isAction;
        bool debate;
        QStringList replies;
        QStringList related;
        qsizetype results; // options with counts shown
    } cases[] = {
        {"not voted, multiple choice",
         R"({"statecode":1,"Content":"6Ieq6K+E","title":"T","type":0,
             "option":{"yitou":0,"ID":"9","title":"Q","value":[{"ID":"1","title":"甲","voteNum":"3"}]},
             "reply":[{"pid":"1","content":"好","author":"A","dateline":"100"}],
             "related":[{"ID":"5","title":"相关","IsAtlas":"0"}]})",
         true, false, false, {"好"}, {"相关"}, 0},
        {"voted already: the options are the results",
         R"({"statecode":"1","type":"1","option":{"yitou":"1","value":[{"ID":"1","voteNum":"3"},{"ID":"2","voteNum":"4"}]}})",
         true, true, true, {}, {}, 2},
        {"type missing reads as multiple choice",
         R"({"statecode":1,"option":{"yitou":0,"value":[]}})", true, false, false, {}, {}, 0},
        {"type as text other than 0 is a debate", R"({"statecode":1,"type":"2"})", true, false, true, {}, {}, 0},
        {"reply and related null", R"({"statecode":1,"reply":null,"related":null})", true, false, false, {}, {}, 0},
        {"reply and related empty", R"({"statecode":1,"reply":[],"related":[]})", true, false, false, {}, {}, 0},
        {"reply and related not lists", R"({"statecode":1,"reply":"x","related":{"a":1}})", true, false, false, {}, {},
         0},
        {"entries that are no objects are skipped",
         R"({"statecode":1,"reply":[null,3,{"content":"留"}],"related":["x",{"title":"R"}]})", true, false, false,
         {"留"}, {"R"}, 0},
        {"option null", R"({"statecode":1,"option":null})", true, false, false, {}, {}, 0},
        {"refused", R"({"statecode":0,"title":"T","option":{"yitou":1}})", false, false, false, {}, {}, 0},
        {"statecode missing", R"({"title":"T"})", false, false, false, {}, {}, 0},
        {"statecode garbage", R"({"statecode":"ok"})", false, false, false, {}, {}, 0},
        {"a list instead of an object", R"([{"statecode":1}])", false, false, false, {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VoteArticle> a = VoteReading::article(voteJson(c.reply));
        ASSERT_EQ(a.has_value(), c.loaded);
        // An article that did not load has no fields to check.
        if (!a)
            continue;
        EXPECT_EQ(a->option.isAction, c.isAction);
        EXPECT_EQ(VoteReading::isDebate(a->type), c.debate);
        EXPECT_EQ(voteTitles(a->replies), c.replies);
        EXPECT_EQ(voteTitles(a->related), c.related);
        EXPECT_EQ(a->actionArray.size(), c.results);
    }
    EXPECT_FALSE(VoteReading::article(std::nullopt)); // no reply at all
}

TEST(VoteReading, LoadFieldsLandWhereThePageReadsThem)
{
    const auto a = VoteReading::article(voteJson(
        R"({"statecode":1,"Content":"6Ieq6K+E","title":"标题","pic":"http://p/x.jpg","type":"1",
            "option":{"yitou":0,"ID":"77","title":"问","value":[{"ID":"1","title":"甲","voteNum":"3"}]},
            "reply":[{"pid":"8","avatar":"http://p/a.jpg","content":"说","author":"张","dateline":"1700000000"}],
            "related":[{"ID":"5","title":"相关","IsAtlas":"9"}]})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->content, "自评");
    EXPECT_EQ(a->title, "标题");
    EXPECT_EQ(a->pic, "http://p/x.jpg");
    EXPECT_EQ(a->option.ID, "77");
    EXPECT_EQ(a->option.title, "问");
    EXPECT_EQ(VoteReading::optionText(a->option.valueList, 0, "title"), "甲");
    // value(0) gives a default item when the list is empty, so a missing reply fails the field
    // checks instead of crashing.
    const VoteNewsItem reply = a->replies.value(0);
    EXPECT_EQ(reply.ID, "8");
    EXPECT_EQ(reply.pic, "http://p/a.jpg");
    EXPECT_EQ(reply.author, "张");
    // The dateline stays as the text it came in.
    EXPECT_EQ(reply.publishtime, "1700000000");
    EXPECT_EQ(a->related.value(0).ID, "5");
    EXPECT_EQ(a->related.value(0).IsAtlas, "9");
}

TEST(VoteReading, VoteReplies)
{
    // A vote is accepted only when statecode reads as 1, as number or text. The message is kept,
    // and data.value gives the new counts; null data gives none. A refusal or no reply at all
    // gives nullopt.
    const struct {
        const char *name;
        std::optional<QJsonValue> reply;
        bool accepted;
        QString message;
        qsizetype options;
    } cases[] = {
        {"accepted", voteJson(R"({"statecode":1,"message":"投票成功","data":{"value":[{"ID":"1","voteNum":"5"}]}})"),
         true, "投票成功", 1},
        {"accepted without data", voteJson(R"({"statecode":"1","message":"好","data":null})"), true, "好", 0},
        {"refused", voteJson(R"({"statecode":0,"message":"您已经投过票了"})"), false, {}, 0},
        {"no reply", std::nullopt, false, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VoteAccepted> v = VoteReading::vote(c.reply);
        ASSERT_EQ(v.has_value(), c.accepted);
        if (v) {
            EXPECT_EQ(v->message, c.message);
            EXPECT_EQ(v->value.size(), c.options);
        }
    }
}

TEST(VoteReading, CountsAreReadWithinTheList)
{
    // Counts given as text or number are read. Null, missing, non-object entries and the negative
    // "-4" read as 0.
    const QJsonArray options = voteJson(R"([{"voteNum":"12"},{"voteNum":3},{"voteNum":null},{},"x",{"voteNum":"-4"}])")
                                   ->toArray();
    const struct {
        qsizetype index;
        qint64 count;
    } cases[] = {{0, 12}, {1, 3}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {-1, 0}, {1000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(VoteReading::countAt(options, c.index), c.count) << c.index;
    // An index past the end gives an empty text.
    EXPECT_EQ(VoteReading::optionText(options, 9, "title"), "");
}

TEST(VoteReading, ResultMaths)
{
    const struct {
        const char *name;
        const char *options;
        qint64 total;
    } totals[] = {
        {"sum of all counts", R"([{"voteNum":"96"},{"voteNum":"54"},{"voteNum":"30"},{"voteNum":"0"}])", 180},
        {"all zero", R"([{"voteNum":"0"},{"voteNum":"0"}])", 0},
        {"empty", "[]", 0},
    };
    // 96 + 54 + 30 + 0 = 180; lists that are empty or all zero total 0.
    for (const auto &c : totals)
        EXPECT_EQ(VoteReading::total(voteJson(c.options)->toArray()), c.total) << c.name;
    // Counts near the integer limit neither overflow into a negative total nor crash.
    EXPECT_GT(VoteReading::total(voteJson(R"([{"voteNum":"9000000000000000000"},{"voteNum":"9000000000000000000"}])")
                                     ->toArray()),
              0);

    // proWidth gives pro's integer share of the width: 312 : 188 gives 187, 1 : 2 gives 100. A
    // zero total gives 0, and a negative pro count also gives 0, never a negative width.
    const struct {
        qint64 pro, con;
        int width;
    } splits[] = {
        {312, 188, 187}, // 300 × 312 / 500 = 187.2
        {1, 0, 300},    {0, 1, 0}, {0, 0, 0}, {1, 1, 150}, {1, 2, 100}, {-5, 5, 0},
    };
    for (const auto &c : splits)
        EXPECT_EQ(VoteReading::proWidth(c.pro, c.con, 300), c.width) << c.pro << ":" << c.con;
}

}
