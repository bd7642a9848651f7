// The reply mappings that touch no store, against inline replies for the edge cases and
// against the stand-in server's replies for the shapes the server really sends.
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "net/models/ComplainsItemModel.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"
#include "server/DemoContent.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Parses a JSON literal into a reply for the mappers. A malformed literal is reported as a test
// failure but still returns a value: a null document is no array, so it becomes an empty object.
// The optional wrapper matches the mappers' parameter, which also takes std::nullopt for no reply
// at all.
std::optional<QJsonValue> reply(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_FALSE(doc.isNull()) << json;
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The markup each picture adds to the content, keyed by its index; placeholder(1) gives a centred
// paragraph holding the comment IMG#1.
QString placeholder(int i) { return QStringLiteral("<p align=\"center\"><!--IMG#%1--></p>").arg(i); }

TEST(ComplainDetailsMapping, PicturePlaceholders)
{
    struct Case
    {
        const char *name;
        const char *img; // nullptr: no "img" key
        QString content;
        QStringList urls;
        QString size; // width and height of every description
    };
    // "img" is split on commas and every part keeps its index, even an empty one: "a,," gives
    // three pictures with an empty middle URL and three placeholders. An empty or absent "img"
    // adds neither pictures nor placeholders, so the empty size string is never compared. Only the
    // single-picture case expects 300x320; every case with more pictures expects 0x0.
    const Case cases[] = {
        {"one picture", "http://p/a.jpg", "正文" + placeholder(0), {"http://p/a.jpg"}, "300x320"},
        {"two pictures", "http://p/a.jpg,http://p/b.jpg", "正文" + placeholder(0) + placeholder(1),
         {"http://p/a.jpg", "http://p/b.jpg"}, "0x0"},
        {"empty part keeps its place", "a,,b", "正文" + placeholder(0) + placeholder(1) + placeholder(2),
         {"a", "", "b"}, "0x0"},
        {"trailing comma", "a,", "正文" + placeholder(0) + placeholder(1), {"a", ""}, "0x0"},
        {"empty img", "", "正文", {}, ""},
        {"no img", nullptr, "正文", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "id" is a JSON number here, yet newsID is expected as the text "9001"; the mapper turns
        // numbers into text.
        QJsonObject data{{"id", 9001}, {"title", "噪音扰民"}, {"publishTime", "1712023200"}, {"tName", "业主"},
                         {"url", "http://x/9001"}, {"isPic", 1}, {"pic", "http://p/a.jpg"}, {"content", "正文"}};
        if (c.img)
            data.insert("img", c.img);
        // The statecode is the string "1" here, which the mapper accepts as success just as the
        // number 1 elsewhere.
        const auto details = DictionaryToModelParse::DictToModel_ComplainDetailsData(
            QJsonValue(QJsonObject{{"statecode", "1"}, {"data", data}}));
        ASSERT_TRUE(details);
        EXPECT_EQ(details->newsID, "9001");
        EXPECT_EQ(details->isPic, "1");
        EXPECT_EQ(details->author, QStringLiteral("业主"));
        EXPECT_EQ(details->content, c.content);
        // ASSERT rather than EXPECT, so that at(i) below never runs past a list of the wrong
        // length.
        ASSERT_EQ(details->picList.size(), c.urls.size());
        for (int i = 0; i < c.urls.size(); ++i) {
            const QJsonObject p = details->picList.at(i).toObject();
            // Each description's id is its index as text, and its ref is the bare comment marker
            // without the surrounding paragraph; type and size are the same for every picture.
            EXPECT_EQ(p.value("id"), QString::number(i));
            EXPECT_EQ(p.value("url"), c.urls.at(i));
            EXPECT_EQ(p.value("width").toString() + "x" + p.value("height").toString(), c.size);
            EXPECT_EQ(p.value("ref"), QStringLiteral("<!--IMG#%1-->").arg(i));
            EXPECT_EQ(p.value("type"), "image/jpeg");
            EXPECT_EQ(p.value("size"), "8");
        }
    }
}

TEST(ComplainDetailsMapping, PicturesWithoutTextStillGetPlaceholders)
{
    // A reply with pictures but no "content" still gets content made of the placeholders alone,
    // while the absent title stays unset.
    const auto details = DictionaryToModelParse::DictToModel_ComplainDetailsData(
        reply(R"({"statecode":1,"data":{"img":"a.jpg"}})"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->content, placeholder(0));
    EXPECT_FALSE(details->title);
}

TEST(DiscoverMapping, BlocksFillTheirSlots)
{
    // Blocks go to slots by "type", which may be a number or a string: 1 fills focusModel, 2
    // scrollsModel, 3 cardsModel. Numeric item IDs such as 3101 come back as text.
    const auto page = DictionaryToModelParse::DictToModel_NewDiscoverData(reply(R"({"statecode":1,"data":[
        {"ID":"31","name":"焦点","type":1,"len":"3","content":[{"ID":3101,"Title":"a","PicUrl":"p","Url":"u"}]},
        {"ID":"32","name":"服务","type":"2","content":[{"ID":"3201"},{"ID":"3202"}]},
        {"ID":"33","name":"卡片一","type":"3"},
        {"ID":"34","name":"其他","type":"4","content":[{"ID":"3401"}]},
        {"ID":"35","name":"卡片二","type":3,"content":[{"ID":"3501"}]}
    ]})"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->focusModel);
    EXPECT_EQ(page->focusModel->discoverId, "31");
    EXPECT_EQ(page->focusModel->type, "1");
    EXPECT_EQ(page->focusModel->len, "3");
    ASSERT_EQ(page->focusModel->content.size(), 1);
    const DiscoverItem first = page->focusModel->content.at(0);
    EXPECT_EQ(first.itemId, "3101");
    EXPECT_EQ(first.title, "a");
    EXPECT_EQ(first.picurl, "p");
    EXPECT_EQ(first.url, "u");
    ASSERT_TRUE(page->scrollsModel);
    EXPECT_EQ(page->scrollsModel->content.size(), 2);
    // The later card block wins; the type 4 block is dropped.
    ASSERT_TRUE(page->cardsModel);
    EXPECT_EQ(page->cardsModel->name, QStringLiteral("卡片二"));
    EXPECT_EQ(page->cardsModel->content.size(), 1);
}

// Empty, missing and null "data" all give a page that is present but equal to a default
// DiscoverData.
TEST(DiscoverMapping, EmptyAndFailedReplies)
{
    for (const char *json : {R"({"statecode":1,"data":[]})", R"({"statecode":1})", R"({"statecode":1,"data":null})"}) {
        SCOPED_TRACE(json);
        const auto page = DictionaryToModelParse::DictToModel_NewDiscoverData(reply(json));
        ASSERT_TRUE(page);
        EXPECT_EQ(*page, DiscoverData{});
    }
    // A page of entries needs `data`; an empty one is an empty page.
    EXPECT_FALSE(DictionaryToModelParse::DictToModel_NewDiscoverMoreData(reply(R"({"statecode":1})")));
    const auto none = DictionaryToModelParse::DictToModel_NewDiscoverMoreData(reply(R"({"statecode":1,"data":null})"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    // Unlike the page of entries, the single block with no "data" is a default DiscoverModel
    // rather than no result.
    const auto block = DictionaryToModelParse::DictToModel_DiscoverMoreData(reply(R"({"statecode":1})"));
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, DiscoverModel{});
}

TEST(ReplyMapping, EveryOperationRefusesAFailedReply)
{
    // A missing reply, statecode 0 even with usable data, statecode "2" as a string, a null
    // statecode and a top-level array are each a failure.
    const std::optional<QJsonValue> failures[] = {
        std::nullopt,
        reply(R"({"statecode":0,"message":"失败","data":{"posts":[{"pid":"1"}],"value":[{"ID":"1"}]}})"),
        reply(R"({"statecode":"2","data":[{"ID":"1","type":"1"}]})"),
        reply(R"({"statecode":null,"data":[]})"),
        reply(R"([1,2,3])"),
    };
    for (const auto &r : failures) {
        // The value is wrapped in an array so that one compact toJson call can print it, whether
        // it is an object or an array.
        SCOPED_TRACE(r ? QJsonDocument(QJsonArray{*r}).toJson(QJsonDocument::Compact).toStdString() : "no reply");
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_ComplainDetailsData(r));
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_CommentListData(r));
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_NewDiscoverData(r));
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_NewDiscoverMoreData(r));
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_DiscoverMoreData(r));
        // Mappers that return lists answer a failure with an empty list; the others return no
        // value.
        EXPECT_TRUE(DictionaryToModelParse::DictToModel_DiscoverData(r).isEmpty());
        EXPECT_TRUE(DictionaryToModelParse::DictToModel_NewListFoucusImage(r).isEmpty());
        EXPECT_TRUE(DictionaryToModelParse::DictToModel_ZtNewListData(r).isEmpty());
        EXPECT_FALSE(DictionaryToModelParse::DictToModel_UserLoginRetData(r));
    }
}

TEST(ReplyMapping, CommentsTakeTheirKeysAsText)
{
    // A numeric pid and dateline become text, and the string entry that is no object is skipped,
    // leaving two comments.
    const auto comments = DictionaryToModelParse::DictToModel_CommentListData(reply(R"({"statecode":1,"data":{"posts":[
        {"pid":88001,"tid":"5","author":"汐城老街坊","dateline":1712023200,"content":"点赞","avatar":null,"upvote":"3"},
        "not a post",
        {"pid":"88002","content":"第二条"}
    ]}})"));
    ASSERT_TRUE(comments);
    ASSERT_EQ(comments->size(), 2);
    const CommentItem &c = comments->at(0);
    EXPECT_EQ(c.pid, "88001");
    EXPECT_EQ(c.dateline, "1712023200");
    EXPECT_EQ(c.author, QStringLiteral("汐城老街坊"));
    EXPECT_FALSE(c.avatar);  // null stays unset
    EXPECT_FALSE(c.upvote);  // never filled from a reply
    EXPECT_EQ(comments->at(1).content, QStringLiteral("第二条"));

    // Posts absent from an otherwise successful "data" give an empty list, not a failure.
    const auto empty = DictionaryToModelParse::DictToModel_CommentListData(reply(R"({"statecode":1,"data":{}})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ReplyMapping, SignInNeedsSuccessMessage)
{
    // A statecode of 1 alone is not enough: without the message "success" the sign-in yields
    // nothing.
    EXPECT_FALSE(DictionaryToModelParse::DictToModel_UserLoginRetData(reply(R"({"statecode":1,"message":"密码错误","uid":"7"})")));
    const auto user = DictionaryToModelParse::DictToModel_UserLoginRetData(reply(
        R"({"statecode":"1","message":"success","uid":7,"username":"晨刊读者","auth":"tok","user_agent":"ua","mobile":"13800000000"})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid, "7");
    EXPECT_EQ(user->username, QStringLiteral("晨刊读者"));
    EXPECT_EQ(user->auth, "tok");
    EXPECT_EQ(user->userAgent, "ua");
    EXPECT_FALSE(user->photo);
}

TEST(ReplyMapping, OlderBannerAndTopicItems)
{
    // One reply feeds both the banner mapper and the topic mapper below.
    const auto r = reply(R"({"statecode":1,"data":{"value":[
        {"ID":"1","title":"组图","IsAtlas":"1","IsPic":"0","pic":"small.jpg",
         "jixing":[{"Title":"iphone4","ImageUrl":"4.jpg"},{"Title":"iphone5","ImageUrl":"5.jpg"}],
         "tuji":[{"ID":11,"Title":"一","ImageUrl":"t1.jpg","Content":"说明"},{"ID":12,"ImageUrl":"t2.jpg"}]},
        {"ID":"2","title":"投票","IsAtlas":9,"IsPic":1,"pic":"vote.jpg","Detail":"8","Tag":"热"},
        {"ID":"3","IsAtlas":"5"}
    ]}})");
    const QList<FFocusImgItem> banners = DictionaryToModelParse::DictToModel_NewListFoucusImage(r);
    // IsAtlas selects newsType: "1" gives pic, 9 gives interaction and "5" gives news, whether
    // IsAtlas is text or a number.
    ASSERT_EQ(banners.size(), 3);
    EXPECT_EQ(banners[0].newsType, "pic");
    EXPECT_EQ(banners[0].imgUrl, "5.jpg"); // the phone-sized picture
    EXPECT_EQ(banners[0].ADName, QStringLiteral("组图"));
    ASSERT_EQ(banners[0].picList.size(), 2);
    // Pictures come from "tuji" in order: number is the index as text and _count the list's
    // length, so the second entry reads 1 of 2.
    EXPECT_EQ(banners[0].picList[1].number, "1");
    EXPECT_EQ(banners[0].picList[1]._count, "2");
    // The numeric ID 11 becomes the text "11".
    EXPECT_EQ(banners[0].picList[0].imageID, "11");
    EXPECT_EQ(banners[0].picList[0].content, QStringLiteral("说明"));
    EXPECT_EQ(banners[1].newsType, "interaction");
    EXPECT_EQ(banners[1].imgUrl, "vote.jpg"); // IsPic 1 takes "pic"
    EXPECT_TRUE(banners[1].picList.isEmpty()); // no "jixing" list
    EXPECT_EQ(banners[2].newsType, "news");

    const QList<TopicItem> topics = DictionaryToModelParse::DictToModel_ZtNewListData(r);
    ASSERT_EQ(topics.size(), 3);
    EXPECT_EQ(topics[1].tid, "2");
    // parentid comes from IsAtlas (9 as "9"); number and adid are both taken from "Detail".
    EXPECT_EQ(topics[1].parentid, "9");
    EXPECT_EQ(topics[1].tag, QStringLiteral("热"));
    EXPECT_EQ(topics[1].number, "8");
    EXPECT_EQ(topics[1].adid, "8");
}

TEST(ReplyMapping, CheckNumber)
{
    struct Case { const char *text; bool digits; };
    // Only a non-empty run of ASCII digits counts: whitespace before or after, a minus sign or
    // full-width digits each fail.
    for (const Case &c : {Case{"2408", true}, Case{"0", true}, Case{"", false}, Case{"12a", false},
                          Case{" 12", false}, Case{"12\n", false}, Case{"-1", false}, Case{"１２", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DictionaryToModelParse::checkNumber(QString::fromUtf8(c.text)), c.digits);
    }
}

TEST(ReplyModels, ComplaintRowIntegers)
{
    // listFromJson maps a JSON array to rows; ID is read as text even when it is a number.
    const auto rows = ModelMapper::listFromJson<ComplainsItemModel>(QJsonDocument::fromJson(R"([
        {"ID":7,"isPic":"1","reply":12,"title":"路灯不亮","catetgory":"城市管理"},
        {"ID":"8","isPic":"yes","reply":"3条"},
        {"ID":"9"}
    ])").array());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].ID, "7");
    EXPECT_EQ(rows[0].isPic, 1);
    EXPECT_EQ(rows[0].reply, 12);
    EXPECT_EQ(rows[0].catetgory, QStringLiteral("城市管理"));
    // isPic and reply are integers; text that is not a whole number ("yes", "3条") or a missing key
    // gives 0.
    EXPECT_EQ(rows[1].isPic, 0);
    EXPECT_EQ(rows[1].reply, 0);
    EXPECT_EQ(rows[2].isPic, 0);
    // A missing title stays unset rather than becoming empty text.
    EXPECT_FALSE(rows[2].title);
}

// The same mappings over what the stand-in server sends.
class ServedReplyMapping : public ServerTest
{
protected:
    std::optional<QJsonValue> content(const QVariantMap &form)
    {
        return NetRequestUtils::requestServerByPost(contentScriptUrl(), form);
    }
    std::optional<QJsonValue> olderBoard(const QVariantMap &form)
    {
        // Copies the form and adds act=zorv, which routes the post to the older board interface
        // rather than the current one (act=qel).
        QVariantMap f = form;
        f.insert("act", "zorv");
        return NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(), f);
    }
};

TEST_F(ServedReplyMapping, DiscoverPageAndCards)
{
    const auto page = DictionaryToModelParse::DictToModel_NewDiscoverData(
        content({{"action", "get_faxian_list"}, {"version", "3.9"}}));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->focusModel && page->scrollsModel && page->cardsModel);
    EXPECT_EQ(page->focusModel->content.size(), 3);
    EXPECT_EQ(page->scrollsModel->content.size(), 6);
    EXPECT_TRUE(page->focusModel->content[0].picurl->startsWith(server().baseUrl()));

    QStringList seen;
    // Pages from 0 until the first empty one; the loop relies on the server answering an empty
    // page once the cards run out.
    for (int p = 0;; ++p) {
        const auto cards = DictionaryToModelParse::DictToModel_NewDiscoverMoreData(
            content({{"action", "get_faxian_more"}, {"page", QString::number(p)}, {"size", "10"}, {"version", "3.9"}}));
        ASSERT_TRUE(cards);
        if (cards->isEmpty())
            break;
        EXPECT_LE(cards->size(), 10);
        for (const DiscoverItem &c : *cards)
            seen << *c.itemId;
    }
    // 24 cards over all pages, each ID seen once: removeDuplicates returning 0 means no card
    // appeared on two pages.
    EXPECT_EQ(seen.size(), 24);
    EXPECT_EQ(seen.removeDuplicates(), 0);

    // Asking by the scrolls block's classid returns that block again with the same ID and items,
    // but without a type.
    const auto block = DictionaryToModelParse::DictToModel_DiscoverMoreData(
        content({{"action", "get_faxian_more"}, {"classid", *page->scrollsModel->discoverId}, {"version", "3.9"}}));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->discoverId, page->scrollsModel->discoverId);
    EXPECT_EQ(block->content, page->scrollsModel->content);
    EXPECT_FALSE(block->type);
    // An unknown classid gives no block at all.
    EXPECT_FALSE(DictionaryToModelParse::DictToModel_DiscoverMoreData(
        content({{"action", "get_faxian_more"}, {"classid", "999"}})));
}

TEST_F(ServedReplyMapping, CommentPagesAndPostedComments)
{
    // Adds one posted comment to article 5001's stored state, so that it is served ahead of the
    // samples.
    server().content().appendState("comments/5001", QJsonObject{{"pid", "1"}, {"author", "我"}, {"content", "刚发的"}});
    auto page = [&](int p) {
        return DictionaryToModelParse::DictToModel_CommentListData(content(
            {{"action", "get_news_reply"}, {"aid", "5001"}, {"page", QString::number(p)}, {"limit", "10"}}));
    };
    const auto first = page(0);
    ASSERT_TRUE(first);
    // The first page holds the posted comment first; the samples after it carry tid 5001 and a
    // dateline past 1.6 billion seconds.
    ASSERT_EQ(first->size(), 10);
    EXPECT_EQ(first->at(0).content, QStringLiteral("刚发的"));
    EXPECT_EQ(first->at(1).tid, "5001");
    EXPECT_GT(first->at(1).dateline->toLongLong(), 1'600'000'000);
    const auto last = page(2);
    ASSERT_TRUE(last);
    // With a limit of 10, the 24 comments fill pages 0 and 1 with 10 each and leave 4 for page 2,
    // so page 3 is empty.
    EXPECT_EQ(last->size(), 4); // 23 samples and the posted one
    EXPECT_TRUE(page(3)->isEmpty());
}

TEST_F(ServedReplyMapping, OlderComplaintView)
{
    // The current board interface has an op of the same name; each `act` reaches its own.
    server().onBoardOp("view", [](const RecordedRequest &) { return StandInReply::refused("current"); });
    const auto current = NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(),
                                                              {{"act", "qel"}, {"op", "view"}, {"id", "9002"}});
    EXPECT_EQ(JsonView(current).text("message"), "current");

    // Through the older board, complaint 9002 has two pictures and its content ends with both
    // placeholders.
    const auto two = DictionaryToModelParse::DictToModel_ComplainDetailsData(olderBoard({{"op", "view"}, {"id", "9002"}}));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->picList.size(), 2);
    EXPECT_TRUE(two->content->endsWith(placeholder(0) + placeholder(1)));
    // Complaint 9003 maps to details with no pictures.
    const auto none = DictionaryToModelParse::DictToModel_ComplainDetailsData(olderBoard({{"op", "view"}, {"id", "9003"}}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->picList.isEmpty());
    // Complaint 1 gives no details from the older board.
    EXPECT_FALSE(DictionaryToModelParse::DictToModel_ComplainDetailsData(olderBoard({{"op", "view"}, {"id", "1"}})));
}

}
