// The page builder over the app's own stores: the subscription tree and the like tables.
#include "DetailPageSupport.h"
#include "HtmlDom.h"

#include "DBHelper/DBUtils.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Builds the same three pages twice, before and after the data folder holds a subscribed column
// and like rows for these ids. What changes between the rounds is only what the stores hold, so
// each changed fragment is read from those stores.
TEST(PageStores, SubscriptionAndLikesComeFromTheStores)
{
    // The data folder starts empty, so the first round finds no column and no like for any id.
    FreshDataFolder data;
    auto context = HandleNewsDetail::Context::app();
    // An offset of 8 hours east of UTC is set on the context, so every page in this test is built
    // with the same time zone.
    context.zone = QTimeZone(8 * 3600);
    auto d = article(QStringLiteral("b"));
    d.support = QStringLiteral("0");
    auto item = boardItem(QStringLiteral("c"));
    item.zan = QStringLiteral("0");

    EXPECT_TRUE(HandleNewsDetail::getHTMLDetail(d, {}, {}, std::nullopt, false, 1.2, context).contains(u"+订阅"));
    EXPECT_TRUE(HtmlDom(HandleNewsDetail::getHTMLDetailVadOvovt(d, {}, false, 1.2, context)).byId(QStringLiteral("sub")));
    EXPECT_TRUE(HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, context).contains(u"share_sub_img"));

    // A column with the article's ClassID is what the subscription cell looks up, so adding it
    // turns "+订阅" into "已订阅".
    ColumnItem column;
    column.classid = d.ClassID;
    column.title = QStringLiteral("要闻");
    column.defults = QStringLiteral("1");
    column.parentId = QStringLiteral("1");
    DBUtils::sharedManager()->addSingleColumnItem(column);
    // Each page kind reads its own like table: news rows are keyed by id, class and "normal",
    // board rows by id and kind, and photograph rows by id and class with an empty type.
    NewsDetailDao::saveNewsDetailZan(d.ID, d.ClassID, QStringLiteral("normal"));
    PoliticsDetailDao::savePoliticsZan(item.id, item.isNews);
    PhotographDao::savePhotographZan(d.ID, d.ClassID, QString());

    EXPECT_TRUE(HandleNewsDetail::getHTMLDetail(d, {}, {}, std::nullopt, false, 1.2, context).contains(u"<a id=\"dy\">已订阅</a>"));
    const HtmlDom partner(HandleNewsDetail::getHTMLDetailVadOvovt(d, {}, false, 1.2, context));
    // Once liked, the partner page has no tappable "sub" element left; "sub_word" shows the count,
    // 0 plus this like.
    EXPECT_FALSE(partner.byId(QStringLiteral("sub")));
    EXPECT_EQ(partner.byId(QStringLiteral("sub_word"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, context).contains(u"<div  class=\"share_praise_img\"></div>"));
    EXPECT_TRUE(HandleNewsDetail::getHTMLDetailForPhotograph(&d, true, 1.2, context).contains(u"<div  class=\"share_praise_img\"></div>"));
}
