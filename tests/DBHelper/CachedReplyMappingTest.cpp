// The reply mappings that refresh tables of zorv.db: what they return and what they leave in
// the file.
#include "DBHelper/DBUtils.h"
#include "DBHelper/ZorvFile.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "server/DemoContent.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Parses the JSON text of a reply and always returns its top-level object. A text that does not
// parse marks the test failed but still yields an empty object, so the mapping under test receives
// a reply with no statecode.
std::optional<QJsonValue> reply(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_FALSE(doc.isNull()) << json;
    return QJsonValue(doc.object());
}

using P = DictionaryToModelParse;

// The row ids counted from 1 and the empty table list asserted below depend on each test starting
// with the data folder this member provides.
class CachedReplyMappingTest : public ::testing::Test
{
protected:
    FreshDataFolder data;
};

// The statecode is accepted both as the string "1" and as the number 1. A top-level column is
// stored with parentID "1", and each child takes its parent's classid. The numeric classid 12 and
// defult 1 are read back as the strings "12" and "1", and a missing desc comes back from the file
// as "(null)".
TEST_F(CachedReplyMappingTest, SubscriptionTree)
{
    const auto tree = P::DictToModel_AllColumnsData(reply(R"({"statecode":"1","version":"3","data":[
        {"classid":"10","defult":"1","title":"时政","flag":"1","url":"u10","desc":"时政要闻",
         "sub":[{"classid":"11","defult":"0","title":"本省","flag":"0"},{"classid":12,"defult":1,"title":"国内"}]}
    ]})"));
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].columnItem.parentId, "1");
    EXPECT_EQ(tree[0].columnItem.desc, u"时政要闻"_s);
    ASSERT_EQ(tree[0].childColumnsItem.size(), 2);
    EXPECT_EQ(tree[0].childColumnsItem[0].parentId, "10");
    EXPECT_EQ(tree[0].childColumnsItem[1].classid, "12");
    EXPECT_EQ(tree[0].childColumnsItem[1].defults, "1");
    EXPECT_EQ(ZorvFile::rows("SELECT _id, classid, parentID, titledesc FROM columns_item ORDER BY _id"),
              (QList<QStringList>{{"1", "10", "1", u"时政要闻"_s}, {"2", "11", "10", "(null)"}, {"3", "12", "10", "(null)"}}));

    // An empty, refused or missing reply keeps the tree.
    for (const auto &r : {reply(R"({"statecode":1,"data":[]})"), reply(R"({"statecode":1})"),
                          reply(R"({"statecode":0,"data":[{"classid":"99"}]})"), std::optional<QJsonValue>()}) {
        // The four replies are an empty data array, no data, statecode 0, and no reply at all.
        // Each returns nothing and leaves the three stored rows.
        EXPECT_TRUE(P::DictToModel_AllColumnsData(r).isEmpty());
        EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM columns_item").value(0).value(0), "3");
    }

    // A new tree replaces the old one, row ids afresh; a column sent twice updates its first row.
    const auto again = P::DictToModel_AllColumnsData(reply(R"({"statecode":1,"data":[
        {"classid":"20","title":"体育"},{"classid":"21","title":"财经","sub":[{"classid":"20","title":"体育新名"}]}
    ]})"));
    // Column 20 comes once at the top and once as a child of 21, yet only two rows remain. Row 1
    // takes the child's title but keeps the parentID "1" of its first insert.
    EXPECT_EQ(again.size(), 2);
    EXPECT_TRUE(again[0].childColumnsItem.isEmpty());
    EXPECT_EQ(ZorvFile::rows("SELECT _id, classid, title, parentID FROM columns_item ORDER BY _id"),
              (QList<QStringList>{{"1", "20", u"体育新名"_s, "1"}, {"2", "21", u"财经"_s, "1"}}));
}

// The numeric ID 5001 is read as "5001". A null videourl gives no value. The comment's "avator"
// key fills avatar, and its dateline number becomes the string "1712023200".
TEST_F(CachedReplyMappingTest, OlderArticleIsStoredOnce)
{
    const auto r = reply(R"({"statecode":1,
        "data":{"ID":5001,"ClassID":"2361","title":"砚江古镇灯会开幕","PublishTime":"2024-04-02 08:00",
                "Content":"<p>正文</p>","Source":"鹭洲晨刊","zt":"0","ClassStore":"0","reply":"12",
                "IMG":[{"id":0,"url":"a.jpg","ref":"<!--IMG#0-->"}],"videourl":null},
        "comment":[{"id":"77","author":"读者","dateline":1712023200,"content":"好","avator":"a.png","pid":"9"}]})");
    const auto first = P::DictToModel_NewsDetailsData(r);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->newsID, "5001");
    EXPECT_EQ(first->newsType, "0");
    EXPECT_EQ(first->classStore, "0");
    EXPECT_EQ(first->replys, "12");
    EXPECT_FALSE(first->videourl);
    ASSERT_EQ(first->picList.size(), 1);
    EXPECT_EQ(first->picList[0].toObject().value("url"), "a.jpg");
    ASSERT_EQ(first->commentList.size(), 1);
    const CommentItem &c = first->commentList[0];
    EXPECT_EQ(c.fid, "77");
    EXPECT_EQ(c.dateline, "1712023200");
    EXPECT_EQ(c.avatar, "a.png");
    EXPECT_FALSE(c.pid);

    // A second copy with a changed body does not replace the stored one.
    auto changed = r->toObject();
    QJsonObject d = changed.value("data").toObject();
    d.insert("Content", "<p>改过的正文</p>");
    changed.insert("data", d);
    // The second copy still maps to a model, but the table keeps one row with the first body. The
    // stored copy is also the one read back by id.
    ASSERT_TRUE(P::DictToModel_NewsDetailsData(QJsonValue(changed)));
    EXPECT_EQ(ZorvFile::rows("SELECT newsid, content FROM news_details"),
              (QList<QStringList>{{"5001", "<p>正文</p>"}}));
    EXPECT_EQ(DBUtils::getNewsDetailsById(u"5001"_s)->source, u"鹭洲晨刊"_s);
}

// Entries with no name, or that are not objects, are dropped, and the numeric id 13 is read as
// "13". The same list is mapped twice here, but the table keeps two rows, so an identical id and
// name is not stored again.
TEST_F(CachedReplyMappingTest, ComplaintLookupsAreStoredOnce)
{
    const auto categories = reply(R"({"statecode":1,"data":[{"id":"12","name":"交通出行"},{"id":13,"name":"环境保护"},
                                                           {"id":"14"},"x"]})");
    EXPECT_EQ(P::DictToModel_ComplainCategoryData(categories), (QStringList{u"交通出行"_s, u"环境保护"_s}));
    EXPECT_EQ(P::DictToModel_ComplainCategoryData(categories).size(), 2);
    EXPECT_EQ(ZorvFile::rows("SELECT categoryid, categoryname FROM complain_category ORDER BY _id"),
              (QList<QStringList>{{"12", u"交通出行"_s}, {"13", u"环境保护"_s}}));

    // The same id under a new name is kept beside the old one; areas have their own table.
    P::DictToModel_ComplainCategoryData(reply(R"({"statecode":1,"data":[{"id":"12","name":"交通"}]})"));
    // The earlier two rows plus id 12 under its new name give three rows. A lookup by the new name
    // finds id 12.
    EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM complain_category").value(0).value(0), "3");
    EXPECT_EQ(DBUtils::getComplainCategoryListItemByName(u"交通"_s)->ID, "12");
    EXPECT_EQ(P::DictToModel_ComplainAreaData(reply(R"({"statecode":1,"data":[{"id":"1","name":"汐城"}]})")),
              QStringList{u"汐城"_s});
    EXPECT_EQ(DBUtils::getComplainAreaListItemByName(u"汐城"_s)->ID, "1");
}

// Each failure is one of three cases: no reply, statecode 0, or the string statecode "-1". Every
// mapping returns nothing for them, and the database ends with no table at all.
TEST_F(CachedReplyMappingTest, FailedRepliesTouchNoTable)
{
    const std::optional<QJsonValue> failures[] = {
        std::nullopt,
        reply(R"({"statecode":0,"data":[{"id":"1","name":"a","classid":"1"}],"comment":[{"id":"1"}]})"),
        reply(R"({"statecode":"-1","data":{"ID":"1","title":"t","value":[{"id":"1","ID":"1"}]}})"),
    };
    for (const auto &r : failures) {
        EXPECT_TRUE(P::DictToModel_AllColumnsData(r).isEmpty());
        EXPECT_FALSE(P::DictToModel_NewsDetailsData(r));
        EXPECT_TRUE(P::DictToModel_ComplainCategoryData(r).isEmpty());
        EXPECT_TRUE(P::DictToModel_ComplainAreaData(r).isEmpty());
        EXPECT_TRUE(P::DictToModel_NewListData(u"2361"_s, r, 0).isEmpty());
        EXPECT_TRUE(P::DictToModel_ComplainListData(r, 0).isEmpty());
    }
    EXPECT_TRUE(ZorvFile::tables().isEmpty());
}

TEST_F(CachedReplyMappingTest, OlderListsLeaveOutRemovedItems)
{
    // Marks item "2" of column 2361 as removed, so the list mapping below leaves it out and
    // returns two of the three items.
    DBUtils::saveDeleteItem(u"2361"_s, u"2"_s);
    const auto items = P::DictToModel_NewListData(u"2361"_s, reply(R"({"statecode":1,"ParentID":"0",
        "data":{"picurl":"zt.jpg","value":[
            {"ID":"1","ClassID":"2361","title":"一","IsAtlas":"2","IsPic":"0",
             "jixing":[{"Title":"iphone5","ImageUrl":"5.jpg"}]},
            {"ID":"2","ClassID":"2361","title":"二"},
            {"ID":"3","title":"三","IsAtlas":"7","IsPic":"1","pic":"p.jpg"}]}})"), 0);
    // Item 1 has IsAtlas "2" and becomes a "topic". Its image comes from the first jixing entry,
    // its ztpicurl from data.picurl, and its parentID from the top-level ParentID. Item 3, with
    // IsAtlas "7" and IsPic "1", becomes an "advert" that uses pic as its image.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].newsType, "topic");
    EXPECT_EQ(items[0].imageUrl, "5.jpg");
    EXPECT_EQ(items[0].ztpicurl, "zt.jpg");
    EXPECT_EQ(items[0].parentID, "0");
    EXPECT_EQ(items[1].newsID, "3");
    EXPECT_EQ(items[1].newsType, "advert");
    EXPECT_EQ(items[1].imageUrl, "p.jpg");
    // Mapping page 0 of this column creates no news_list table.
    EXPECT_FALSE(ZorvFile::tables().contains("news_list"));

    const auto complaints = reply(R"({"statecode":1,"data":{"value":[
        {"id":"9001","title":"噪音扰民","publishTime":"1712023200","isPic":1,"pic":"a.jpg","reply":3,"catetgory":"城市管理"},
        {"id":"9002","title":"座椅损坏","publishTime":"1712109600"}]}})");
    // The key "catetgory", spelled as the reply sends it, fills classID, and every row is typed
    // "complain".
    const auto rows = P::DictToModel_ComplainListData(complaints, 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].newsType, "complain");
    EXPECT_EQ(rows[0].classID, u"城市管理"_s);
    EXPECT_EQ(rows[0].imageUrl, "a.jpg");
    P::DictToModel_ComplainListData(complaints, 1);
    // Mapping the same page twice still leaves two rows, so the complaints are not stored again.
    EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM complains_list").value(0).value(0), "2");
    // The first page of the board column starts the older complaint rows afresh.
    P::DictToModel_NewListData(u"2408"_s, reply(R"({"statecode":1,"data":{"value":[{"ID":"7"}]}})"), 0);
    // Page 0 of column 2408 empties complains_list, even though its reply holds an item.
    EXPECT_EQ(ZorvFile::rows("SELECT count(*) FROM complains_list").value(0).value(0), "0");
}

// Uses the served fixture, so the lookups travel through a real request to server(). The server
// then records each request by its op.
class ServedCachedMapping : public ServerTest
{
};

TEST_F(ServedCachedMapping, OlderFormLookups)
{
    auto post = [](const char *op) {
        return NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(),
                                                    {{"act", "zorv"}, {"op", QString::fromUtf8(op)}});
    };
    const QStringList categories = P::DictToModel_ComplainCategoryData(post("types"));
    const QStringList areas = P::DictToModel_ComplainAreaData(post("areas"));
    // The form's area list has 15 names, and the third name maps back to id "3". Only one request
    // for "types" reaches the server, and its form carries act "zorv".
    ASSERT_GE(categories.size(), 5);
    ASSERT_EQ(areas.size(), 15);
    EXPECT_EQ(areas.first(), u"汐城"_s);
    // The form turns a chosen name back into its id.
    EXPECT_EQ(DBUtils::getComplainAreaListItemByName(areas.at(2))->ID, "3");
    EXPECT_TRUE(DBUtils::getComplainCategoryListItemByName(categories.first())->ID);
    const auto reqs = server().requestsFor("types");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].form.value("act"), "zorv");
}

TEST_F(ServedCachedMapping, SubscriptionTreeFromTheServer)
{
    // Sets the server's content state for dingyue/2813 before the request. Column 2813 then shows
    // among the subscribed children read back below.
    server().content().setState("dingyue/2813", QJsonValue("1"));
    const auto tree = P::DictToModel_AllColumnsData(NetRequestUtils::requestServerByPost(
        contentScriptUrl(), {{"action", "get_dingyue_class"}, {"version", "3.9"}, {"oauth_token", ""}}));
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[2].childColumnsItem.size(), 4);
    // Child urls come back prefixed with the served base url.
    EXPECT_TRUE(tree[2].childColumnsItem[3].url->startsWith(server().baseUrl()));

    // Read back as the subscription centre shows it: the groups, then every subscribed child.
    const QList<ColumnModel> stored = DBUtils::sharedManager()->getAllColumnItemFromDB();
    // The file holds the server's three groups followed by a fourth, titled 订阅. That group gathers
    // the subscribed children, here 2811, 2812, 2813 and 2833 in order.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[3].columnItem.title, u"订阅"_s);
    QStringList subscribed;
    for (const ColumnItem &c : stored[3].childColumnsItem)
        subscribed << *c.classid;
    EXPECT_EQ(subscribed, (QStringList{"2811", "2812", "2813", "2833"}));
}

}
