#include "DetailPageSupport.h"
#include "HtmlDom.h"

#include "net/NetRequestUtils.h"
#include "platform/core/JsonView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ArticleReply : public ServerTest
{
protected:
    JsonView fetch(const QString &id, const QString &classid)
    {
        // The form holds action, id, classid, zt "0" and version "3.9".
        m_reply = NetRequestUtils::requestServerByPost(contentScriptUrl(), {{"action", "get_news_content"},
                                                                           {"id", id},
                                                                           {"classid", classid},
                                                                           {"zt", "0"},
                                                                           {"version", "3.9"}});
        return JsonView(m_reply);
    }

    QString page(const JsonView &reply)
    {
        // "related" and "relatad" are both read, each into its own model type, spelled as the
        // reply spells them.
        const auto detail = ModelMapper::fromJson<NewsDetailsModel>(reply["data"].raw());
        return HandleNewsDetail::getHTMLDetail(
            detail, ModelMapper::listFromJson<NewsDetailRelatedModel>(reply["related"].raw()),
            ModelMapper::listFromJson<NewsDetailRelatadModel>(reply["relatad"].raw()),
            ModelMapper::listFromJson<CommentItem>(reply["comment"].raw()), false, 1.2, pageContext(lookups));
    }

    std::optional<QJsonValue> m_reply;
    FakeLookups lookups;
};

int pictureCount(const QString &html)
{
    // Pictures without an onclick handler are not counted.
    return int(HtmlDom(html).all([](const auto &e) { return e.name == u"img" && e.has("onclick"); }).size());
}

}

// The served articles make full pages: pictures where the body marks them, the blocks the reply
// carries, and addresses on this server.
TEST_F(ArticleReply, WrittenArticlesBuildFullPages)
{
    {
        const JsonView reply = fetch(QStringLiteral("2361001"), QStringLiteral("2361"));
        ASSERT_TRUE(reply.succeeded());
        const QString html = page(reply);
        EXPECT_EQ(pictureCount(html), 3);
        EXPECT_TRUE(html.contains(u"width=\"600px\"")); // the 800-wide picture
        EXPECT_TRUE(html.contains(server().baseUrl() + QStringLiteral("/img/harbor.jpg")));
        const HtmlDom dom(html);
        // The page carries an element with id "read", three comment rows, two related rows and one
        // read_ad block.
        EXPECT_TRUE(dom.byId(QStringLiteral("read")));
        EXPECT_EQ(dom.byClass(QStringLiteral("comment_row")).size(), 3);
        EXPECT_EQ(dom.byClass(QStringLiteral("related_row")).size(), 2);
        EXPECT_EQ(dom.byClass(QStringLiteral("read_ad")).size(), 1);
    }
    {
        // A repeated marker, no source, no recommendations and an empty comment list.
        const JsonView reply = fetch(QStringLiteral("2361002"), QStringLiteral("2361"));
        const QString html = page(reply);
        EXPECT_EQ(pictureCount(html), 3);
        // The repeated marker yields two pictures that share the handler for index 0.
        EXPECT_EQ(html.count(u"onclick=\"onclickimage(0)\"/>"), 2);
        // A missing source is written as "来源:无".
        EXPECT_TRUE(html.contains(u"来源:无"));
        // With an empty comment list, the page lacks both the comment heading and the element with
        // id "read".
        EXPECT_FALSE(html.contains(u"用户跟帖"));
        EXPECT_FALSE(html.contains(u"id=\"read\""));
    }
    {
        // A whole HTML document as body, and a picture without a marker.
        const JsonView reply = fetch(QStringLiteral("2388001"), QStringLiteral("2388"));
        const QString html = page(reply);
        EXPECT_EQ(pictureCount(html), 2);
        // The embedded document's own title is not carried into the page.
        EXPECT_FALSE(html.contains(u"<title>稿件</title>"));
        // Both widths appear: 640px for one picture, 600px for another.
        EXPECT_TRUE(html.contains(u"width=\"640px\""));
        EXPECT_TRUE(html.contains(u"width=\"600px\""));
    }
}

TEST_F(ArticleReply, EveryListItemOpensAnArticle)
{
    const JsonView reply = fetch(QStringLiteral("2361003"), QStringLiteral("2361"));
    ASSERT_TRUE(reply.succeeded());
    const auto detail = ModelMapper::fromJson<NewsDetailsModel>(reply["data"].raw());
    EXPECT_EQ(detail.title, QStringLiteral("组图：枫渡跨海大桥完成荷载试验"));
    EXPECT_EQ(detail.tuji.size(), 3);
    EXPECT_EQ(detail.tuji[0].ID, QStringLiteral("23610030"));
    EXPECT_EQ(pictureCount(page(reply)), 2);
    // With an empty classid the reply is still a non-empty object; whether it succeeded is not
    // checked.
    EXPECT_FALSE(fetch(QStringLiteral("2361003"), QString()).raw().toObject().isEmpty());

    // An unknown id is expected to fail, and an id shaped like a relative path fails the same way.
    EXPECT_FALSE(fetch(QStringLiteral("999999"), QStringLiteral("2361")).succeeded());
    EXPECT_FALSE(fetch(QStringLiteral("../columns"), QStringLiteral("2361")).succeeded());
}
