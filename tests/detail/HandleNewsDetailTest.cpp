/*
 * Checks the HTML that HandleNewsDetail builds for five kinds of page: the news article,
 * getXZDetail (the biography), getHTMLDetailVadOvovt (the partner page), and the template-based
 * photo and board pages. Helpers such as article, picture and boardItem build the models, and each
 * test renders them and inspects the result by plain string search, by the imageTags regex or
 * through an HtmlDom parse. The ArticlePage fixture wraps every builder with fixed defaults and
 * passes one shared FakeLookups through pageContext. Tests change that lookup state between
 * renders, so each render sees the like and subscription state current at its call.
 */
#include "DetailPageSupport.h"
#include "HtmlDom.h"

#include "detail/PageSecurityPolicy.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Nothing in the page runs but the page's own code.
void expectNothingRuns(const QString &page)
{
    // Parses the page and requires exactly one script element, which callers take to be the page's
    // own. It then walks every element, rejecting load and error handlers, javascript: links, and
    // click handlers whose body mentions alert.
    const HtmlDom dom(page);
    ASSERT_TRUE(dom.ok());
    EXPECT_EQ(dom.scripts().size(), 1);
    for (const auto &e : dom.all()) {
        EXPECT_FALSE(e.has("onerror") || e.has("onload")) << e.name.toStdString();
        EXPECT_FALSE(e.attribute("href").contains(u"javascript:"));
        // Click handlers are the page's own navigation hooks, so they are allowed. Only one
        // calling alert, as the injected fixtures do, fails.
        if (e.has("onclick"))
            EXPECT_FALSE(e.attribute("onclick").contains(u"alert")) << e.attribute("onclick").toStdString();
    }
    // Checked on the raw text as well, so an unescaped script opener fails even when the parse
    // does not turn it into a script element.
    EXPECT_FALSE(page.contains(u"<script>alert"));
}

class ArticlePage : public ::testing::Test
{
protected:
    // Reorders the arguments so comments come first, while getHTMLDetail takes related, relatad,
    // comments, the hide flag, scale and context. Scale defaults to 1.2, which ScaleTexts shows is
    // printed on program pages as 1.2.
    QString news(const NewsDetailsModel &d, const std::optional<QList<CommentItem>> &comments = std::nullopt,
                 const QList<NewsDetailRelatedModel> &related = {}, const QList<NewsDetailRelatadModel> &relatad = {},
                 bool hide = false, double scale = 1.2)
    {
        return HandleNewsDetail::getHTMLDetail(d, related, relatad, comments, hide, scale, pageContext(lookups));
    }
    // Always passes relatedList(), with no recommendations and no comments. That is why the
    // biography shows its related-reports block even when a test supplies none.
    QString biography(const NewsDetailsModel &d, bool hide = false)
    {
        return HandleNewsDetail::getXZDetail(d, relatedList(), {}, std::nullopt, hide, 1.2, pageContext(lookups));
    }
    QString partner(const NewsDetailsModel &d, bool hide = false)
    {
        // The partner builder takes only the related list; it has no comment or recommendation
        // parameter.
        return HandleNewsDetail::getHTMLDetailVadOvovt(d, relatedList(), hide, 1.2, pageContext(lookups));
    }
    // The template builders take a pointer; TemplatePageWithoutModelOrTemplateIsEmpty shows that a
    // null pointer yields an empty string.
    QString photo(const NewsDetailsModel &d, bool flag = true, double scale = 1.2)
    {
        return HandleNewsDetail::getHTMLDetailForPhotograph(&d, flag, scale, pageContext(lookups));
    }
    QString board(const ComplainsDetailModel &d, bool flag = true, double scale = 1.2)
    {
        return HandleNewsDetail::getHTMLDetailForComplain(&d, {}, flag, scale, pageContext(lookups));
    }

    static QList<NewsDetailRelatedModel> relatedList()
    {
        NewsDetailRelatedModel r;
        r.title = QStringLiteral("夜航首日客流过千");
        return {r};
    }
    static QList<CommentItem> oneComment()
    {
        CommentItem c;
        c.author = QStringLiteral("海风");
        c.dateline = QStringLiteral("11月15日");
        c.content = QStringLiteral("终于不用赶末班车了");
        return {c};
    }

    // Read through pageContext on every render. Tests set columnItem and the liked flags before a
    // render, and a later render sees the new values.
    FakeLookups lookups;
};

QStringList imageTags(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<img src=\"[^\"]*\" [^>]*onclick=\"onclickimage\\(\\d+\\)\"/>"));
    QStringList out;
    // globalMatch walks left to right, so the list keeps document order, which the marker test
    // indexes into.
    for (auto it = tag.globalMatch(html); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

}

TEST_F(ArticlePage, PictureWidthRuleOnBothFamilies)
{
    // program holds the attributes expected on the three program pages, and templ those expected
    // on the photo template page.
    struct Case { qint64 width; const char *program; const char *templ; };
    // Traced through the cases: 640 is kept (640px or 640). 641 becomes 600px on program pages but
    // 100% on the template page. Zero passes through unchanged rather than being treated as
    // missing.
    const Case cases[] = {
        {640, "width=\"640px\" height=\"auto\"", "width=\"640\" height=\"auto\""},
        {641, "width=\"600px\" height=\"auto\"", "width=\"100%\" height=\"auto\""},
        {0, "width=\"0px\" height=\"auto\"", "width=\"0\" height=\"auto\""},
    };
    for (const Case &c : cases) {
        const auto d = article(QStringLiteral("<p>a</p><!--IMG#0--><p>b</p>"),
                               {picture(QStringLiteral("http://img.example/1.jpg"), c.width, QStringLiteral("<!--IMG#0-->"))});
        // The aria-label counts from 1 and onclickimage from 0, both by the picture's index in the
        // list.
        const QString expected = QStringLiteral("<img src=\"http://img.example/1.jpg\" %1 aria-label=\"图片 1\" onclick=\"onclickimage(0)\"/>");
        // All three program builders are held to one tag, so the width rule cannot drift between
        // them.
        for (const QString &page : {news(d), biography(d), partner(d)})
            EXPECT_EQ(imageTags(page), QStringList{expected.arg(QLatin1StringView(c.program))}) << c.width;
        EXPECT_EQ(imageTags(photo(d)), QStringList{expected.arg(QLatin1StringView(c.templ))}) << c.width;
    }
}

TEST_F(ArticlePage, MarkersAreReplacedEverywhereOnceAndInOrder)
{
    const QList<NewsDetailImageModel> pics{
        picture(QStringLiteral("http://i/a.jpg"), 300, QStringLiteral("<!--IMG#0-->")),
        picture(QStringLiteral("http://i/b.jpg"), 300, QString()),           // no marker: changes nothing
        picture(QStringLiteral("http://i/c.jpg"), 300, QStringLiteral("<!--IMG#2-->")), // not in the body
        picture(QStringLiteral(""), 300, QStringLiteral("[P3]")),              // no address: still numbered
    };
    // The body holds marker 0 twice and [P3] once, so three tags are expected.
    const auto d = article(QStringLiteral("x<!--IMG#0-->y<!--IMG#0-->z[P3]"), pics);
    const QStringList tags = imageTags(news(d));
    ASSERT_EQ(tags.size(), 3);
    // Both occurrences of one marker get the identical tag for the same picture.
    EXPECT_EQ(tags[0], tags[1]);
    EXPECT_TRUE(tags[0].contains(u"onclickimage(0)"));
    // [P3] belongs to index 3, so its label is 4 and its handler takes 3. This holds although only
    // two distinct pictures were inserted, which shows that numbering follows list position, not
    // the count of inserted pictures; an empty address still yields a tag with src="".
    EXPECT_EQ(tags[2], QStringLiteral("<img src=\"\" width=\"300px\" height=\"auto\" aria-label=\"图片 4\" onclick=\"onclickimage(3)\"/>"));
    EXPECT_FALSE(news(d).contains(u"b.jpg"));
    EXPECT_FALSE(news(d).contains(u"c.jpg"));
    // The tag takes the marker's exact place, with the text before it left attached.
    EXPECT_TRUE(news(d).contains(u"x<img"));
}

TEST_F(ArticlePage, AMarkerInsideAnInsertedTagIsNotReplacedAgain)
{
    // The second picture's marker occurs in the first picture's tag; one pass leaves the tag whole.
    const auto d = article(QStringLiteral("[A]"), {picture(QStringLiteral("http://i/src.jpg"), 100, QStringLiteral("[A]")),
                                                   picture(QStringLiteral("http://i/x.jpg"), 100, QStringLiteral("src"))});
    // Traced: the body "[A]" becomes the first tag, which itself contains "src" twice (in the
    // attribute name and in src.jpg). The body never held "src", so x.jpg appears nowhere and the
    // tag survives unbroken.
    EXPECT_EQ(imageTags(news(d)), QStringList{QStringLiteral(
                                      "<img src=\"http://i/src.jpg\" width=\"100px\" height=\"auto\" aria-label=\"图片 1\" onclick=\"onclickimage(0)\"/>")});
}

TEST_F(ArticlePage, BodyExtractionOnlyOnProgramPages)
{
    // The body is wrapped in a full document with text after the closing body tag, to tell cutting
    // apart from keeping everything.
    const auto d = article(QStringLiteral("<html><head><title>t</title></head><body><p>里面</p></body><p>外面</p></html>"));
    for (const QString &page : {news(d), biography(d), partner(d)}) {
        EXPECT_TRUE(page.contains(u"<p>里面</p>"));
        EXPECT_FALSE(page.contains(u"外面"));
    }
    // The photo template page does not cut at the body tags and keeps both parts.
    const QString whole = photo(d);
    EXPECT_TRUE(whole.contains(u"里面"));
    EXPECT_TRUE(whole.contains(u"外面"));

    // Without a closing tag the whole body stays; the stray body tag means nothing inside a body.
    const auto unclosed = article(QStringLiteral("前<body>后"));
    // The expected text has the tag gone and both halves joined, so the content is not cut at the
    // opening tag.
    EXPECT_TRUE(news(unclosed).contains(u"前后"));
}

TEST_F(ArticlePage, BadOrMissingBase64BodyReadsAsEmpty)
{
    auto d = article(QString());
    // Content carries the body in base64; text that does not decode renders as an empty
    // content_text block rather than failing the page.
    d.Content = QStringLiteral("%%%not base64%%%");
    const HtmlDom bad(news(d));
    ASSERT_EQ(bad.byClass(QStringLiteral("content_text")).size(), 1);
    EXPECT_EQ(bad.byClass(QStringLiteral("content_text")).first().text(), QString());
    // With Content absent, the photo page still emits its page_content div, just empty.
    d.Content.reset();
    EXPECT_TRUE(photo(d).contains(u"<div class=\"page_content\"></div>"));
}

TEST_F(ArticlePage, SourceAndTimeLine)
{
    auto d = article(QStringLiteral("b"));
    // The source follows the label with a trailing space before the span closes.
    EXPECT_TRUE(news(d).contains(u"来源:鹭洲晨刊 </span>"));
    EXPECT_TRUE(news(d).contains(u"11月15日 06:13")); // 1700000000 in UTC+8
    // An empty source and, two lines on, an absent one both read as 无.
    d.Source = QString();
    EXPECT_TRUE(news(d).contains(u"来源:无 </span>"));
    d.Source.reset();
    // PublishTime is a count of seconds in text. Zero is the epoch, which in UTC+8 is 01月01日
    // 08:00.
    d.PublishTime = QStringLiteral("0");
    const QString page = partner(d);
    EXPECT_TRUE(page.contains(u"来源:无 </span>"));
    EXPECT_TRUE(page.contains(u"01月01日 08:00"));
    // The biography page has neither.
    EXPECT_FALSE(biography(d).contains(u"来源:"));
    EXPECT_FALSE(biography(d).contains(u"class=\"title\""));
}

TEST_F(ArticlePage, ScaleTexts)
{
    const auto d = article(QStringLiteral("b"));
    // The viewport's maximum and minimum scales are fixed; only initial-scale follows the
    // argument.
    EXPECT_TRUE(news(d, {}, {}, {}, false, 1.39).contains(
        u"content=\" width=90%, user-scalable=no,maximum-scale=1.8,minimum-scale=1.0,initial-scale=1.39\""));
    EXPECT_TRUE(news(d, {}, {}, {}, false, 1.2).contains(u"initial-scale=1.2\""));
    // Template pages print the scale with six decimals (1.390000, 1.600000), while program pages
    // print it as given (1.39, 1.2).
    EXPECT_TRUE(photo(d, true, 1.39).contains(u"initial-scale=1.390000\""));
    EXPECT_TRUE(board(boardItem(QStringLiteral("c")), true, 1.6).contains(u"initial-scale=1.600000\""));
}

TEST_F(ArticlePage, CommentBlockOnlyForANonEmptyList)
{
    const auto d = article(QStringLiteral("b"));
    // A missing list and an empty list are treated alike: no comment block.
    EXPECT_FALSE(news(d, std::nullopt).contains(u"用户跟帖"));
    EXPECT_FALSE(news(d, QList<CommentItem>{}).contains(u"用户跟帖"));
    const QString page = news(d, oneComment());
    EXPECT_EQ(page.count(u"用户跟帖"), 1);
    EXPECT_EQ(page.count(u"查看更多跟帖"), 1);
    // With one comment, two separate onClickToCommit hooks appear on the page.
    EXPECT_EQ(page.count(u"onclick=\"onClickToCommit()\""), 2);
    EXPECT_TRUE(page.contains(u"海风"));
    // The biography shows related reports here only because its wrapper always passes
    // relatedList().
    EXPECT_TRUE(biography(d).contains(u"相关报道"));
}

TEST_F(ArticlePage, RelatedAndRecommendationBlocks)
{
    NewsDetailRelatedModel r1, r2;
    r1.title = QStringLiteral("一");
    r2.title = QStringLiteral("二");
    NewsDetailRelatadModel plain, paid;
    plain.title = QStringLiteral("推荐甲");
    // status "0" renders a plain recommendation and "1" a marked one; only these two values are
    // exercised.
    plain.status = QStringLiteral("0");
    plain.img = QStringLiteral("http://i/t1.jpg");
    paid.title = QStringLiteral("推荐乙");
    paid.status = QStringLiteral("1");
    const auto d = article(QStringLiteral("b"));

    const QString page = news(d, std::nullopt, {r1, r2}, {plain, paid});
    const HtmlDom dom(page);
    // Handler indices are zero-based, so the second related item (二) gets onclickxiangguan(1).
    EXPECT_TRUE(page.contains(u"onclick=\"onclickxiangguan(1)\"><p>二</p>"));
    // Both recommendations are read_row entries; only the status "1" one adds a read_ad element
    // and marker text in its row.
    EXPECT_EQ(dom.byClass(QStringLiteral("read_row")).size(), 2);
    EXPECT_EQ(dom.byClass(QStringLiteral("read_ad")).size(), 1);
    EXPECT_TRUE(dom.byClass(QStringLiteral("read_row"))[1].text().contains(u"广告"));
    EXPECT_EQ(page.count(u"由plista提供"), 1);
    // The provider line appears once, after the last recommendation.
    EXPECT_TRUE(page.indexOf(u"由plista提供") > page.indexOf(u"推荐乙"));
    // A thumbnail gets a fixed 78 by 57 size and an empty alt, so a reader passes over it.
    EXPECT_TRUE(page.contains(u"<img src=\"http://i/t1.jpg\" width=\"78\" height=\"57\" alt=\"\"/>"));
    EXPECT_TRUE(page.contains(u"onclick=\"onclickxiangguanYuedu(1)\""));

    // With neither list, the related block, the read block and the provider line are all absent.
    const QString empty = news(d);
    EXPECT_FALSE(empty.contains(u"相关报道"));
    EXPECT_FALSE(empty.contains(u"id=\"read\""));
    EXPECT_FALSE(empty.contains(u"plista"));
}

TEST_F(ArticlePage, HideFlagRemovesOnlyTheColumnBar)
{
    const auto d = article(QStringLiteral("b"));
    const QString shown = news(d, oneComment(), relatedList());
    const QString hidden = news(d, oneComment(), relatedList(), {}, true);
    EXPECT_TRUE(shown.contains(u"id=\"dy\""));
    EXPECT_FALSE(hidden.contains(u"id=\"dy\""));
    EXPECT_FALSE(hidden.contains(u"onclick=\"onClickDingyue()\""));
    // Apart from the bar and the policy listing its handlers, the pages are the same.
    const auto withoutBarAndPolicy = [](QString page) {
        // The lazy match ends at the first "</div></div>" followed by a newline, so it removes
        // just the bar's outer div and its one nested div.
        page.remove(QRegularExpression(QStringLiteral("<div class=\"column_bar\">.*?</div></div>\n")));
        // The security policy is dropped too, since it lists hashes of the bar's click handlers
        // and so differs between the two pages.
        page.remove(QRegularExpression(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\"[^>]*>")));
        return page;
    };
    // Equality of the remainder shows the flag changes nothing but the bar.
    EXPECT_EQ(withoutBarAndPolicy(shown), withoutBarAndPolicy(hidden));
    EXPECT_FALSE(biography(d, true).contains(u"id=\"dy\""));
    EXPECT_FALSE(partner(d, true).contains(u"id=\"dy\""));

    // The template pages ignore the flag.
    EXPECT_EQ(photo(d, true), photo(d, false));
    EXPECT_EQ(board(boardItem(QStringLiteral("c")), true), board(boardItem(QStringLiteral("c")), false));
}

TEST_F(ArticlePage, SubscriptionLabelFollowsTheColumnTree)
{
    // present says whether a column item exists at all; when it is false, flag and defults are
    // unused.
    struct Case { std::optional<QString> flag, defults; bool present; const char *label; };
    // The cases fit a rule in which either field equal to "1" reads as subscribed. Both "0", a
    // "2", or no item at all read as not subscribed.
    const Case cases[] = {
        {QString(), QString(), false, "+订阅"},
        {QStringLiteral("0"), QStringLiteral("1"), true, "已订阅"},
        {QStringLiteral("1"), QStringLiteral("0"), true, "已订阅"},
        {QStringLiteral("0"), QStringLiteral("0"), true, "+订阅"},
        {QStringLiteral("2"), std::nullopt, true, "+订阅"},
    };
    const auto d = article(QStringLiteral("b"));
    for (const Case &c : cases) {
        // Cleared every round so the previous case's item cannot leak into one that expects none.
        lookups.columnItem.reset();
        if (c.present) {
            ColumnItem item;
            item.flag = c.flag;
            item.defults = c.defults;
            lookups.columnItem = item;
        }
        const QString expected = QStringLiteral("<a id=\"dy\">%1</a>").arg(QString::fromUtf8(c.label));
        EXPECT_TRUE(news(d).contains(expected)) << c.label;
        EXPECT_TRUE(biography(d).contains(expected)) << c.label;
    }
    // The biography's bar has an empty column name; the news page shows it.
    EXPECT_TRUE(biography(d).contains(u"onclick=\"onClickToClass()\"></div>"));
    EXPECT_TRUE(news(d).contains(u"onclick=\"onClickToClass()\">要闻</div>"));
}

TEST_F(ArticlePage, PartnerPageLikeCell)
{
    auto d = article(QStringLiteral("b"));
    // support is the stored like count, here zero.
    d.support = QStringLiteral("0");
    lookups.newsLiked = true;
    {
        const HtmlDom dom(partner(d));
        EXPECT_FALSE(dom.byId(QStringLiteral("sub")));
        // When liked, the shown count is support plus the user's own like: "0" displays as 1, the
        // tap target is gone and the praised icon shows.
        EXPECT_EQ(dom.byId(QStringLiteral("sub_word"))->text(), QStringLiteral("1"));
        EXPECT_FALSE(partner(d).contains(u"onClickZan();\""));
        EXPECT_TRUE(partner(d).contains(u"url(praise.png)"));
    }
    lookups.newsLiked = false;
    {
        const QString page = partner(d);
        const HtmlDom dom(page);
        ASSERT_TRUE(dom.byId(QStringLiteral("sub")));
        // When not liked, the sub cell exists with the unpraised icon and the stored count of 0,
        // and the zan handler is present.
        EXPECT_TRUE(dom.byId(QStringLiteral("sub"))->attribute("style").contains(u"unpraise.png"));
        EXPECT_EQ(dom.byId(QStringLiteral("sub_word"))->text(), QStringLiteral("0"));
        EXPECT_TRUE(page.contains(u"onclick=\"onClickZan();\"></a>"));
    }
    // No comments, recommendations or their functions on this page.
    const QString page = partner(d);
    EXPECT_FALSE(page.contains(u"用户跟帖"));
    EXPECT_FALSE(page.contains(u"onclickxiangguanYuedu"));
    EXPECT_FALSE(page.contains(u"onClickToCommit"));
    // zanSucess is on the partner page but not the news page, though both share the model.
    EXPECT_TRUE(page.contains(u"zanSucess"));
    EXPECT_FALSE(news(d).contains(u"zanSucess"));
}

TEST_F(ArticlePage, TemplatePagesLikeIconAndCount)
{
    auto item = boardItem(QStringLiteral("c"));
    item.zan = QStringLiteral("0");
    // The board reads politicsLiked, the photo page photoLiked and the partner page newsLiked, so
    // each page kind keeps its own like state.
    lookups.politicsLiked = true;
    QString page = board(item);
    // The two spaces after div are part of the expected markup.
    EXPECT_TRUE(page.contains(u"<div  class=\"share_praise_img\"></div>"));
    EXPECT_TRUE(page.contains(u"<div id=\"sub_word\">1</div>"));
    EXPECT_FALSE(page.contains(u"onclick=\"onClickZan();\""));
    lookups.politicsLiked = false;
    page = board(item);
    EXPECT_TRUE(page.contains(u"<div id=\"sub\" class=\"share_sub_img\"><a role=\"link\" aria-label=\"点赞\" onclick=\"onClickZan();\"></a></div>"));
    EXPECT_TRUE(page.contains(u"<div id=\"sub_word\">0</div>"));

    auto post = article(QStringLiteral("b"));
    post.support = QStringLiteral("0");
    lookups.photoLiked = true;
    // Liked with a stored "0" again shows 1, beside the praised icon.
    EXPECT_TRUE(photo(post).contains(u"<div  class=\"share_praise_img\"></div><div id=\"sub_word\">1</div>"));
    lookups.photoLiked = false;
    EXPECT_TRUE(photo(post).contains(u"<div id=\"sub_word\">0</div>"));
}

TEST_F(ArticlePage, BoardReplyPicturesNumberOnAfterTheItemsPictures)
{
    auto item = boardItem(QStringLiteral("正文[i0][i1]"), {picture(QStringLiteral("http://i/0.jpg"), 100, QStringLiteral("[i0]")),
                                                         picture(QStringLiteral("http://i/1.jpg"), 100, QStringLiteral("[i1]"))});
    OfficialReplyItem first, second;
    first.content = QStringLiteral("已派人检修[r]");
    first.imgs = {picture(QStringLiteral("http://i/2.jpg"), 100, QStringLiteral("[r]"))};
    first.name = QStringLiteral("市政管理处");
    first.format_time = QStringLiteral("11月15日");
    second.content = QStringLiteral("修复完成[s][t]");
    second.imgs = {picture(QStringLiteral("http://i/3.jpg"), 100, QStringLiteral("[s]")),
                   picture(QStringLiteral("http://i/4.jpg"), 700, QStringLiteral("[t]"))};
    // The two replies carry one and two pictures after the item's own two, giving five in all.
    item.offical = {first, second};

    const QString page = board(item);
    // Numbering runs on across the item and both replies, 0 to 4, with no restart per reply. Only
    // 4.jpg, at width 700 above the 640 limit, becomes 100%.
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"http://i/%1.jpg\"").arg(n) + u' '
                                  + (n == 4 ? QStringLiteral("width=\"100%\"") : QStringLiteral("width=\"100\""))
                                  + QStringLiteral(" height=\"auto\" aria-label=\"图片 %1\" onclick=\"onclickimage(%2)\"/>").arg(n + 1).arg(n)))
            << n;
    const HtmlDom dom(page);
    // One share_top block holds the replies, and each reply adds a share_send entry.
    EXPECT_EQ(dom.byClass(QStringLiteral("share_top")).size(), 1);
    EXPECT_EQ(dom.byClass(QStringLiteral("share_send")).size(), 2);
    EXPECT_EQ(dom.byClass(QStringLiteral("share_content_from"))[0].text(), QStringLiteral("市政管理处"));
    EXPECT_TRUE(page.contains(u"（部门回复须知）"));
    EXPECT_TRUE(page.contains(u"href=\"http://wz.example/notice.html\""));

    // With no replies, the whole reply block, share_top included, is left out.
    item.offical.clear();
    EXPECT_TRUE(HtmlDom(board(item)).byClass(QStringLiteral("share_top")).isEmpty());
}

TEST_F(ArticlePage, BoardCommentBlock)
{
    auto item = boardItem(QStringLiteral("c"));
    // Without comments there is no thread element at all.
    EXPECT_FALSE(HtmlDom(board(item)).byId(QStringLiteral("thread")));
    CmtModel c1, c2;
    c1.author = QStringLiteral("甲");
    c1.format_time = QStringLiteral("刚刚");
    c1.content = QStringLiteral("同感");
    c2.author = QStringLiteral("乙");
    c2.content = QStringLiteral("附近也是");
    item.cmts = {c1, c2};
    const QString page = board(item);
    const HtmlDom dom(page);
    const auto thread = dom.byId(QStringLiteral("thread"));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->attribute("class"), QStringLiteral("thread_content"));
    EXPECT_EQ(dom.byClass(QStringLiteral("thread_content_single")).size(), 2);
    // The second comment has no format_time but still renders with its author.
    EXPECT_EQ(dom.byClass(QStringLiteral("thread_content_left"))[1].text(), QStringLiteral("乙"));
    EXPECT_EQ(dom.byClass(QStringLiteral("thread_content_link")).size(), 1);
    EXPECT_EQ(page.count(u"<a role=\"link\" onclick=\"onClickToClass();\">"), 3);
}

TEST_F(ArticlePage, TemplatePageWithoutModelOrTemplateIsEmpty)
{
    // A null model gives an empty string instead of a page.
    EXPECT_EQ(HandleNewsDetail::getHTMLDetailForComplain(nullptr, {}, true, 1.2, pageContext(lookups)), QString());
    EXPECT_EQ(HandleNewsDetail::getHTMLDetailForPhotograph(nullptr, true, 1.2, pageContext(lookups)), QString());
    auto context = pageContext(lookups);
    // Pointing the context at a missing folder also yields empty strings, so both builders read
    // their templates from templateFolder.
    context.templateFolder = QStringLiteral("/nonexistent");
    const auto item = boardItem(QStringLiteral("c"));
    const auto post = article(QStringLiteral("b"));
    EXPECT_EQ(HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, context), QString());
    EXPECT_EQ(HandleNewsDetail::getHTMLDetailForPhotograph(&post, true, 1.2, context), QString());
}

TEST(PageTemplates, HoldEveryPlaceholderAndHandler)
{
    struct Case { const char *file; QStringList placeholders; };
    // The first template carries the reply and comment placeholders the board page fills; the
    // second carries the smaller set the photo page uses.
    const Case cases[] = {
        {":/pages/comment.html",
         {"[scale]", "[title]", "[from]", "[date]", "[views]", "[content]", "[type]", "[replyConten]", "[zan]",
          "[zancount]", "[commentConten]"}},
        {":/pages/photograph_comment.html",
         {"[scale]", "[title]", "[from]", "[date]", "[content]", "[zan]", "[zancount]"}},
    };
    for (const Case &c : cases) {
        // The paths start with ":/", so the files come from the Qt resource system built into the
        // test binary.
        QFile f(QString::fromLatin1(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &p : c.placeholders)
            EXPECT_TRUE(text.contains(p)) << c.file << " " << p.toStdString();
        for (const char *name : {"testObjcCallback", "ZanCallback", "ToClassCallback", "ShareCallback",
                                 "JuBaoCallback", "zanSucess", "QiyuBridgeReady", "Content-Security-Policy"})
            EXPECT_TRUE(text.contains(QLatin1StringView(name))) << c.file << " " << name;
        // The count placeholder must sit alone inside sub_word, the element the like tests look
        // up.
        EXPECT_TRUE(text.contains(u"<div id=\"sub_word\">[zancount]</div>")) << c.file;
        // Any remote address is refused in the template text, so remote content can only arrive
        // through filled placeholders.
        EXPECT_FALSE(text.contains(u"src=\"http")) << "no remote script or picture in " << c.file;
    }
}

// Outside text never becomes markup, and never refills a placeholder.
TEST_F(ArticlePage, OutsideTextIsEscapedAndNotSubstituted)
{
    const QString nasty = QStringLiteral("<script>alert(\"x\")</script>'[zan][content][title]");
    // Each of < > " ' is escaped, while the bracketed placeholder names stay literal.
    const QString escaped = QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39;[zan][content][title]");

    // The body itself holds a script, an error handler and a javascript: link, all of which must
    // be gone from the page.
    auto d = article(QStringLiteral("<p>正文</p><script>alert(1)</script><img src=x onerror=\"alert(2)\">"
                                    "<a href=\"javascript:alert(3)\">链</a>"));
    d.title = nasty;
    d.Source = nasty;
    d.ClassCn = nasty;
    CommentItem c;
    c.author = nasty;
    c.content = nasty;
    NewsDetailRelatedModel r;
    r.title = nasty;
    NewsDetailRelatadModel rec;
    rec.title = nasty;
    // The recommendation picture address tries to close its attribute and add a handler.
    rec.img = QStringLiteral("\" onerror=\"alert(4)");
    const QString page = news(d, QList<CommentItem>{c}, {r}, {rec});
    expectNothingRuns(page);
    EXPECT_GE(page.count(escaped), 6);
    // The quote is escaped, so the whole value stays inside src and no onerror attribute forms.
    EXPECT_TRUE(page.contains(u"src=\"&quot; onerror=&quot;alert(4)\""));

    auto post = d;
    const QString photoPage = photo(post);
    expectNothingRuns(photoPage);
    EXPECT_TRUE(photoPage.contains(QStringLiteral("<div class=\"page_title\" role=\"heading\" aria-level=\"1\">") + escaped + QStringLiteral("</div>")));

    auto item = boardItem(QStringLiteral("正文<script>alert(5)</script>[zan]"));
    item.title = nasty;
    // Fields are set to placeholder names to show that inserted values are not scanned again: each
    // must appear literally instead of pulling in another block.
    item.laiyuan = QStringLiteral("[commentConten]");
    item.zan = QStringLiteral("[title]");
    CmtModel cm;
    cm.author = nasty;
    cm.content = QStringLiteral("[zancount]");
    item.cmts = {cm};
    OfficialReplyItem reply;
    reply.content = QStringLiteral("[replyConten]<img src=x onerror=alert(6)>");
    reply.name = nasty;
    item.offical = {reply};
    const QString boardPage = board(item);
    expectNothingRuns(boardPage);
    EXPECT_TRUE(boardPage.contains(QStringLiteral("<div class=\"page_title\" role=\"heading\" aria-level=\"1\">") + escaped + QStringLiteral("</div>")));
    EXPECT_TRUE(boardPage.contains(u"<span>来源：[commentConten]</span>"));
    EXPECT_TRUE(boardPage.contains(u"<div id=\"sub_word\">[title]</div>"));
    EXPECT_TRUE(boardPage.contains(u"<p class=\"thread_content_p\">[zancount]</p>"));
    // The body's script is removed while its [zan] stays as text.
    EXPECT_TRUE(boardPage.contains(u"<div class=\"page_content\">正文[zan]</div>"));
    // The reply's picture keeps only a bare img, with every attribute stripped.
    EXPECT_TRUE(boardPage.contains(u"<div class=\"share_content_title\">[replyConten]<img></div>"));
}

// Every script and inline handler of a page is allowed by the page's own policy, and nothing else.
TEST_F(ArticlePage, PolicyAllowsExactlyThePagesOwnCode)
{
    NewsDetailRelatadModel rec;
    rec.title = QStringLiteral("r");
    const auto d = article(QStringLiteral("<p onclick=\"alert(1)\">a</p><!--IMG#0-->"),
                           {picture(QStringLiteral("http://i/a.jpg"), 10, QStringLiteral("<!--IMG#0-->"))});
    auto item = boardItem(QStringLiteral("[p]"), {picture(QStringLiteral("http://i/b.jpg"), 10, QStringLiteral("[p]"))});
    CmtModel cm;
    cm.author = QStringLiteral("a");
    item.cmts = {cm};
    // Covers all five kinds of page, each given at least one click handler to hash.
    const QStringList pages{news(d, oneComment(), relatedList(), {rec}), biography(d), partner(d), photo(d), board(item)};
    for (const QString &page : pages) {
        const HtmlDom dom(page);
        ASSERT_TRUE(dom.ok());
        const auto policyMeta = dom.all([](const HtmlDom::Element &e) {
            return e.name == u"meta" && e.attribute("http-equiv") == u"Content-Security-Policy";
        });
        ASSERT_EQ(policyMeta.size(), 1);
        const QString policy = policyMeta.first().attribute("content");
        // Starting from 'none', the only script source is the list of hashes that follows.
        EXPECT_TRUE(policy.startsWith(u"default-src 'none'; script-src 'unsafe-hashes' "));
        EXPECT_FALSE(policy.contains(u"script-src 'unsafe-inline'"));
        const QStringList scripts = dom.scripts();
        ASSERT_EQ(scripts.size(), 1);
        EXPECT_TRUE(policy.contains(PageSecurityPolicy::hashSource(scripts.first())));
        const auto handlers = dom.withAttribute("onclick");
        // Every click handler left in the page must have its hash listed; an empty set would make
        // the loop prove nothing.
        EXPECT_FALSE(handlers.isEmpty());
        for (const auto &e : handlers)
            EXPECT_TRUE(policy.contains(PageSecurityPolicy::hashSource(e.attribute("onclick"))))
                << e.attribute("onclick").toStdString();
        // The body's own onclick="alert(1)" is neither hashed nor, by the loop above, still
        // present, so the builder drops it.
        EXPECT_FALSE(policy.contains(PageSecurityPolicy::hashSource(QStringLiteral("alert(1)"))));
        EXPECT_EQ(dom.all([](const HtmlDom::Element &e) { return e.has("onerror") || e.has("onload"); }).size(), 0);
    }
}

TEST_F(ArticlePage, PageStructure)
{
    const QList<NewsDetailImageModel> pics{picture(QStringLiteral("http://i/a.jpg"), 300, QStringLiteral("[a]")),
                                           picture(QStringLiteral("http://i/b.jpg"), 300, QStringLiteral("[b]"))};
    NewsDetailRelatadModel rec;
    rec.title = QStringLiteral("r");
    const auto d = article(QStringLiteral("<p>[a]</p><p>[b]</p>"), pics);
    const HtmlDom dom(news(d, oneComment(), relatedList(), {rec}));
    ASSERT_TRUE(dom.ok());
    // Only the two inserted pictures are clickable images; thumbnails carry no handler.
    EXPECT_EQ(dom.all([](const auto &e) { return e.name == u"img" && e.has("onclick"); }).size(), 2);
    EXPECT_TRUE(dom.byId(QStringLiteral("dy")));
    EXPECT_TRUE(dom.byId(QStringLiteral("read")));
    EXPECT_TRUE(dom.byId(QStringLiteral("viewport")));
    // The news page has no like cell; only the partner page gets sub.
    EXPECT_FALSE(dom.byId(QStringLiteral("sub")));
    const auto shares = dom.all([](const auto &e) { return e.attribute("onclick").startsWith(u"onClickShare("); });
    // The three share links come in a fixed order, and each one's handler takes its zero-based
    // position.
    ASSERT_EQ(shares.size(), 3);
    EXPECT_EQ(shares[0].text(), QStringLiteral("新浪微博"));
    EXPECT_EQ(shares[1].text(), QStringLiteral("微信好友"));
    EXPECT_EQ(shares[2].text(), QStringLiteral("微信朋友圈"));
    EXPECT_EQ(shares[2].attribute("onclick"), QStringLiteral("onClickShare(2)"));
    EXPECT_EQ(dom.byName("title").size(), 1);
    // Pages open with the XHTML 1.0 Transitional doctype.
    EXPECT_TRUE(news(d).startsWith(u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""));

    const HtmlDom biographyDom(biography(d));
    EXPECT_TRUE(biographyDom.all([](const auto &e) { return e.attribute("onclick").startsWith(u"onClickShare("); }).isEmpty());
    const HtmlDom partnerDom(partner(d));
    EXPECT_TRUE(partnerDom.byId(QStringLiteral("sub")));
    EXPECT_TRUE(partnerDom.byId(QStringLiteral("sub_word")));
    // The partner page has the like cell but no recommendation block.
    EXPECT_FALSE(partnerDom.byId(QStringLiteral("read")));
}

// What a screen reader is told of every kind of page, as the page engine reads the markup: the
// title is the one level-1 heading and each section's bar a level-2 heading; whatever a tap
// opens is a link with a name or a picture named by its place; a picture beside words that say
// the same is left unread (an empty alt) and none is left without an alt at all.
TEST_F(ArticlePage, AReaderIsToldTheHeadingsLinksAndPicturesOfEveryPage)
{
    const QList<NewsDetailImageModel> pics{picture(QStringLiteral("http://i/a.jpg"), 300, QStringLiteral("[a]")),
                                           picture(QStringLiteral("http://i/b.jpg"), 300, QStringLiteral("[b]"))};
    const auto d = article(QStringLiteral("<p>[a]</p><p>正文</p><p>[b]</p>"), pics);
    NewsDetailRelatadModel rec;
    rec.title = QStringLiteral("推荐一");
    rec.img = QStringLiteral("http://i/r.jpg");
    auto item = boardItem(QStringLiteral("正文[a]"), {pics[0]});
    OfficialReplyItem reply;
    reply.content = QStringLiteral("已派人检修[b]");
    reply.imgs = {pics[1]};
    reply.name = QStringLiteral("市政管理处");
    item.offical = {reply};
    CmtModel cmt;
    cmt.author = QStringLiteral("甲");
    cmt.content = QStringLiteral("同感");
    item.cmts = {cmt};

    // The expected level-1 heading is the model's title, or nothing when the title is unset.
    const QString title = d.title.value_or(QString());
    // With a video, the first picture is its poster, whose tap plays it: a button.
    auto withVideo = d;
    // A video address turns the first picture into a poster, so the tap targets become the poster
    // and one picture named 图片 1.
    withVideo.videourl = QStringLiteral("http://v/clip.mp4");
    const struct {
        const char *name;
        QString page;
        QString heading;      // the level-1 heading's words, none when empty
        QStringList sections; // the level-2 headings' words, in order
        QStringList pictures; // the names of the pictures a tap opens, in order
    } cases[] = {
        {"news article", news(d, oneComment(), relatedList(), {rec}), title, {QStringLiteral("用户跟帖"), QStringLiteral("相关报道"), QStringLiteral("猜你喜欢")},
         {QStringLiteral("图片 1"), QStringLiteral("图片 2")}},
        {"news article with a video", news(withVideo, oneComment(), relatedList(), {rec}), title,
         {QStringLiteral("用户跟帖"), QStringLiteral("相关报道"), QStringLiteral("猜你喜欢")},
         {QStringLiteral("播放视频"), QStringLiteral("图片 1")}},
        {"biography with a video", biography(withVideo), QString(), {QStringLiteral("相关报道")},
         {QStringLiteral("播放视频"), QStringLiteral("图片 1")}},
        {"biography", biography(d), QString(), {QStringLiteral("相关报道")}, {QStringLiteral("图片 1"), QStringLiteral("图片 2")}},
        {"partner article", partner(d), title, {QStringLiteral("相关报道")}, {QStringLiteral("图片 1"), QStringLiteral("图片 2")}},
        {"photo post", photo(d), title, {}, {QStringLiteral("图片 1"), QStringLiteral("图片 2")}},
        {"board item", board(item), item.title.value_or(QString()),
         {QStringLiteral("复部门/记者回复（部门回复须知）"), QStringLiteral("用户跟帖")}, {QStringLiteral("图片 1"), QStringLiteral("图片 2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HtmlDom dom(c.page);
        ASSERT_TRUE(dom.ok());
        // Collects the whitespace-collapsed text of role="heading" elements at the given
        // aria-level, in document order.
        const auto level = [&](const char *n) {
            QStringList words;
            for (const auto &e : dom.all([n](const auto &e) {
                     return e.attribute("role") == u"heading" && e.attribute("aria-level") == QLatin1StringView(n);
                 }))
                words << e.text().simplified();
            return words;
        };
        EXPECT_EQ(level("1"), c.heading.isEmpty() ? QStringList() : QStringList{c.heading});
        EXPECT_EQ(level("2"), c.sections);

        QStringList pictures;
        // Every element with a tap handler is sorted into a picture, a hidden element or a named
        // link.
        for (const auto &e : dom.all([](const auto &e) { return e.has("onclick"); })) {
            const QString onclick = e.attribute("onclick");
            if (e.name == u"img") {
                pictures << e.attribute("aria-label");
                // Only a video's poster is read as a button; the others are pictures.
                EXPECT_EQ(e.attribute("role") == u"button", e.attribute("aria-label") == u"播放视频");
                // Alt text is what the engine draws beside a picture that fails to load.
                EXPECT_FALSE(e.has("alt")) << "picture " << pictures.size() << " has words to draw where it fails";
                continue;
            }
            if (e.attribute("aria-hidden") == u"true") { // what shows nothing is not read either
                EXPECT_TRUE(e.text().trimmed().isEmpty()) << "hides words from a reader: " << onclick.toStdString();
                continue;
            }
            // Any other tap target must be announced as a link.
            EXPECT_EQ(e.attribute("role"), QStringLiteral("link")) << onclick.toStdString();
            // The link's name is its aria-label when present, otherwise its visible text.
            const QString name = e.has("aria-label") ? e.attribute("aria-label") : e.text().simplified();
            EXPECT_FALSE(name.isEmpty()) << "a link without a name: " << onclick.toStdString();
        }
        // The named pictures must match the case exactly, order included, so a stray or renumbered
        // picture fails.
        EXPECT_EQ(pictures, c.pictures);
        // Every picture has a name or is marked as one a reader passes over.
        for (const auto &e : dom.byName("img"))
            EXPECT_TRUE(e.has("alt") || e.has("aria-label")) << e.attribute("src").toStdString();
    }
}
