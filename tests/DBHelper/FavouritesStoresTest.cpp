/*
 * Tests the favourites store, board favourites and likes, article and photo likes, search
 * histories and advert markers, each against a fresh data folder. Favourites are saved through
 * NewsDetailCollectDao with a news type, which decides whether a row is listed and whether its
 * detail comes back with it. The fixture's helpers save rows without a detail and flatten a list
 * to type:title strings for one comparison. Advert markers live in their own file,
 * qelAdvert.sqlite, which advertMarkerRows reads with a read-only connection to check the stored
 * pairs and their order.
 */
#include "DBHelper/AdvertMarkers.h"
#include "DBHelper/KeywordHistory.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "DBHelper/Stores.h"
#include "platform/core/DataFolders.h"
#include "support/TestSupport.h"

#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

using Text = std::optional<QString>;

class FavouritesStoresTest : public ::testing::Test
{
protected:
    // Flattens each favourite to newsType:title, with "-" for a missing part, so a single
    // comparison checks types, titles and order.
    static QStringList types(const QList<CollectItemModel> &list)
    {
        QStringList out;
        for (const CollectItemModel &item : list)
            out << item.newsType.value_or("-") + u':' + item.title.value_or("-");
        return out;
    }
    // Saves a favourite with an undefined detail, the type passed for both type arguments, the
    // title, and an empty picture.
    static void saveBare(const char *classId, const char *newsId, const char *type, const char *title)
    {
        NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QString::fromUtf8(classId), QString::fromUtf8(newsId),
                                             QString::fromUtf8(type), QString::fromUtf8(type),
                                             QString::fromUtf8(title), QString());
    }

    FreshDataFolder data;
};

TEST_F(FavouritesStoresTest, ListShowsWhatCanBeReopenedNewestFirst)
{
    const QJsonObject article{{"ID", 501}, {"title", "滨海路路灯修复"}, {"pic", "http://x/a.jpg"}, {"Content", "..."}};
    const QJsonObject photoSet{{"ID", "601"}, {"title", "梯田新绿"}, {"pic", "http://x/p.jpg"}, {"IsAtlas", 1},
                               {"tuji", QJsonArray{QJsonObject{{"ID", 1}}, QJsonObject{{"ID", 2}}}}};
    saveBare("21", "500", "normal", "先收藏后加载");                       // no detail: listed by its title
    // With a detail present, the listed title comes from the detail's title, not from the title
    // argument.
    NewsDetailCollectDao::saveNewsDetail(article, "21", "501", "normal", "normal", "unused", "unused");
    NewsDetailCollectDao::saveNewsDetail(photoSet, "22", "601", "newspic", "newspic", QString(), QString());
    // A topic favourite is keyed by its column id 3001 with an empty news id.
    saveBare("3001", "", "newstopic", "夜班公交专题");
    saveBare("23", "701", "newsvote", "公园开放时间");
    saveBare("24", "801", "newslive", "龙舟赛直播");
    // None of this and the next two rows appears in the list below: the netchain and other types,
    // and a normal detail without an ID.
    saveBare("25", "901", "netchain", "外链");
    saveBare("26", "902", "other", "别的");
    NewsDetailCollectDao::saveNewsDetail(QJsonObject{{"title", "no id"}}, "27", "903", "normal", "normal", {}, {});

    const QList<CollectItemModel> list = NewsDetailCollectDao::getAllCollectNewsDetail();
    // Newest first: the listed rows come in the reverse of their save order.
    EXPECT_EQ(types(list), (QStringList{"newslive:龙舟赛直播", "newsvote:公园开放时间", "newstopic:夜班公交专题",
                                        "newspic:梯田新绿", "normal:滨海路路灯修复",
                                        "normal:先收藏后加载"}));
    // The photo set keeps its detail and also gets an item model built from it, with both tuji
    // entries; idstr is its text ID.
    const CollectItemModel &set = list[3];
    EXPECT_EQ(set.newsdetail, photoSet);
    ASSERT_TRUE(set.itemModel);
    EXPECT_EQ(set.itemModel->tuji.size(), 2);
    EXPECT_EQ(set.idstr, "601");
    // The article keeps its detail but gets no item model; its numeric ID 501 becomes the text
    // idstr, and its picture comes from the detail's pic.
    const CollectItemModel &normal = list[4];
    EXPECT_EQ(normal.newsdetail, article);
    EXPECT_FALSE(normal.itemModel);
    EXPECT_EQ(normal.idstr, "501");
    EXPECT_EQ(normal.picurl, "http://x/a.jpg");
    // The vote favourite was saved without a detail, so both its detail and its picture are empty.
    EXPECT_TRUE(list[1].newsdetail.isEmpty());
    EXPECT_EQ(list[1].picurl, "");

    // The bare "normal" row is there for the detail screen's button.
    const auto bare = NewsDetailCollectDao::getNewsDetailByClassid("21", "500", "normal");
    // The bare row is found, with its news id as idstr and an empty detail.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->idstr, "500");
    EXPECT_TRUE(bare->newsdetail.isEmpty());
    // The detail comes along only for article types.
    EXPECT_EQ(NewsDetailCollectDao::getNewsDetailByClassid("21", "501", "topic_news")->newsdetail, article);
    // The row saved as normal is found under any type here; with type newslive it comes back
    // without its detail.
    EXPECT_TRUE(NewsDetailCollectDao::getNewsDetailByClassid("21", "501", "newslive")->newsdetail.isEmpty());
}

TEST_F(FavouritesStoresTest, TopicPictureAndTopicLookup)
{
    // The picture is given both in the detail and as the argument.
    NewsDetailCollectDao::saveTopicNewsDetail(QJsonObject{{"ID", "5"}, {"title", "t"}, {"pic", "from detail"}}, "21",
                                              "5", "topic_news", "topic_news", QString(), "from argument");
    // For topic saves the picture argument wins over the detail's pic.
    EXPECT_EQ(NewsDetailCollectDao::getNewsDetailByClassid("21", "5", "topic_news")->picurl, "from argument");

    // An article favourite whose column id equals a topic id does not make the topic a favourite.
    EXPECT_FALSE(NewsDetailCollectDao::getTopicByClassid("21", "newstopic"));
    saveBare("21", "", "newstopic", "专题");
    const auto topic = NewsDetailCollectDao::getTopicByClassid("21", "newstopic");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title, "专题");

    // Deleting with an empty news id removes only the topic row; the article with news id 5 stays
    // and is found even with type normal.
    NewsDetailCollectDao::deleteNewsDetailByClassid("21", "");
    EXPECT_FALSE(NewsDetailCollectDao::getTopicByClassid("21", "newstopic"));
    EXPECT_TRUE(NewsDetailCollectDao::getNewsDetailByClassid("21", "5", "normal"));
    // A topic favourite without its id is refused.
    NewsDetailCollectDao::saveNewsDetail(QJsonValue(), std::nullopt, "", "newstopic", "newstopic", "x", "y");
    // Only the article favourite remains: the topic was deleted above and the one without an id
    // was not added.
    EXPECT_EQ(NewsDetailCollectDao::getAllCollectNewsDetail().size(), 1);
}

TEST_F(FavouritesStoresTest, BoardFavouritesAndLikes)
{
    const QJsonObject detail{{"id", 1001}, {"title", "路灯不亮"}, {"category", "投诉"}, {"location", "汐城市"}};
    // With a detail given, the listed title, category and location come from its title, category
    // and location fields.
    PoliticsDetailDao::saveCollectPoliticsDetail(detail, "1001", "0", "unused", "unused", "unused", "unused");
    // Saved without a detail, this entry is listed with no title.
    PoliticsDetailDao::saveCollectPoliticsDetail(QJsonValue(), "2001", "1", "t", "p", "c", "l");
    // A detail without an id is not listed.
    PoliticsDetailDao::saveCollectPoliticsDetail(QJsonObject{{"title", "no id"}}, "3001", "0", {}, {}, {}, {});

    const QList<PoliticsItem> all = PoliticsDetailDao::getAllCollectPoliticsDetail();
    ASSERT_EQ(all.size(), 2);
    // Newest first: 2001 was saved after 1001.
    EXPECT_EQ(all[0].id, "2001");
    EXPECT_FALSE(all[0].title);
    EXPECT_EQ(all[1].id, "1001");
    EXPECT_EQ(all[1].title, "路灯不亮");
    EXPECT_EQ(all[1].isNews, "0");
    EXPECT_EQ(all[1].cat_name, "投诉");
    EXPECT_EQ(all[1].location, "汐城市");

    // A single lookup by news id and kind returns the title but no category, unlike the full list.
    const auto one = PoliticsDetailDao::getCollectPoliticsDetailByNewsid("1001", "0");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "路灯不亮");
    EXPECT_FALSE(one->cat_name);
    // The second argument is part of the key: the same news id under kind 1 is not found.
    EXPECT_FALSE(PoliticsDetailDao::getCollectPoliticsDetailByNewsid("1001", "1"));
    PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId("1001", "0");
    EXPECT_FALSE(PoliticsDetailDao::getCollectPoliticsDetailByNewsid("1001", "0"));

    // Likes are keyed by both arguments: changing either one makes the check fail.
    PoliticsDetailDao::savePoliticsZan("1001", "0");
    EXPECT_TRUE(PoliticsDetailDao::isPoliticsZan("1001", "0"));
    EXPECT_FALSE(PoliticsDetailDao::isPoliticsZan("1001", "1"));
    EXPECT_FALSE(PoliticsDetailDao::isPoliticsZan("1002", "0"));
}

TEST_F(FavouritesStoresTest, ArticleAndPhotoLikesIgnoreTheNewsType)
{
    // Saved with an empty news type; the checks below pass with another type or with none, while a
    // different column id fails.
    NewsDetailDao::saveNewsDetailZan("501", "21", "");
    EXPECT_TRUE(NewsDetailDao::isNewsDetailZan("501", "21", "normal"));
    EXPECT_TRUE(NewsDetailDao::isNewsDetailZan("501", "21", std::nullopt));
    EXPECT_FALSE(NewsDetailDao::isNewsDetailZan("501", "22", ""));
    // Article likes and photo likes are kept apart.
    EXPECT_FALSE(PhotographDao::isPhotographZan("501", "21", ""));

    PhotographDao::savePhotographZan("801", "31", "");
    EXPECT_TRUE(PhotographDao::isPhotographZan("801", "31", "x"));
    EXPECT_FALSE(PhotographDao::isPhotographZan("801", "32", ""));
    // A like without its column id is refused.
    PhotographDao::savePhotographZan("802", std::nullopt, "");
    EXPECT_FALSE(PhotographDao::isPhotographZan("802", std::nullopt, ""));
}

TEST_F(FavouritesStoresTest, SearchHistoryKeepsFiveNewestByFirstSearch)
{
    EXPECT_TRUE(SearchDao::getAllKeywordItemFromDB().isEmpty());
    // Callers store a keyword only when it is not there yet.
    const auto search = [](const QString &keyword) {
        if (!SearchDao::getKeywordItemByObject(keyword))
            SearchDao::addKeywordItem({std::nullopt, keyword});
    };
    // The lookup before each add skips the second 路灯, so five distinct keywords are stored.
    for (const QString &k : {"路灯", "路灯", "公交", "医保", "公租房", "龙舟"})
        search(k);
    QStringList shown;
    for (const KeywordItem &item : SearchDao::getAllKeywordItemFromDB())
        shown << item.keyword.value_or("-");
    // Newest first, and all five stored keywords are shown.
    EXPECT_EQ(shown, (QStringList{"龙舟", "公租房", "医保", "公交", "路灯"}));
    // After a sixth keyword the list still shows five, ending at 公交. 路灯 is no longer shown, yet
    // the lookup still finds its row, with id 1 from the first add.
    search("夜市");
    EXPECT_EQ(SearchDao::getAllKeywordItemFromDB().size(), 5);
    EXPECT_EQ(SearchDao::getAllKeywordItemFromDB().last().keyword, "公交");
    const auto found = SearchDao::getKeywordItemByObject(QStringLiteral("路灯"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->_id, "1");

    // The tip-off search history is separate and stays empty.
    EXPECT_TRUE(TipoffSearchDao::getAllKeywordItemFromDB().isEmpty());
    SearchDao::clearAllKeywordListItem();
    EXPECT_TRUE(SearchDao::getAllKeywordItemFromDB().isEmpty());
}

// The rows of the news lists' marker table, read from the file: "item@column" in order.
QString advertMarkerRows()
{
    QStringList rows;
    // A read-only connection of its own, so the check sees what is in the file.
    SQLite::Database db(DataFolders::documentsFile("qelAdvert.sqlite").toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement st(db, "SELECT idstr, classidstr FROM qel_advert_news_list ORDER BY id");
    while (st.executeStep())
        rows << QString::fromStdString(st.getColumn(0).getString()) + u'@' + QString::fromStdString(st.getColumn(1).getString());
    return rows.join(u' ');
}

TEST_F(FavouritesStoresTest, AdvertMarkersAreStoredOnceInTheirOwnFile)
{
    IndexAdvertNewsDao::saveAdvertNewsList("a1", "21");
    // Repeating a1@21 adds no row.
    IndexAdvertNewsDao::saveAdvertNewsList("a1", "21");
    IndexAdvertNewsDao::saveAdvertNewsList("a1", "22");
    IndexAdvertNewsDao::saveAdvertNewsList("21", "a1"); // the arguments the other way round are another pair
    // Saved again on a connection opened afresh: the check reads the file, not a memory of it.
    Stores::closeAll();
    // Still no duplicate after reopening.
    IndexAdvertNewsDao::saveAdvertNewsList("a1", "21");
    EXPECT_EQ(advertMarkerRows(), QStringLiteral("a1@21 a1@22 21@a1"));
    EXPECT_TRUE(IndexAdvertNewsDao::isExistsAdvertNewsItem("a1", "21"));
    EXPECT_FALSE(IndexAdvertNewsDao::isExistsAdvertNewsItem("a2", "21"));
    EXPECT_TRUE(QFile::exists(DataFolders::documentsFile("qelAdvert.sqlite")));
    // The delete takes the column first and the item second, so it removes a1@21 and leaves a1@22
    // and 21@a1.
    IndexAdvertNewsDao::deleteNewsListByClassid("21", "a1");
    EXPECT_FALSE(IndexAdvertNewsDao::isExistsAdvertNewsItem("a1", "21"));
    EXPECT_TRUE(IndexAdvertNewsDao::isExistsAdvertNewsItem("a1", "22"));
    EXPECT_EQ(advertMarkerRows(), QStringLiteral("a1@22 21@a1"));
}

}
