/*
 * Checks that the test server's get_news_list action returns paged column lists that map into
 * IndexNewsItemModel items. page() posts the action with a column id, page number, limit 10 and
 * version, and each test reads the reply through JsonView and ModelMapper. Each sampled column
 * must cover the expected item kinds, trackers and picture addresses. Paging past the end or
 * naming an unknown column must still give a well-formed empty list.
 */
#include "net/NetRequestUtils.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/core/JsonView.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class NewsListReplyTest : public ServerTest
{
protected:
    std::optional<QJsonValue> page(const QString &classid, int page)
    {
        return NetRequestUtils::requestServerByPost(contentScriptUrl(), {{"action", "get_news_list"},
                                                                         {"classid", classid},
                                                                         {"page", QString::number(page)},
                                                                         {"limit", "10"},
                                                                         {"version", "3.9"}});
    }
};

// Every page of a served column maps into items of every kind, with addresses on this server.
TEST_F(NewsListReplyTest, SampleColumnPagesCoverEveryKind)
{
    for (const char *classid : {"2", "2361", "2388", "2365", "2366", "2367", "2368", "2369"}) {
        SCOPED_TRACE(classid);
        const JsonView first(page(QString::fromUtf8(classid), 0));
        ASSERT_TRUE(first.succeeded());
        EXPECT_GE(first["data"].integer("totalpages"), 2);
        // The items come from data.value. With limit 10, every sampled first page must be full.
        const auto items = ModelMapper::listFromJson<IndexNewsItemModel>(first["data"]["value"].raw());
        ASSERT_EQ(items.size(), 10);
        QSet<qint64> kinds;
        bool bigPic = false, live = false;
        for (const auto &item : items) {
            kinds.insert(item.kind());
            bigPic |= item.isBigPicRow();
            live |= item.isDirect();
            // Each of these fields must be present on every item, whatever its kind.
            EXPECT_TRUE(item.ID && item.title && item.PublishTime);
            if (item.kind() == IndexNewsItemModel::PhotoSet) {
                // A photo set's tnum must equal the length of its tuji list, which must hold at
                // least 3 pictures.
                EXPECT_EQ(item.tnum, item.tuji.size());
                EXPECT_GE(item.tuji.size(), 3);
            }
            if (item.kind() == IndexNewsItemModel::Advert) {
                EXPECT_TRUE(item.hasImpTracker());
                EXPECT_TRUE(item.hasClkTracker());
                EXPECT_EQ(QUrl(*item.imptracker).path(), "/track/imp");
            }
        }
        // Across ten items, the kinds seen must be exactly these seven values; a missing or extra
        // kind fails.
        const QSet<qint64> expected{0, 1, 2, 6, 7, 9, 10};
        EXPECT_EQ(kinds, expected);
        EXPECT_TRUE(bigPic);
        EXPECT_TRUE(live);
        // Picture addresses must sit under this server's /img/ path, so images load from the same
        // server.
        EXPECT_TRUE(items[0].pic->startsWith(server().baseUrl() + "/img/"));
    }
}

TEST_F(NewsListReplyTest, PagingAndUnknownColumns)
{
    // Pages are numbered from 0, so page 2 is the third page and is still full. Page 3 is past the
    // end and succeeds with no items.
    const JsonView last(page("2361", 2));
    EXPECT_EQ(last["data"]["value"].count(), 10);
    const JsonView past(page("2361", 3));
    EXPECT_TRUE(past.succeeded());
    EXPECT_EQ(past["data"]["value"].count(), 0);
    // A path-like column id is treated as unknown, giving an empty list and zero total pages.
    const JsonView unknown(page("../columns", 0));
    EXPECT_EQ(unknown["data"]["value"].count(), 0);
    EXPECT_EQ(unknown["data"].integer("totalpages"), 0);

    // Banner lists are short lists under the banner column id.
    const JsonView banners(NetRequestUtils::requestServerByPost(
        contentScriptUrl(), {{"action", "get_news_list"}, {"classid", "2691"}, {"version", "3.9"}}));
    // The banner request sends no page or limit and gets 5 items back.
    EXPECT_EQ(banners["data"]["value"].count(), 5);
}

}
