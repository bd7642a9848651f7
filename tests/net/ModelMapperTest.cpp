/*
 * Checks ModelMapper's JSON mapping for the reply models: how loosely typed values become text or
 * integer fields, how list fields map to their element classes, IndexNewsItemModel's kind and
 * tracker helpers, archive round trips, the text description, and NewsItem's own attribute map.
 * parse turns a literal into a QJsonObject. Text that is not an object gives an empty one, so it
 * reads as if nothing was set.
 */
#include "net/ModelMapper.h"
#include "net/models/CityModel.h"
#include "net/models/ColumnModel.h"
#include "net/models/IndexNewsItemModel.h"
#include "net/models/NewsDetailImageModel.h"
#include "net/models/NewsItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// How one reply value lands in one field: the text fields as optional texts, the integer
// fields as integers.
TEST(ModelMapper, IndexNewsItemCoercionTable)
{
    using Text = std::optional<QString>;
    // Numbers and booleans become their text: 1.5 reads "1.5" and true reads "1". An empty string
    // stays set but empty, while null, arrays, objects or a missing key leave the optional unset.
    struct TextCase { const char *json; Text IsAtlas; Text ID; Text title; };
    const TextCase texts[] = {
        {R"({"IsAtlas":1})", "1", {}, {}},
        {R"({"IsAtlas":"1"})", "1", {}, {}},
        {R"({"ID":123456789})", {}, "123456789", {}},
        {R"({"ID":1.5})", {}, "1.5", {}},
        {R"({"ID":true})", {}, "1", {}},
        {R"({"title":""})", {}, {}, ""},
        {R"({"title":null})", {}, {}, {}},
        {R"({"title":["a"]})", {}, {}, {}},
        {R"({"title":{"a":1}})", {}, {}, {}},
        {R"({})", {}, {}, {}},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(c.json);
        const auto m = ModelMapper::fromJson<IndexNewsItemModel>(parse(c.json));
        EXPECT_EQ(m.IsAtlas, c.IsAtlas);
        EXPECT_EQ(m.ID, c.ID);
        EXPECT_EQ(m.title, c.title);
    }

    // Integer fields take numbers, booleans and texts holding a whole number after trimming, so "
    // 7 " gives 7. Partly numeric or empty texts give 0, and 3.9 truncates to 3 rather than
    // rounding.
    struct IntCase { const char *json; qint64 IsBigPic; qint64 tnum; qint64 Hits; };
    const IntCase ints[] = {
        {R"({"IsBigPic":"1"})", 1, 0, 0},
        {R"({"IsBigPic":1})", 1, 0, 0},
        {R"({"tnum":"12"})", 0, 12, 0},
        {R"({"tnum":" 7 "})", 0, 7, 0},
        {R"({"tnum":"abc"})", 0, 0, 0},
        {R"({"tnum":"12abc"})", 0, 0, 0},
        {R"({"tnum":""})", 0, 0, 0},
        {R"({"Hits":3.9})", 0, 0, 3},
        {R"({"Hits":-2})", 0, 0, -2},
        {R"({"Hits":null})", 0, 0, 0},
        {R"({"Hits":[1]})", 0, 0, 0},
        {R"({"IsBigPic":true})", 1, 0, 0},
        {R"({})", 0, 0, 0},
    };
    for (const auto &c : ints) {
        SCOPED_TRACE(c.json);
        const auto m = ModelMapper::fromJson<IndexNewsItemModel>(parse(c.json));
        EXPECT_EQ(m.IsBigPic, c.IsBigPic);
        EXPECT_EQ(m.tnum, c.tnum);
        EXPECT_EQ(m.Hits, c.Hits);
    }
}

TEST(ModelMapper, ListFieldsMapIntoTheirElementClassInOrder)
{
    // Elements that are not objects are dropped, so four entries give three models in order. An ID
    // of "x" maps to 0, and a missing ImageUrl stays unset.
    const auto m = ModelMapper::fromJson<IndexNewsItemModel>(parse(R"({
        "tuji": [
            {"ID": "7", "Title": "第一张", "ImageUrl": "/img/a.jpg", "Content": "码头的清晨"},
            "not a dictionary",
            {"ID": 8, "Title": "第二张"},
            {"ID": "x", "ImageUrl": "/img/c.jpg"}
        ],
        "jixing": [{"ID": 1, "Title": "iphone5", "ImageUrl": "/img/p.jpg"}]
    })"));
    ASSERT_EQ(m.tuji.size(), 3);
    EXPECT_EQ(m.tuji[0].ID, 7);
    EXPECT_EQ(m.tuji[0].Title, u"第一张"_s);
    EXPECT_EQ(m.tuji[0].Content, u"码头的清晨"_s);
    EXPECT_EQ(m.tuji[1].ID, 8);
    EXPECT_FALSE(m.tuji[1].ImageUrl);
    EXPECT_EQ(m.tuji[2].ID, 0);
    EXPECT_EQ(m.tuji[2].ImageUrl, u"/img/c.jpg"_s);
    ASSERT_EQ(m.jixing.size(), 1);
    EXPECT_EQ(m.jixing[0].Title, u"iphone5"_s);

    // A dictionary where a list belongs maps to nothing.
    EXPECT_TRUE(ModelMapper::fromJson<IndexNewsItemModel>(parse(R"({"tuji":{"ID":1}})")).tuji.isEmpty());

    // objectClassInArray names the element class used for each list field.
    const QMap<QString, QString> classes{{"tuji", "IndexAtlasItemModel"}, {"jixing", "IndexNewsPicType"}};
    EXPECT_EQ(IndexNewsItemModel::objectClassInArray(), classes);
}

TEST(ModelMapper, KindsAndTrackers)
{
    // Known IsAtlas codes map to named kinds. An unknown code such as "3" passes through as its
    // number, and an empty text gives 0.
    struct Case { const char *IsAtlas; qint64 kind; };
    const Case kinds[] = {
        {"0", IndexNewsItemModel::Article}, {"1", IndexNewsItemModel::PhotoSet},
        {"2", IndexNewsItemModel::Topic}, {"6", IndexNewsItemModel::WebPage},
        {"7", IndexNewsItemModel::Advert}, {"9", IndexNewsItemModel::Vote},
        {"10", IndexNewsItemModel::LiveRoom}, {"11", IndexNewsItemModel::AffairsClick},
        {"3", 3}, {"", 0},
    };
    for (const auto &c : kinds) {
        SCOPED_TRACE(c.IsAtlas);
        IndexNewsItemModel m;
        m.IsAtlas = QString::fromUtf8(c.IsAtlas);
        EXPECT_EQ(m.kind(), c.kind);
    }
    IndexNewsItemModel none;
    EXPECT_EQ(none.kind(), 0);
    EXPECT_FALSE(none.isDirect());
    EXPECT_FALSE(none.isBigPicRow());
    EXPECT_FALSE(none.hasImpTracker());
    EXPECT_FALSE(none.hasClkTracker());

    // IsDirect and IsBigPic count only when they equal 1, whether sent as a number or as text; "0"
    // and 2 are both false.
    const auto live = ModelMapper::fromJson<IndexNewsItemModel>(parse(R"({"IsDirect":1,"IsBigPic":"1"})"));
    EXPECT_TRUE(live.isDirect());
    EXPECT_TRUE(live.isBigPicRow());
    const auto notLive = ModelMapper::fromJson<IndexNewsItemModel>(parse(R"({"IsDirect":"0","IsBigPic":2})"));
    EXPECT_FALSE(notLive.isDirect());
    EXPECT_FALSE(notLive.isBigPicRow());

    struct Tracker { const char *address; bool imp; bool clk; };
    // Of these addresses, only "http:/" counts as a tracker; the empty text and "http:" alone do
    // not.
    const Tracker trackers[] = {{"", false, false}, {"http:", false, false}, {"http:/", true, true}};
    for (const auto &t : trackers) {
        SCOPED_TRACE(t.address);
        IndexNewsItemModel m;
        m.imptracker = m.clktracker = QString::fromUtf8(t.address);
        EXPECT_EQ(m.hasImpTracker(), t.imp);
        EXPECT_EQ(m.hasClkTracker(), t.clk);
    }
}

// Archiving keeps unset apart from empty, numbers as numbers and nested lists.
TEST(ModelMapper, ArchiveRoundTripKeepsTypes)
{
    // The round trip keeps the empty title apart from the unset pic. toJson writes IsBigPic, an
    // integer field, as a number and IsAtlas, set from the number 1, as text, and it leaves unset
    // fields out. Text that is not JSON unarchives to nothing.
    auto m = ModelMapper::fromJson<IndexNewsItemModel>(parse(R"({
        "ID": "1001", "IsAtlas": 1, "title": "", "IsBigPic": "1", "tnum": 3, "Hits": 99,
        "tuji": [{"ID": 1, "Title": "a"}, {"ID": 2, "Content": "b"}]
    })"));
    const QByteArray archived = ModelMapper::archive(m);
    const auto back = ModelMapper::unarchive<IndexNewsItemModel>(archived);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
    EXPECT_EQ(back->title, QString(""));
    EXPECT_FALSE(back->pic);
    EXPECT_FALSE(ModelMapper::unarchive<IndexNewsItemModel>("not json"));

    const QJsonObject json = ModelMapper::toJson(m);
    EXPECT_TRUE(json.value("IsBigPic").isDouble());
    EXPECT_TRUE(json.value("IsAtlas").isString());
    EXPECT_FALSE(json.contains("pic"));
    EXPECT_EQ(json.value("tuji").toArray().size(), 2);

    // Nested models survive too.
    ColumnModel group;
    group.columnItem.classid = "2361";
    group.columnItem.title = u"要闻"_s;
    ColumnItem child;
    child.classid = "2362";
    child.parentId = "2361";
    group.childColumnsItem = {child};
    EXPECT_EQ(ModelMapper::unarchive<ColumnModel>(ModelMapper::archive(group)), group);
}

TEST(ModelMapper, DescriptionListsEveryField)
{
    // describe prints the class name, then each field as [name=value] separated by two spaces.
    // Unset texts print as nil and integers print their value, 0 included.
    CityModel city;
    city.cityid = "2390";
    city.cityname = u"岚溪"_s;
    EXPECT_EQ(ModelMapper::describe(city), u"CityModel:{ [cityid=2390]  [cityname=岚溪]  [lbo=nil] }"_s);

    NewsDetailImageModel picture;
    picture.width = 300;
    EXPECT_TRUE(ModelMapper::describe(picture).contains(u" [width=300] "));
    EXPECT_TRUE(ModelMapper::describe(picture).contains(u" [height=0] "));
}

TEST(ModelMapper, NewsItemOlderMapSkipsPropertiesItDoesNotHave)
{
    // ID becomes newsID as text, title maps directly, and the tuji list fills picList with one
    // entry.
    NewsItem item;
    item.setAttributes(parse(R"({"ID": 77, "title": "旧版", "EID": "9", "absContent": "x",
                                 "tuji": [{"title": "p"}]})"));
    EXPECT_EQ(item.newsID, QString("77"));
    EXPECT_EQ(item.title, u"旧版"_s);
    EXPECT_FALSE(item.absContent); // mapped to a property the record does not have
    EXPECT_EQ(item.picList.size(), 1);
}

}
