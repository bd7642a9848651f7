/*
 * Tests that ModelMapper turns board JSON into typed models. Numbers become text in string fields,
 * and numeric text becomes numbers in int fields. Nested arrays become lists of item types, and an
 * absent or null value reads as absent. An index, a complaint detail with official replies and
 * comments, and a comment list are each mapped and spot-checked, along with objectClassInArray's
 * table of element types.
 */
#include "net/models/ComplainsDetailModel.h"
#include "net/models/PoliticsCommentModel.h"
#include "net/models/PoliticsModel.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

// Parses the JSON and returns its top-level object; text that is not a JSON object gives an empty
// object.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

TEST(BoardModels, IndexMapsHotTopicsAndItemsWithTheirPictures)
{
    // The "three" key, a plain string, must not stop the rest of the object from mapping.
    const QJsonObject data = object(R"({
        "one": [{"id": 7, "isNews": "1", "title": "夜班公交开通", "touch_url": "http://x/7", "views": 1200,
                 "imgs": [{"title": "首班车", "desc": "", "url": "http://x/a.jpg"}]}],
        "two": [
            {"id": "1001", "isNews": "0", "title": "路灯不亮", "zan": 12, "imgs": [{"url": "http://x/1.jpg"}]},
            {"id": "1002", "isNews": "0", "title": "排水沟堵塞", "imgs": [{"url": "http://x/2.jpg"}, {"url": "http://x/3.jpg"}]},
            {"id": "1003", "isNews": "0", "title": "公租房", "imgs": []}
        ],
        "three": "ignored"
    })");
    const PoliticsModel index = ModelMapper::fromJson<PoliticsModel>(data);
    ASSERT_EQ(index.one.size(), 1);
    const HotTopicItem &topic = index.one[0];
    // The number 7 reads as "7", and views 1200 as "1200".
    EXPECT_EQ(topic.id, "7");
    EXPECT_EQ(topic.views, "1200");
    EXPECT_EQ(topic.touch_url, "http://x/7");
    ASSERT_EQ(topic.imgs.size(), 1);
    EXPECT_EQ(topic.imgs[0].title, "首班车");
    EXPECT_EQ(topic.imgs[0].desc, "");
    // location is absent from the JSON, so it reads as empty.
    EXPECT_FALSE(topic.location);

    ASSERT_EQ(index.two.size(), 3);
    EXPECT_EQ(index.two[0].zan, "12");
    EXPECT_EQ(index.two[1].imgs.size(), 2);
    EXPECT_EQ(index.two[1].imgs[1].url, "http://x/3.jpg");
    EXPECT_TRUE(index.two[2].imgs.isEmpty());
    // objectClassInArray names the element type of each list field, here for one and two only.
    EXPECT_EQ((ModelMapper::objectClassInArray<PoliticsModel>()),
              (QMap<QString, QString>{{"one", "HotTopicItem"}, {"two", "PoliticsItem"}}));
}

TEST(BoardModels, DetailWithOfficialRepliesAndComments)
{
    // The fields mix types on purpose: width "300" is text but reads as int 300, while cmts_num 2
    // is a number but reads as "2". Only the second official reply has imgs.
    const QJsonObject data = object(R"({
        "id": "1001", "isPic": "1", "cmts_num": 2, "category": "投诉", "zan": "5",
        "imgs": [{"id": 0, "url": "http://x/1.jpg", "width": "300", "height": 320, "ref": "<!--IMG#0-->"}],
        "offical": [
            {"id": "r1", "name": "汐城市供电局", "content": "已安排抢修。"},
            {"id": "r2", "name": "汐城市城管局", "content": "已完成整改。",
             "imgs": [{"id": 1, "url": "http://x/r1.jpg"}, {"id": 2, "url": "http://x/r2.jpg"}]}
        ],
        "cmts": [{"cmtid": 91, "id": "1001", "author": "岑问网友", "content": "点赞"}]
    })");
    const ComplainsDetailModel detail = ModelMapper::fromJson<ComplainsDetailModel>(data);
    EXPECT_EQ(detail.isPic, 1);
    EXPECT_EQ(detail.cmts_num, "2");
    ASSERT_EQ(detail.imgs.size(), 1);
    EXPECT_EQ(detail.imgs[0].width, 300);
    EXPECT_EQ(detail.imgs[0].ref, "<!--IMG#0-->");
    ASSERT_EQ(detail.offical.size(), 2);
    EXPECT_TRUE(detail.offical[0].imgs.isEmpty());
    ASSERT_EQ(detail.offical[1].imgs.size(), 2);
    EXPECT_EQ(detail.offical[1].imgs[1].id, 2);
    ASSERT_EQ(detail.cmts.size(), 1);
    EXPECT_EQ(detail.cmts[0].cmtid, "91");

    // isPic that is not a number reads 0.
    EXPECT_EQ(ModelMapper::fromJson<ComplainsDetailModel>(object(R"({"isPic":"yes"})")).isPic, 0);
}

TEST(BoardModels, CommentListRecords)
{
    // listFromJson maps each array element. The null author reads as absent, and cmtid 1 becomes
    // "1".
    const auto comments = ModelMapper::listFromJson<PoliticsCommentModel>(QJsonDocument::fromJson(
        R"([{"cmtid": 1, "id": "1001", "title": "路灯不亮", "content": "修好了", "author": null}])").array());
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0].cmtid, "1");
    EXPECT_EQ(comments[0].title, "路灯不亮");
    EXPECT_FALSE(comments[0].author);
}

}
