#include "DBHelper/KeywordHistory.h"
#include "DBHelper/PhotographDao.h"
#include "net/PhotographManager.h"
#include "net/PoliticsManager.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Preferences.h"
#include "support/TestSupport.h"
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

using Form = QMap<QString, QString>;

// What one client operation gave back, reduced to what the tests compare.
struct Result
{
    // True when the call returned a value at all; an absent list or write reads false.
    bool present = false;
    qsizetype items = 0;  // lists
    // Selects the reading: the tests check statecode for writes and items for lists.
    bool write = false;
    QString statecode;    // writes
    QString message;
};

template <class T>
Result listResult(const std::optional<QList<T>> &list)
{
    // An absent list counts 0 items, so only present tells absent and empty apart.
    return {bool(list), list ? list->size() : 0, false, {}, {}};
}

Result writeResult(const std::optional<CommenReturnData> &data)
{
    // The statecode and message are copied from the reply and stay empty when there is none.
    return {bool(data), 0, true, data ? data->statecode : QString(), data ? data->message : QString()};
}

struct Operation
{
    const char *name;     // the op or action the stand-in logs it under
    const char *script;   // where it is posted
    // Declared mutable so the lambda can use its by-value copy of the manager as non-const.
    std::function<Result()> call;
    Form fields;          // beyond the common ones
};

class BoardClientsTest : public ServerTest
{
protected:
    // The clients read these preferences. The addcmt form expects uid "u7", name "林晓", and an
    // address joining province, city and thoroughfare: "鹭洲省汐城市滨海路".
    void SetUp() override
    {
        ServerTest::SetUp();
        Preferences &prefs = Preferences::instance();
        prefs.setString("UID", "u7");
        prefs.setString("Nick", "林晓");
        prefs.setString("province", "鹭洲省");
        prefs.setString("city", "汐城市");
        prefs.setString("thoroughfare", "滨海路");
    }

    // Adds the fields every board-script form carries. Because QMap::insert overwrites, these win
    // over any same-named key in fields.
    static Form board(const QString &op, Form fields)
    {
        fields.insert({{"act", "qel"}, {"token", "rudoMintGap"}, {"op", op}, {"version", "2"}});
        return fields;
    }
    // Photo-style forms carry only action and version "3.9" on top of their own fields.
    static Form photo(const QString &action, Form fields)
    {
        fields.insert({{"action", action}, {"version", "3.9"}});
        return fields;
    }

    std::vector<Operation> operations()
    {
        // Forms for the reader's own lists and searches carry uid and the device id read here.
        const QString device = DeviceIdentifiers::vendorId();
        const Form user{{"uid", "u7"}, {"device_id", device}};
        const auto with = [](Form f, const Form &more) {
            f.insert(more);
            return f;
        };
        // Page and limit are sent as text, so loadReporterActionData(1, 10) posts page "1" and
        // limit "10".
        const auto page = [](Form f, const char *p, const char *l) {
            f.insert({{"page", p}, {"limit", l}});
            return f;
        };
        // Each [=] lambda below copies b or p, so every operation has its own manager.
        PoliticsManager b;
        PhotographManager p;
        // Both noteList calls share one op and differ only by cid, 3 or 11, and limit.
        // set_cenying_feed is posted to the board script but uses the photo form.
        return {
            {"areas", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadAreaData()); }, {}},
            {"noteList", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadReporterActionData(1, 10)); },
             page({{"cid", "3"}}, "1", "10")},
            {"noteList", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadComplaintFeedbackData(1, 5)); },
             page({{"cid", "11"}}, "1", "5")},
            {"jianbao", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadWeeklyBriefingData(1, 20)); },
             page({}, "1", "20")},
            {"list", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadPoliticsList("", "", 1, 10)); },
             page({{"cid", ""}, {"area", ""}}, "1", "10")},
            {"myts", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadMyPoliticsData(1, 10)); },
             page(user, "1", "10")},
            {"mycmts", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadMyFeedbackPoliticsData(3, 10)); },
             page(user, "3", "10")},
            {"search", StandInServer::kBoardScript, [=]() mutable { return listResult(b.loadSearchKeyData("路灯", 1, 10)); },
             page(with(user, {{"keyword", "路灯"}}), "1", "10")},
            {"addcmt", StandInServer::kBoardScript,
             [=]() mutable { return writeResult(b.addPoliticsComment("1001", "0", "已经修好了")); },
             with(user, {{"mt", "1"}, {"id", "1001"}, {"isNews", "0"}, {"content", "已经修好了"},
                         {"name", "林晓"}, {"address", "鹭洲省汐城市滨海路"}})},
            {"zan", StandInServer::kBoardScript, [=]() mutable { return writeResult(b.likePoliticsDetail("1001", "0")); },
             {{"id", "1001"}, {"isNews", "0"}}},
            {"jubao", StandInServer::kBoardScript, [=]() mutable { return writeResult(b.reportPoliticsDetail("1001", "0")); },
             {{"id", "1001"}, {"isNews", "0"}}},
            {"get_cenying_index", StandInServer::kContentScript, [=]() mutable { return listResult(p.loadPhotographIndex()); }, {}},
            {"get_cenying_list", StandInServer::kContentScript,
             [=]() mutable { return listResult(p.loadPhotographList("", 0, 10, "")); },
             {{"classid", ""}, {"page", "0"}, {"size", "10"}, {"rtime", ""}}},
            {"get_cenying_class", StandInServer::kContentScript, [=]() mutable { return listResult(p.loadPhotographColumns()); }, {}},
            {"set_cenying_zan", StandInServer::kContentScript,
             [=]() mutable { return writeResult(p.likePhotographDetail("801", "0")); }, {{"id", "801"}}},
            {"set_cenying_feed", StandInServer::kBoardScript,
             [=]() mutable { return writeResult(p.reportPhotographDetail("801", "0")); }, {{"id", "801"}}},
        };
    }

    // Board-form operations are those posted to the board script, except the set_cenying ones.
    // This rule lets set_cenying_feed be checked against photo() even though it goes to the board
    // script.
    static bool isBoard(const Operation &op) { return op.script == QLatin1String(StandInServer::kBoardScript)
                                                      && !QString::fromLatin1(op.name).startsWith("set_cenying"); }
};

// The form is compared whole, so a missing field, an extra field or a different spelling each
// fail. myts and mycmts are the reader's own lists and may be empty, so only the other lists must
// have items.
TEST_F(BoardClientsTest, EveryOperationSendsExactlyItsFields)
{
    // A reply to every operation: something to show and the writes accepted.
    Preferences::instance().setString("Nick", "林晓");
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        // Clearing first means requests() holds only this operation's request, which must be
        // exactly one.
        server().clearRequests();
        const Result result = op.call();
        const auto sent = server().requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, op.script);
        const Form expected = isBoard(op) ? board(op.name, op.fields) : photo(op.name, op.fields);
        EXPECT_EQ(sent[0].form, expected);
        EXPECT_TRUE(result.present);
        if (result.write)
            EXPECT_EQ(result.statecode, "1");
        else if (QByteArray(op.name) != "myts" && QByteArray(op.name) != "mycmts")
            EXPECT_GT(result.items, 0);
    }
}

// Both scripts answer every call with a refusal carrying a data array. A refused list must come
// back absent despite that data. A write must still return, with statecode "0" and the server's
// message.
TEST_F(BoardClientsTest, RefusalsAndSilence)
{
    // Refused with records attached: lists give nothing, writes the statecode and message.
    const QByteArray refused = R"({"statecode":0,"message":"系统维护中","data":[{"id":"1"},{"id":"2"}]})";
    for (const char *script : {StandInServer::kBoardScript, StandInServer::kContentScript})
        server().setBehaviour(script, Behaviour::fixed(StandInReply::raw(refused, "application/json")));
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        const Result result = op.call();
        EXPECT_EQ(result.present, result.write);
        if (result.write) {
            EXPECT_EQ(result.statecode, "0");
            EXPECT_EQ(result.message, "系统维护中");
        }
    }

    // No reply at all: nothing from every operation.
    server().stop();
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_FALSE(op.call().present);
    }
}

// A statecode of "1" as text with an empty data array gives a present empty list, not an absent
// one.
TEST_F(BoardClientsTest, SuccessWithAnEmptyListIsAnEmptyList)
{
    server().setBehaviour(StandInServer::kBoardScript,
                          Behaviour::fixed(StandInReply::raw(R"({"statecode":"1","data":[]})", "application/json")));
    const auto items = PoliticsManager().loadPoliticsList("2", "3", 4, 10);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
    // A numeric statecode in a write comes back as its text.
    server().setBehaviour(StandInServer::kBoardScript,
                          Behaviour::fixed(StandInReply::raw(R"({"statecode":1,"message":"点赞成功"})", "application/json")));
    // Absent id and isNews are left out of the form rather than sent empty, as the last two checks
    // show.
    const auto like = PoliticsManager().likePoliticsDetail(std::nullopt, std::nullopt);
    ASSERT_TRUE(like);
    EXPECT_EQ(like->statecode, "1");
    EXPECT_EQ(like->message, "点赞成功");
    EXPECT_FALSE(server().requests().back().form.contains("id"));
    EXPECT_FALSE(server().requests().back().form.contains("isNews"));
}

// With no reader preferences, name, uid and address go as empty strings. The absent content is
// left out, and no oauth_token is sent.
TEST_F(BoardClientsTest, CommentOfAReaderWithoutANameOrPlace)
{
    Preferences::instance().removeKeys({"Nick", "UID", "province", "city", "thoroughfare"});
    ASSERT_TRUE(PoliticsManager().addPoliticsComment("1001", "0", std::nullopt));
    const Form form = server().requestsFor("addcmt").back().form;
    EXPECT_EQ(form.value("name"), "");
    EXPECT_EQ(form.value("uid"), "");
    EXPECT_EQ(form.value("address"), "");
    EXPECT_FALSE(form.contains("content"));
    EXPECT_FALSE(form.contains("oauth_token"));
}

// An empty keyword sends nothing and stores nothing. Any other keyword is stored before the
// request, so it stays even when the request fails. A repeated keyword is stored once, and the
// newest keyword comes first. Three requests go out: the failed one, the retry and "公交".
TEST_F(BoardClientsTest, SearchKeywordsAreRecordedOnceAndBeforeTheRequest)
{
    TipoffSearchDao::clearAllKeywordListItem();
    PoliticsManager board;

    // No keyword: nothing sent, nothing stored.
    EXPECT_FALSE(board.loadSearchKeyData("", 1, 10));
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(TipoffSearchDao::getAllKeywordItemFromDB().isEmpty());

    // Stored even though the request then fails.
    server().setBehaviour(StandInServer::kBoardScript, Behaviour::fixed(StandInReply::refused("busy")));
    EXPECT_FALSE(board.loadSearchKeyData("路灯", 1, 10));
    server().clearBehaviours();
    const auto found = board.loadSearchKeyData("路灯", 1, 10);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isEmpty());
    board.loadSearchKeyData("公交", 1, 10);

    const QList<KeywordItem> history = TipoffSearchDao::getAllKeywordItemFromDB();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].keyword, "公交");
    EXPECT_EQ(history[1].keyword, "路灯");
    EXPECT_EQ(server().requestsFor("search").size(), 3u);
    // The news search history is a different table.
    EXPECT_FALSE(SearchDao::getKeywordItemByObject(QStringLiteral("路灯")));
}

TEST_F(BoardClientsTest, PhotoHomeReplacesItsCacheOnlyOnSuccess)
{
    PhotographDao::deletePhotographIndex();
    PhotographManager photos;
    const auto channels = photos.loadPhotographIndex();
    ASSERT_TRUE(channels);
    ASSERT_EQ(channels->size(), 4);
    EXPECT_EQ((*channels)[0].Title, "城市光影");
    EXPECT_EQ((*channels)[3].type, "1");
    ASSERT_TRUE(PhotographDao::getPhotographIndex());
    EXPECT_EQ(PhotographDao::getPhotographIndex()->toArray().size(), 4);

    // Refused: the cache stays.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(StandInReply::refused("busy")));
    EXPECT_FALSE(photos.loadPhotographIndex());
    EXPECT_EQ(PhotographDao::getPhotographIndex()->toArray().size(), 4);

    // Success with no channels empties it.
    server().setBehaviour(StandInServer::kContentScript,
                          Behaviour::fixed(StandInReply::raw(R"({"statecode":1,"data":[]})", "application/json")));
    const auto none = photos.loadPhotographIndex();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    ASSERT_TRUE(PhotographDao::getPhotographIndex());
    EXPECT_TRUE(PhotographDao::getPhotographIndex()->toArray().isEmpty());
}

// Liking a post raises its support count on the next fetch; with no count, 0 is used, so the next
// fetch expects "1". The widths and heights are compared as floats, and tuji IDs come back as
// numbers.
TEST_F(BoardClientsTest, PhotoFeedPagesAndLikes)
{
    PhotographManager photos;
    const auto feed = photos.loadPhotographList("32", 0, 10, "");
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->size(), 2);
    const PhotographListItem &post = feed->first();
    EXPECT_EQ(post.ClassCn, "山野行记");
    EXPECT_FLOAT_EQ(float(post.width), 480.0f);
    EXPECT_FLOAT_EQ(float(post.height), 320.0f);
    ASSERT_EQ(post.tuji.size(), 3);
    EXPECT_EQ(post.tuji[2].ID, 3);

    const QString support = post.support.value_or(QString());
    ASSERT_TRUE(photos.likePhotographDetail(post.ID, QStringLiteral("0")));
    EXPECT_EQ(photos.loadPhotographList("32", 0, 10, "")->first().support, QString::number(support.toInt() + 1));

    const auto columns = photos.loadPhotographColumns();
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->first().keys, "30");
    EXPECT_EQ(columns->first().values, "随手拍");
}

}
