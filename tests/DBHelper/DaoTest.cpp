/*
 * Exercises the list, banner, single-reply, detail and topic caches, reading back through each
 * DAO's getters and, where row counts matter, through a separate SQLite connection to qel.sqlite.
 * Every test starts with no stored data, because the fixture's FreshDataFolder is a member built
 * anew for each test. The last fixture runs against a served news list: it fetches two pages and
 * replaces the cached column with each in turn. It then checks that the cache equals the newest
 * reply, both as raw JSON and after mapping to IndexNewsItemModel.
 */
#include "DBHelper/ColumnNewsListDao.h"
#include "DBHelper/ComplainDetailDao.h"
#include "DBHelper/FocusNewsListDao.h"
#include "DBHelper/IndexNewsListDao.h"
#include "DBHelper/LeftViewDao.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/PoliticsIndexDao.h"
#include "DBHelper/Stores.h"
#include "DBHelper/TopicListDao.h"
#include "net/NetRequestUtils.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/core/DataFolders.h"
#include "platform/core/JsonView.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a minimal list item. An undefined id leaves the ID key out entirely, while Null, empty
// text or a number are inserted as given, so tests can tell a missing key from a present but odd
// one.
QJsonObject newsItem(const QJsonValue &id, const QString &title = u"标题"_s)
{
    QJsonObject o{{"title", title}, {"IsAtlas", "0"}};
    if (!id.isUndefined())
        o.insert("ID", id);
    return o;
}

// Reduces items to their titles in stored order, so one comparison checks both membership and
// order; an item whose title is absent or not text adds an empty string.
QStringList titles(const QJsonArray &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i.toObject().value("title").toString();
    return out;
}

class DaoTest : public ::testing::Test
{
protected:
    // Constructed for each test, so every case begins without database files.
    FreshDataFolder data;
};

TEST_F(DaoTest, ItemsWithoutIdAreRefusedAndTheRestStored)
{
    // Of the five items only the undefined and the null ids are dropped. The numeric id 3 and the
    // empty text id are both kept, so the titles read back are a, c and "empty id", in save order.
    IndexNewsListDao::saveNewsList({newsItem("1", "a"), newsItem(QJsonValue::Undefined, "no id"), newsItem(3, "c"),
                                    newsItem(QJsonValue::Null, "null id"), newsItem("", "empty id")},
                                   u"2361"_s);
    EXPECT_EQ(titles(IndexNewsListDao::getNewsListByClassid(u"2361"_s)), (QStringList{"a", "c", "empty id"}));
    // Without a column id nothing can be stored.
    IndexNewsListDao::saveNewsList({newsItem("9")}, std::nullopt);
    EXPECT_TRUE(IndexNewsListDao::getNewsListByClassid(std::nullopt).isEmpty());
}

TEST_F(DaoTest, ListCachesReadTheFirstTenInSavedOrderPerColumn)
{
    // Ids 100 to 111 carry titles 0 to 11, so each title also gives its save position.
    QJsonArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(newsItem(QString::number(100 + i), QString::number(i)));
    IndexNewsListDao::saveNewsList(twelve, u"2361"_s);
    IndexNewsListDao::saveNewsList({newsItem("7", "other")}, u"2365"_s);

    const QStringList firstTen{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Only ten of the twelve come back: the first ten saved.
    EXPECT_EQ(titles(IndexNewsListDao::getNewsListByClassid(u"2361"_s)), firstTen);
    EXPECT_TRUE(ColumnNewsListDao::getNewsListByClassid(u"2361"_s).isEmpty()); // its own table

    // The two-argument delete removes only item 100, titled 0, so the next read starts at 1; the
    // one-argument delete below clears the whole column.
    IndexNewsListDao::deleteNewsListByClassid(u"2361"_s, u"100"_s);
    EXPECT_EQ(titles(IndexNewsListDao::getNewsListByClassid(u"2361"_s)).first(), "1");
    IndexNewsListDao::deleteNewsListByClassid(u"2361"_s);
    EXPECT_TRUE(IndexNewsListDao::getNewsListByClassid(u"2361"_s).isEmpty());
    // Column 2365 survives the column-wide delete of 2361.
    EXPECT_EQ(titles(IndexNewsListDao::getNewsListByClassid(u"2365"_s)), QStringList{"other"});

    // The column cache has the same cap: twelve saved, ten read.
    ColumnNewsListDao::saveNewsList(twelve, u"2366"_s);
    EXPECT_EQ(ColumnNewsListDao::getNewsListByClassid(u"2366"_s).size(), 10);
}

TEST_F(DaoTest, BannersAreKeptByBannerId)
{
    QJsonArray six;
    for (int i = 0; i < 6; ++i)
        six.append(newsItem(QString::number(i), QString::number(i)));
    // Saved under banner id 2691 with class id 2361; four of the six come back, and a lookup by
    // the class id finds nothing.
    FocusNewsListDao::saveFocusNewsList(six, u"2691"_s, u"2361"_s);
    EXPECT_EQ(titles(FocusNewsListDao::getFocusNewsListByLunboid(u"2691"_s)), (QStringList{"0", "1", "2", "3"}));
    EXPECT_TRUE(FocusNewsListDao::getFocusNewsListByLunboid(u"2361"_s).isEmpty());
    FocusNewsListDao::deleteFocusNewsListByClassid(u"2361"_s); // the key is the banner id
    // Deleting by 2361 matched nothing, so all four remain.
    EXPECT_EQ(FocusNewsListDao::getFocusNewsListByLunboid(u"2691"_s).size(), 4);
    FocusNewsListDao::deleteFocusNewsListByClassid(u"2691"_s);
    EXPECT_TRUE(FocusNewsListDao::getFocusNewsListByLunboid(u"2691"_s).isEmpty());
}

// Stored dictionaries come back with their types: numbers stay numbers, texts stay texts,
// nulls stay null, nested lists keep their order.
TEST_F(DaoTest, StoredDictionariesRoundTripWithTheirTypes)
{
    // Covers an integer next to a numeric text, 2^53−1 as the largest integer a double holds
    // exactly, a fraction, a boolean, a null, and escapes and an emoji in text. It also has a
    // nested array mixing objects, nulls and arrays, plus an empty object and an empty array.
    const QJsonObject item = QJsonDocument::fromJson(R"({
        "ID": "2361001", "IsBigPic": 1, "IsAtlas": "1", "Hits": 9007199254740991, "ratio": 0.25,
        "flag": true, "DID": null, "title": "栖屿 \"引号\" \\ 反斜杠 😀",
        "tuji": [{"ID": 1, "Title": "a"}, {"ID": "2", "Title": null}, [1, "1", null]],
        "empty": {}, "none": []
    })").object();
    // A parse failure would give an empty object and make the round-trip comparison pass
    // trivially.
    ASSERT_FALSE(item.isEmpty());
    IndexNewsListDao::saveNewsList({item}, u"2361"_s);
    const QJsonArray back = IndexNewsListDao::getNewsListByClassid(u"2361"_s);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].toObject(), item);
    // 1 and "1" are not merged on the way back: one stays a double, the other a string.
    EXPECT_TRUE(back[0].toObject().value("IsBigPic").isDouble());
    EXPECT_TRUE(back[0].toObject().value("IsAtlas").isString());
    EXPECT_TRUE(back[0].toObject().value("DID").isNull());

    // Single replies may be any value, lists and scalars included.
    for (const QJsonValue &v : {QJsonValue(item), QJsonValue(QJsonArray{1, "x", QJsonValue::Null}),
                                QJsonValue(u"文本"_s), QJsonValue(42.5), QJsonValue(false)}) {
        // Each save replaces the previous iteration's value, so the getter returns exactly the
        // last one, whether object, array, text, number or false.
        LeftViewDao::saveLeftViewData(v);
        EXPECT_EQ(LeftViewDao::getLeftViewData(), v);
    }
}

TEST_F(DaoTest, SingleReplyCachesServeTheNewestCopy)
{
    // An empty optional means nothing is stored.
    EXPECT_FALSE(PoliticsIndexDao::getPoliticsIndex());
    PoliticsIndexDao::savePoliticsIndex(QJsonObject{{"v", 1}});
    PoliticsIndexDao::savePoliticsIndex(QJsonObject{{"v", 2}});
    // After two saves only the newest copy is served.
    EXPECT_EQ(PoliticsIndexDao::getPoliticsIndex(), QJsonValue(QJsonObject{{"v", 2}}));
    PoliticsIndexDao::savePoliticsIndex(QJsonValue::Null); // nothing to store
    // The refused null save leaves the previous copy in place rather than clearing it.
    EXPECT_EQ(PoliticsIndexDao::getPoliticsIndex(), QJsonValue(QJsonObject{{"v", 2}}));
    PoliticsIndexDao::deletePoliticsIndex();
    EXPECT_FALSE(PoliticsIndexDao::getPoliticsIndex());

    PhotographDao::savePhotographIndex(QJsonArray{1});
    PhotographDao::savePhotographIndex(QJsonArray{2});
    EXPECT_EQ(PhotographDao::getPhotographIndex(), QJsonValue(QJsonArray{2}));
    // Photograph saves do not reach the left-view table, so its getter still finds nothing.
    EXPECT_FALSE(LeftViewDao::getLeftViewData()); // a table of its own
}

// A copy replaces the stored ones in one transaction: when the new copy cannot be stored (a null
// one, refused after the old rows were deleted) the old copy is still there, never an empty table.
TEST_F(DaoTest, ReplacingAStoredCopyIsAllOrNothing)
{
    // Pairs each table name with its replace and get functions, so the same all-or-nothing checks
    // run on both stores.
    struct Store {
        const char *table;
        bool (*replace)(const QJsonValue &);
        std::optional<QJsonValue> (*get)();
    };
    const Store stores[] = {
        {"qel_leftview_data", LeftViewDao::replaceLeftViewData, LeftViewDao::getLeftViewData},
        {"qel_photograph_index", PhotographDao::replacePhotographIndex, PhotographDao::getPhotographIndex},
    };
    // Opens a connection of its own on every call and counts rows directly, without going through
    // the DAO's reads; the table name comes from the stores array.
    auto rows = [](const char *table) {
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString());
        return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    };
    for (const Store &s : stores) {
        // Labels any failure with the table name.
        SCOPED_TRACE(s.table);
        EXPECT_TRUE(s.replace(QJsonObject{{"v", 1}}));
        EXPECT_TRUE(s.replace(QJsonObject{{"v", 2}}));
        // Two replaces leave one row, not two.
        EXPECT_EQ(rows(s.table), 1);
        // The null replace reports failure, and the stored value and the single row both remain.
        EXPECT_FALSE(s.replace(QJsonValue::Null));
        EXPECT_EQ(s.get(), QJsonValue(QJsonObject{{"v", 2}}));
        EXPECT_EQ(rows(s.table), 1);
    }
}

TEST_F(DaoTest, DetailCopiesNeedTheirIds)
{
    const QJsonObject article{{"ID", "2361001"}, {"title", u"海堤加固完工"_s}, {"Hits", 12}};
    // A detail without an ID key is refused, so nothing is found for it.
    NewsDetailDao::saveNewsDetail(QJsonObject{{"title", "no id"}}, u"2361"_s, u"2361002"_s);
    EXPECT_FALSE(NewsDetailDao::getNewsDetailByClassid(u"2361"_s, u"2361002"_s));
    // A missing column id is refused as well.
    NewsDetailDao::saveNewsDetail(article, std::nullopt, u"2361001"_s);
    EXPECT_FALSE(NewsDetailDao::getNewsDetailByClassid(std::nullopt, u"2361001"_s));

    NewsDetailDao::saveNewsDetail(article, u"2361"_s, u"2361001"_s);
    // A second save for the same column and item does not overwrite the stored copy.
    NewsDetailDao::saveNewsDetail(QJsonObject{{"ID", "2361001"}, {"title", "later"}}, u"2361"_s, u"2361001"_s);
    EXPECT_EQ(NewsDetailDao::getNewsDetailByClassid(u"2361"_s, u"2361001"_s), article); // the first copy
    // The column id is part of the key: the same item under 2365 is not found.
    EXPECT_FALSE(NewsDetailDao::getNewsDetailByClassid(u"2365"_s, u"2361001"_s));
    NewsDetailDao::deleteNewsDetailByClassid(u"2361"_s, u"2361001"_s);
    EXPECT_TRUE(NewsDetailDao::getNewsDetailByClassid(u"2361"_s, u"2361001"_s));

    const QJsonObject complaint{{"id", 88}, {"title", u"路灯不亮"_s}};
    ComplainDetailDao::saveComplainDetail(QJsonObject{{"ID", 89}}, u""_s, u"89"_s); // board items use `id`
    EXPECT_FALSE(ComplainDetailDao::getComplainDetailByNewsid(u""_s, u"89"_s));
    ComplainDetailDao::saveComplainDetail(complaint, u""_s, u"88"_s);
    // The first argument plays no part in this lookup: any value, or none, finds the complaint
    // saved with an empty one.
    EXPECT_EQ(ComplainDetailDao::getComplainDetailByNewsid(u"anything"_s, u"88"_s), complaint);
    EXPECT_EQ(ComplainDetailDao::getComplainDetailByNewsid(std::nullopt, u"88"_s), complaint);
}

TEST_F(DaoTest, TopicRowsCarryTheirHead)
{
    // No head exists before the first save.
    EXPECT_FALSE(TopicListDao::getTopicModelByTopicid(u"5"_s));
    // One call stores both the items and the topic's head: picture, description, share url and
    // share title.
    TopicListDao::saveTopicList({newsItem("1", "a"), newsItem("2", "b")}, u"5"_s, u"/img/tea.jpg"_s, u"茶山专题"_s,
                                u"http://127.0.0.1/share"_s, u"分享标题"_s);
    EXPECT_EQ(titles(TopicListDao::getTopicListByTopicid(u"5"_s)), (QStringList{"a", "b"}));
    const auto head = TopicListDao::getTopicModelByTopicid(u"5"_s);
    ASSERT_TRUE(head);
    // The head's classID is the topic id given at save.
    EXPECT_EQ(head->classID, u"5"_s);
    EXPECT_EQ(head->topicdesc, u"茶山专题"_s);
    EXPECT_EQ(head->sharetitle, u"分享标题"_s);
    EXPECT_EQ(head->shareurl, u"http://127.0.0.1/share"_s);
    TopicListDao::deleteTopicListByZtid(u"5"_s);
    EXPECT_TRUE(TopicListDao::getTopicListByTopicid(u"5"_s).isEmpty());
}

// After the cache is cleared (stores closed, file deleted) each class opens a new file with
// its tables on its next use.
TEST_F(DaoTest, StoresReopenAfterTheFileIsDeleted)
{
    IndexNewsListDao::saveNewsList({newsItem("1")}, u"2361"_s);
    LeftViewDao::saveLeftViewData(QJsonObject{{"a", 1}});
    Stores::removeDatabaseFiles({"qel.sqlite"});
    ASSERT_FALSE(QFile::exists(DataFolders::documentsFile("qel.sqlite")));
    EXPECT_TRUE(IndexNewsListDao::getNewsListByClassid(u"2361"_s).isEmpty());
    EXPECT_FALSE(LeftViewDao::getLeftViewData());
    // This save lands in the recreated file and is the only row there.
    IndexNewsListDao::saveNewsList({newsItem("2", "again")}, u"2361"_s);
    EXPECT_EQ(titles(IndexNewsListDao::getNewsListByClassid(u"2361"_s)), QStringList{"again"});
}

// A served page is cached and read back as the screens do; each refresh replaces the cache.
class ListCacheServerTest : public ServerTest
{
protected:
    // Requests page `page` of column 2388, ten items per page, and returns the array at data.value
    // of the reply.
    QJsonArray fetch(int page)
    {
        const JsonView reply(NetRequestUtils::requestServerByPost(
            contentScriptUrl(), {{"action", "get_news_list"}, {"classid", "2388"}, {"page", QString::number(page)},
                                 {"limit", "10"}, {"version", "3.9"}}));
        return reply["data"]["value"].list();
    }
    // Clears the column before saving, so the cache holds only the items just given.
    void replace(const QJsonArray &items)
    {
        IndexNewsListDao::deleteNewsListByClassid(u"2388"_s);
        IndexNewsListDao::saveNewsList(items, u"2388"_s);
    }
};

TEST_F(ListCacheServerTest, NewestReplyWinsAndMapsLikeTheReply)
{
    const QJsonArray first = fetch(0);
    // A full page of ten shows the server answered before anything is cached.
    ASSERT_EQ(first.size(), 10);
    replace(first);
    const QJsonArray second = fetch(1);
    replace(second);
    const QJsonArray cached = IndexNewsListDao::getNewsListByClassid(u"2388"_s);
    // The cache equals the second page exactly, so none of the first page's items remain.
    EXPECT_EQ(cached, second);
    // Mapping both through IndexNewsItemModel gives equal lists, so the cached JSON serves the
    // screens as the reply would.
    EXPECT_EQ(ModelMapper::listFromJson<IndexNewsItemModel>(cached),
              ModelMapper::listFromJson<IndexNewsItemModel>(second));
}

}
