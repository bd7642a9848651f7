/*
 * Builds the HTML pages for the article detail screens. It covers three program-built news layouts
 * and two template pages, one for complaint board posts and one for photo-community posts. Program
 * pages are assembled from block builders into one body, then wrapped in a head whose security
 * policy is written last. Template pages read a file, fill its bracketed placeholders in one pass,
 * and add scale and policy values. Every inline handler goes through one PageWriter per page, so
 * the policy admits exactly the handlers that page writes. Server text is escaped, and server HTML
 * is sanitized, before it enters the markup.
 */
#include "detail/HandleNewsDetail.h"

#include "detail/ArticlePageScript.h"
#include "detail/DetailLookups.h"
#include "detail/PageSecurityPolicy.h"
#include "platform/core/AppConfig.h"
#include "platform/core/TextNumbers.h"
#include "utils/CommonFunc.h"
#include "utils/HtmlSanitizer.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <functional>

#include <vector>

namespace {

// A missing value escapes as an empty string, so callers can pass optional model fields straight
// through.
QString esc(const std::optional<QString> &text)
{
    return HtmlSanitizer::escape(text.value_or(QString()));
}

// True when the text's leading number is 1. A missing value is read as an empty string.
bool readsOne(const std::optional<QString> &text)
{
    return TextNumbers::leadingInt(text.value_or(QString())) == 1;
}

bool readsZero(const std::optional<QString> &text)
{
    return TextNumbers::leadingInt(text.value_or(QString())) == 0;
}

// Uses the context's own lookups when it carries some, and otherwise the app-wide stores, so tests
// can supply their own subscription and like state.
const DetailLookups &lookupsOf(const HandleNewsDetail::Context &context)
{
    return context.lookups ? *context.lookups : DetailLookups::stores();
}

// Pages put together in the program and pages filled from a template size pictures differently.
enum class Family { Program, Template };

// Collects the page's markup and the inline handlers it writes, for the page's policy.
class PageWriter
{
public:
    // Each handler must be written through here. Its call text is registered with the policy, and
    // a handler written any other way is not admitted by the page's policy.
    QString onclick(const QString &call)
    {
        policy.allowHandler(call);
        return QStringLiteral(" onclick=\"") + call + u'"';
    }

    // Shared by all blocks of one page and read only once the whole body is built.
    PageSecurityPolicy policy;
};

// What a screen reader is told of the page's own parts (the page engine builds its tree from
// them): a title or a section's bar is a heading, what a tap opens is a link, a picture beside
// words that say the same is left unread.
const QString Heading1 = QStringLiteral(" role=\"heading\" aria-level=\"1\"");
const QString Heading2 = QStringLiteral(" role=\"heading\" aria-level=\"2\"");
const QString Link = QStringLiteral(" role=\"link\"");
const QString Unread = QStringLiteral(" alt=\"\"");

// Program pages cap the pixel width, while template pages switch to full width. For example, width
// 800 gives "600px" on a program page and "100%" on a template page. Width 500 gives "500px" and
// "500".
QString widthAttribute(qint64 width, Family family)
{
    if (family == Family::Program)
        return QStringLiteral("width=\"%1px\" height=\"auto\"").arg(width > 640 ? 600 : width);
    if (width > 640)
        return QStringLiteral("width=\"100%\" height=\"auto\"");
    return QStringLiteral("width=\"%1\" height=\"auto\"").arg(width);
}

// The body with each picture's marker replaced by its tag, numbered from `firstNumber` in list
// order. One pass over the body: a tag put in is never searched again, and a picture without a
// marker changes nothing.
QString placePictures(const QString &body, const QList<NewsDetailImageModel> &pictures, int firstNumber,
                      Family family, PageWriter &writer, bool videoPoster = false)
{
    // A picture's marker text, its finished tag, and the next place in the body where the marker
    // was found (-1 when it no longer occurs).
    struct Marker
    {
        QString ref;
        QString tag;
        qsizetype next;
    };
    std::vector<Marker> markers;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const NewsDetailImageModel &picture = pictures[i];
        // The handler number is the picture's place counted from firstNumber. Template pages pass
        // an offset so numbers run on across the several parts of one page.
        const QString call = QStringLiteral("onclickimage(%1)").arg(firstNumber + i);
        // A screen reader names the picture by its place among the page's pictures, and the first
        // of an article with a video, whose tap plays it, as the button it is. The name is no alt
        // text: the page engine would draw that beside a picture that fails to load.
        const int number = firstNumber + i;
        const QString named = videoPoster ? (number == 0 ? QStringLiteral(" role=\"button\" aria-label=\"播放视频\"")
                                                         : QStringLiteral(" aria-label=\"图片 %1\"").arg(number))
                                          : QStringLiteral(" aria-label=\"图片 %1\"").arg(number + 1);
        const QString tag = QStringLiteral("<img src=\"") + esc(picture.url) + QStringLiteral("\" ")
                            + widthAttribute(picture.width, family) + named + writer.onclick(call) + QStringLiteral("/>");
        // Pictures with no marker are still numbered. That keeps later pictures' handler numbers
        // matching their list index.
        const QString ref = picture.ref.value_or(QString());
        if (!ref.isEmpty())
            markers.push_back({ref, tag, body.indexOf(ref)});
    }
    // With no markers the body comes back untouched, with no copy and no scan.
    if (markers.empty())
        return body;

    QString out;
    out.reserve(body.size() + qsizetype(markers.size()) * 96);
    qsizetype pos = 0;
    // Each round emits the earliest marker found at or after pos. A marker whose cached hit lies
    // behind pos is searched again from pos. If two pictures share a marker, the first wins the
    // first occurrence (ties keep list order, since only a strictly smaller position replaces it).
    // The second picture then takes the next occurrence of the same text.
    for (;;) {
        Marker *first = nullptr;
        for (Marker &m : markers) {
            // A hit behind pos was consumed by an earlier replacement or overlapped by one.
            // Searching again from pos keeps replaced text from being matched.
            if (m.next >= 0 && m.next < pos)
                m.next = body.indexOf(m.ref, pos);
            if (m.next >= 0 && (!first || m.next < first->next))
                first = &m;
        }
        // Ends when no marker occurs again after pos; the rest of the body is copied unchanged.
        if (!first)
            break;
        out += QStringView(body).mid(pos, first->next - pos);
        out += first->tag;
        // Resumes just after the replaced marker. With marker "[a]" found at 10, the next search
        // starts at 13.
        pos = first->next + first->ref.size();
    }
    out += QStringView(body).mid(pos);
    return out;
}

// Server HTML made safe, keeping only the picture handlers put in by placePictures and the
// button role of a video's poster (a role stays only where such a handler does).
QString sanitizedBody(const QString &html)
{
    // The match is anchored, so an onclick that only contains the picture call amid other code is
    // dropped. For example, "onclickimage(3)" stays, while "x();onclickimage(3)" does not.
    static const QRegularExpression pictureCall(QStringLiteral("^onclickimage\\(\\d+\\)$"));
    return HtmlSanitizer::sanitize(html, [](const QString &name, const QString &value) {
        return (name == u"onclick" && pictureCall.match(value).hasMatch()) || (name == u"role" && value == u"button");
    });
}

QString decodedBody(const std::optional<QString> &content)
{
    // Content that is missing or fails base64 decoding becomes an empty body.
    return CommonFunc::textFromBase64String(content.value_or(QString())).value_or(QString());
}

// Program pages keep only what stands inside the body's first <body>...</body>.
QString innerBody(const QString &body)
{
    const QLatin1StringView open("<body>"), close("</body>");
    // Only the first "<body>" counts, and the close is searched after it. A missing open or close
    // tag gives the whole text back.
    const qsizetype start = body.indexOf(open);
    if (start < 0)
        return body;
    const qsizetype end = body.indexOf(close, start + open.size());
    if (end < 0)
        return body;
    return body.mid(start + open.size(), end - start - open.size());
}

QString programBody(const NewsDetailsModel &detail, PageWriter &writer)
{
    // The article's first picture plays its video (the screen's picture handler).
    const bool video = !detail.videourl.value_or(QString()).isEmpty();
    // Pictures are placed before innerBody trims the text, and sanitizing comes last. A picture
    // tag outside the body element is therefore cut away, and inserted handlers must pass the
    // sanitizer's filter.
    const QString placed = placePictures(decodedBody(detail.Content), detail.IMG, 0, Family::Program, writer, video);
    return sanitizedBody(innerBody(placed));
}

QString subscriptionLabel(const NewsDetailsModel &detail, const HandleNewsDetail::Context &context)
{
    const auto column = lookupsOf(context).column(detail.ClassID);
    // Either the column's flag or its default marker having leading number 1 counts as subscribed.
    // An unknown column reads as not subscribed.
    const bool subscribed = column && (readsOne(column->flag) || readsOne(column->defults));
    return subscribed ? QStringLiteral("已订阅") : QStringLiteral("+订阅");
}

const char *const kProgramStyle = R"CSS(
img{border:0;max-width:100%;clear:both;display:block;margin-left:auto;margin-right:auto;}
pre{white-space:pre-wrap;word-break:break-all;}
body{width:100%;margin:0 auto;padding:0;font-family:sans-serif;}
.wrap{width:90%;margin:0 auto;}
.title{font-size:16px;color:#333;line-height:1.5em;padding:10px 2px 0 2px;font-weight:bold;overflow-wrap:anywhere;}
.info{font-size:10px;color:#999;line-height:16px;padding:4px 2px;overflow:hidden;}
.info span{height:14px;margin-right:10px;}
.info_from{float:left;}
.info_time{float:right;}
.rule{border-bottom:0.5px solid #e9e9e9;}
.content{padding:10px 2px;}
.content_text{width:90%;margin:0 auto;font-size:14px;color:#555;line-height:24px;padding-bottom:10px;text-indent:2em;}
.share{position:relative;width:100%;height:86px;margin-bottom:16px;}
.share_caption{position:absolute;left:50%;top:0;width:60px;margin-left:-30px;font-size:12px;text-align:center;background:#fff;color:#929292;line-height:16px;}
.share_box{position:absolute;left:5%;top:8px;width:90%;height:78px;border:1px solid #e9e9e9;border-radius:4px;box-sizing:border-box;}
.share_cell{float:left;height:100%;text-align:center;}
.share_cell a{display:block;}
.share_icon{width:36px;height:36px;margin:12px auto 6px auto;}
.share_word{font-size:12px;color:#929292;}
.zan{width:36px;margin:20px auto 30px auto;}
.zan_icon{width:36px;height:36px;background-size:36px 36px;background-repeat:no-repeat;}
.zan_icon a{display:block;width:36px;height:36px;}
#sub_word{width:36px;height:32px;margin:0 auto;text-align:center;font-size:16px;color:#333;line-height:32px;}
.column_bar{width:220px;height:40px;margin:20px auto 10px auto;background:#f8f8f8;border:1px solid #e9e9e9;}
.column_bar div{float:left;height:40px;font-size:16px;color:#333;text-align:center;line-height:40px;overflow:hidden;}
.column_name{width:143px;}
.column_sep{width:1px;background:#e9e9e9;}
.column_dy{width:76px;}
.comment_head{height:18px;margin:0 10px 10px 10px;font-size:16px;color:#333;font-weight:bold;}
.comment_box{margin:0 10px 30px 10px;border:1px solid #e9e9e9;border-radius:4px;}
.comment_row{margin:10px;font-size:14px;color:#333;line-height:24px;}
.comment_item{display:block;border-bottom:1px solid #e9e9e9;}
.comment_line{height:24px;}
.comment_author{float:left;color:#0072c6;}
.comment_time{float:right;color:#999;}
.comment_text{overflow:hidden;text-overflow:ellipsis;display:-webkit-box;-webkit-line-clamp:2;-webkit-box-orient:vertical;}
.comment_more{height:36px;line-height:36px;font-size:16px;color:#0072c6;text-align:center;}
.related{margin-top:20px;}
.bar{height:30px;line-height:30px;font-size:14px;color:#000;background:#f8f8f8;border-top:1px solid #e9e9e9;border-bottom:1px solid #e9e9e9;}
.bar_read{border-top:0;}
.bar_icon{float:left;width:14px;height:14px;margin:8px 6px 8px 12px;}
.related_row{width:100%;border-bottom:1px solid #e9e9e9;font-size:14px;color:#333;}
.related_row p{margin:7px 0 7px 14px;}
.read_row{padding:0 10px;border-bottom:1px solid #e9e9e9;height:58px;padding-top:10px;padding-bottom:10px;}
.read_pic{float:left;width:78px;height:58px;margin-right:10px;}
.read_pic img{width:78px;height:57px;}
.read_title{height:40px;line-height:20px;font-size:12px;font-weight:bold;color:#333;overflow:hidden;}
.read_ad{float:right;font-size:12px;color:#999;}
.read_footer{height:35px;line-height:35px;text-align:right;font-size:12px;color:#999;padding-right:10px;}
.read_logo{display:inline-block;vertical-align:middle;width:16px;height:16px;margin:1px 6px 1px 0;}
)CSS";

// Registers the page script with the policy before metaElement reads it, so the meta tag covers
// the script as well as every handler the body already registered.
QString head(const QString &script, double scale, PageWriter &writer)
{
    writer.policy.allowScript(script);
    return QStringLiteral(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n")
           + writer.policy.metaElement()
           + QStringLiteral("\n<meta id=\"viewport\" name=\"viewport\" content=\" width=90%, user-scalable=no,"
                            "maximum-scale=1.8,minimum-scale=1.0,initial-scale=")
           + QString::asprintf("%g", scale)
           + QStringLiteral("\"/>\n<title></title>\n<style type=\"text/css\">") + QString::fromUtf8(kProgramStyle)
           + QStringLiteral("</style>\n<script type=\"text/javascript\">") + script
           + QStringLiteral("</script>\n</head>\n");
}

QString titleAndSource(const NewsDetailsModel &detail, const HandleNewsDetail::Context &context)
{
    // An empty or missing source shows a fixed placeholder word rather than an empty label.
    const QString source = detail.Source.value_or(QString()).isEmpty() ? QStringLiteral("无") : *detail.Source;
    return QStringLiteral("<div class=\"title\"") + Heading1 + u'>' + esc(detail.title) + QStringLiteral("</div>\n<div class=\"info\">"
                          "<span class=\"info_from\">来源:")
           + HtmlSanitizer::escape(source) + QStringLiteral(" </span><span class=\"info_time\">")
           + HtmlSanitizer::escape(HandleNewsDetail::publishTimeText(detail.PublishTime, context.zone))
           + QStringLiteral("</span></div>\n");
}

QString bodyBlock(const QString &body)
{
    return QStringLiteral("<div class=\"content\"><div class=\"content_text\">") + body
           + QStringLiteral("</div></div>\n");
}

QString shareBlock(PageWriter &writer)
{
    // Cell order fixes the handler argument: the first cell calls onClickShare(0), the second 1
    // and the third 2. The widths add up to 100%.
    static const struct { const char *icon; const char *caption; const char *width; } cells[] = {
        {"sina_icon.png", "新浪微博", "33.3%"},
        {"wechat_icon.png", "微信好友", "33.4%"},
        {"wechat_timeline_icon.png", "微信朋友圈", "33.3%"},
    };
    QString out = QStringLiteral("<div class=\"share\"><div class=\"share_box\">");
    for (int n = 0; n < 3; ++n) {
        out += QStringLiteral("<div class=\"share_cell\" style=\"width:%1\"><a").arg(QLatin1StringView(cells[n].width))
               + Link + writer.onclick(QStringLiteral("onClickShare(%1)").arg(n))
               + QStringLiteral("><img class=\"share_icon\" src=\"") + QLatin1StringView(cells[n].icon)
               + u'"' + Unread + QStringLiteral("/><span class=\"share_word\">") + QString::fromUtf8(cells[n].caption)
               + QStringLiteral("</span></a></div>");
    }
    out += QStringLiteral("</div><div class=\"share_caption\">分享到</div></div>\n");
    return out;
}

QString columnBar(const QString &columnName, const QString &label, PageWriter &writer)
{
    // A bar without its column's name (a biography's) shows nothing there to tap or read.
    const QString named = columnName.isEmpty() ? QStringLiteral(" aria-hidden=\"true\"") : Link;
    // The name cell keeps its onClickToClass handler even when hidden from screen readers.
    return QStringLiteral("<div class=\"column_bar\"><div class=\"column_name\"") + named
           + writer.onclick(QStringLiteral("onClickToClass()"))
           + u'>' + HtmlSanitizer::escape(columnName) + QStringLiteral("</div><div class=\"column_sep\"></div><div class=\"column_dy\"")
           + Link + writer.onclick(QStringLiteral("onClickDingyue()")) + QStringLiteral("><a id=\"dy\">") + label
           + QStringLiteral("</a></div></div>\n");
}

QString commentsBlock(const std::optional<QList<CommentItem>> &comments, PageWriter &writer)
{
    // A missing list and an empty list both leave out the whole section, including its heading.
    if (!comments || comments->isEmpty())
        return {};
    // Every comment row and the closing "more" row share this one handler, so a tap on any of them
    // opens the same comment view.
    const QString open = QStringLiteral("<a class=\"comment_item\"") + Link
                         + writer.onclick(QStringLiteral("onClickToCommit()")) + u'>';
    QString out = QStringLiteral("<div class=\"comment_head\"") + Heading2 + QStringLiteral(">用户跟帖</div>\n<div class=\"comment_box\">");
    for (const CommentItem &c : *comments) {
        out += open + QStringLiteral("<div class=\"comment_row\"><div class=\"comment_line\"><span class=\"comment_author\">")
               + esc(c.author) + QStringLiteral("</span><span class=\"comment_time\">") + esc(c.dateline)
               + QStringLiteral("</span></div><div class=\"comment_text\">") + esc(c.content)
               + QStringLiteral("</div></div></a>");
    }
    out += open + QStringLiteral("<div class=\"comment_more\">查看更多跟帖</div></a></div>\n");
    return out;
}

QString relatedBlock(const QList<NewsDetailRelatedModel> &related, PageWriter &writer)
{
    if (related.isEmpty())
        return {};
    QString out = QStringLiteral("<div class=\"related\"><div class=\"bar\"") + Heading2
                  + QStringLiteral("><img class=\"bar_icon\" src=\"relevant@2x.png\"") + Unread + QStringLiteral("/>相关报道</div>");
    // The handler argument is the item's index in related, so the screen's handler must index the
    // same list in the same order.
    for (qsizetype n = 0; n < related.size(); ++n)
        out += QStringLiteral("<div class=\"related_row\"") + Link + writer.onclick(QStringLiteral("onclickxiangguan(%1)").arg(n))
               + QStringLiteral("><p>") + esc(related[n].title) + QStringLiteral("</p></div>");
    out += QStringLiteral("</div>\n");
    return out;
}

QString recommendationsBlock(const QList<NewsDetailRelatadModel> &relatad, PageWriter &writer)
{
    if (relatad.isEmpty())
        return {};
    QString out = QStringLiteral("<div id=\"read\"><div class=\"bar bar_read\"") + Heading2
                  + QStringLiteral("><img class=\"bar_icon\" src=\"read@2x.png\"") + Unread + QStringLiteral("/>猜你喜欢</div>");
    for (qsizetype n = 0; n < relatad.size(); ++n) {
        const NewsDetailRelatadModel &r = relatad[n];
        out += QStringLiteral("<div class=\"read_row\"") + Link
               + writer.onclick(QStringLiteral("onclickxiangguanYuedu(%1)").arg(n))
               + QStringLiteral("><div class=\"read_pic\"><img src=\"") + esc(r.img)
               + QStringLiteral("\" width=\"78\" height=\"57\"") + Unread + QStringLiteral("/></div>");
        // Any nonzero leading number in status marks the row as an advert.
        if (TextNumbers::leadingInt(r.status.value_or(QString())) != 0)
            out += QStringLiteral("<span class=\"read_ad\">广告</span>");
        out += QStringLiteral("<div class=\"read_title\">") + esc(r.title) + QStringLiteral("</div></div>");
    }
    out += QStringLiteral("<div class=\"read_footer\"><img class=\"read_logo\" src=\"logo@2x.png\"") + Unread
           + QStringLiteral("/>由plista提供</div></div>\n");
    return out;
}

QString likeCell(const NewsDetailsModel &detail, bool liked, PageWriter &writer)
{
    QString icon;
    QString count = detail.support.value_or(QString());
    // A liked page shows the static icon with no handler, so it cannot be liked twice from the
    // page. If its count has leading number 0, it shows 1 instead.
    if (liked) {
        icon = QStringLiteral("<div class=\"zan_icon\" style=\"background-image:url(praise.png)\"></div>");
        if (readsZero(detail.support))
            count = QStringLiteral("1");
    } else {
        icon = QStringLiteral("<div id=\"sub\" class=\"zan_icon\" style=\"background-image:url(unpraise.png)\"><a")
               + Link + QStringLiteral(" aria-label=\"点赞\"") + writer.onclick(QStringLiteral("onClickZan();"))
               + QStringLiteral("></a></div>");
    }
    return QStringLiteral("<div class=\"zan\">") + icon + QStringLiteral("<div id=\"sub_word\"><a>")
           + HtmlSanitizer::escape(count) + QStringLiteral("</a></div></div>\n");
}

// Puts the policy in front of the rest once every handler of the page is known.
QString finishProgramPage(const QString &script, double scale, const QString &body, PageWriter &writer)
{
    // The body is already built when head runs, so every handler it contains is registered before
    // the policy is written out.
    return head(script, scale, writer) + QStringLiteral("<body>\n") + body + QStringLiteral("</body>\n</html>\n");
}

// Fills the template's own placeholders in one pass; "[name]" texts that the values bring in
// stay as they are.
QString fillTemplate(const QString &templ, const QHash<QString, QString> &values)
{
    // Only names made of ASCII letters are placeholders; "[scale]" matches, while "[x1]" or "[a
    // b]" do not.
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Za-z]+)\\]"));
    QString out;
    out.reserve(templ.size() * 2);
    qsizetype pos = 0;
    for (auto it = placeholder.globalMatch(templ); it.hasNext();) {
        const auto m = it.next();
        const auto value = values.constFind(m.captured(1));
        // An unknown name is skipped without moving pos. Its bracketed text is copied unchanged
        // with the next stretch of the template.
        if (value == values.constEnd())
            continue;
        out += QStringView(templ).mid(pos, m.capturedStart() - pos);
        out += *value;
        // Values are appended to the output and never scanned again, so placeholders inside them
        // stay literal.
        pos = m.capturedEnd();
    }
    out += QStringView(templ).mid(pos);
    return out;
}

// The template filled with the page's values, its scale and its policy; "" when it cannot be read.
QString templatePage(const HandleNewsDetail::Context &context, const QString &name, double scale,
                     const std::function<QHash<QString, QString>(PageWriter &)> &valuesOf)
{
    // Any failure to open the file gives an empty page; the caller gets "" and no partial markup.
    QFile file(context.templateFolder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString templ = QString::fromUtf8(file.readAll());
    PageWriter w;
    // The values are built before the policy is read, so the handlers they write are already
    // registered.
    QHash<QString, QString> values = valuesOf(w);
    // "%f" gives six decimals here, so 1.5 becomes "1.500000", unlike the "%g" form in program
    // pages.
    values.insert(QStringLiteral("scale"), QString::asprintf("%f", scale));
    // Inline code the template itself carries is admitted too, so the template's own scripts and
    // handlers survive the policy.
    w.policy.allowInlineCodeOf(templ);
    values.insert(QStringLiteral("csp"), w.policy.policy());
    return fillTemplate(templ, values);
}

QString likeIcon(bool liked, PageWriter &writer)
{
    if (liked)
        return QStringLiteral("<div  class=\"share_praise_img\"></div>");
    return QStringLiteral("<div id=\"sub\" class=\"share_sub_img\"><a") + Link + QStringLiteral(" aria-label=\"点赞\"")
           + writer.onclick(QStringLiteral("onClickZan();")) + QStringLiteral("></a></div>");
}

QString likeCount(const std::optional<QString> &count, bool liked)
{
    // Same rule as likeCell: a liked item whose count has leading number 0 shows 1.
    if (liked && readsZero(count))
        return QStringLiteral("1");
    return esc(count);
}

QString templateContent(const QString &html, const QList<NewsDetailImageModel> &pictures, int firstNumber,
                        PageWriter &writer)
{
    return sanitizedBody(placePictures(html, pictures, firstNumber, Family::Template, writer));
}

QString officialReplies(const ComplainsDetailModel &detail, const HandleNewsDetail::Context &context, PageWriter &writer)
{
    if (detail.offical.isEmpty())
        return {};
    // The notice link's address comes from the context and is escaped before use.
    QString out = QStringLiteral("<div class=\"share_top\"") + Heading2
                  + QStringLiteral("><span class=\"share_top_label\" aria-hidden=\"true\">复</span>"
                                 "<span class=\"share_top_word\">部门/记者回复</span><a class=\"share_top_link\" href=\"")
                  + HtmlSanitizer::escape(context.replyNoticeUrl) + QStringLiteral("\">（部门回复须知）</a></div>");
    // Reply pictures are numbered after the post's own pictures. With 3 post pictures (0 to 2),
    // the first reply's two pictures get 3 and 4, and the next reply starts at 5.
    int number = int(detail.imgs.size());
    for (const OfficialReplyItem &reply : detail.offical) {
        out += QStringLiteral("<div class=\"share_send\"><div class=\"share_send_content\"><div class=\"share_content_title\">")
               + templateContent(reply.content.value_or(QString()), reply.imgs, number, writer)
               + QStringLiteral("</div><div class=\"share_content_other\"><div class=\"share_content_word\">"
                                "<span class=\"share_content_from\">")
               + esc(reply.name) + QStringLiteral("</span><span class=\"share_content_date\">") + esc(reply.format_time)
               + QStringLiteral("</span></div></div></div></div>");
        number += int(reply.imgs.size());
    }
    return out;
}

QString boardComments(const ComplainsDetailModel &detail, PageWriter &writer)
{
    if (detail.cmts.isEmpty())
        return {};
    // Each comment and the "more" link open the same view through onClickToClass, unlike news
    // comments, which use onClickToCommit.
    const QString open = QStringLiteral("<a") + Link + writer.onclick(QStringLiteral("onClickToClass();")) + u'>';
    QString out = QStringLiteral("<div id=\"thread\" class=\"thread_content\"><div class=\"thread_top\"") + Heading2
                  + QStringLiteral("><span class=\"thread_top_word\">用户跟帖</span></div>"
                                 "<div class=\"thread_send\"><div class=\"thread_send_content\">");
    for (const CmtModel &c : detail.cmts) {
        out += open + QStringLiteral("<div class=\"thread_content_single\"><div class=\"thread_content_title\">"
                                     "<div class=\"thread_content_all\"><span class=\"thread_content_left\">")
               + esc(c.author) + QStringLiteral("</span><span class=\"thread_content_right\">") + esc(c.format_time)
               + QStringLiteral("</span></div><p class=\"thread_content_p\">") + esc(c.content)
               + QStringLiteral("</p></div></div></a>");
    }
    out += QStringLiteral("</div><div class=\"thread_content_other\">") + open
           + QStringLiteral("<div class=\"thread_content_word\"><span class=\"thread_content_link\">查看更多跟帖</span>"
                            "</div></a></div></div></div>");
    return out;
}

}

HandleNewsDetail::Context HandleNewsDetail::Context::app()
{
    Context c;
    // Templates are read from the same resource folder that pageBaseUrl gives as the page's base.
    // Relative picture and icon paths in the pages therefore resolve against it.
    c.templateFolder = QStringLiteral(":/pages");
    c.zone = QTimeZone::systemTimeZone();
    // The reply-notice address comes from the app configuration, passed through rebased.
    c.replyNoticeUrl = AppConfig::instance().rebased(AppConfig::instance().value(QStringLiteral("REPLY_NOTICE_URL")));
    return c;
}

QUrl HandleNewsDetail::pageBaseUrl()
{
    return QUrl(QStringLiteral("qrc:/pages/"));
}

QString HandleNewsDetail::publishTimeText(const std::optional<QString> &seconds, const QTimeZone &zone)
{
    // The leading number of the text is taken as seconds since the epoch. A missing value reads as
    // empty text and is shown in the given zone.
    const qint64 secs = TextNumbers::leadingInt(seconds.value_or(QString()));
    return QDateTime::fromSecsSinceEpoch(secs, zone).toString(QStringLiteral("MM月dd日 HH:mm"));
}

QString HandleNewsDetail::getHTMLDetail(const NewsDetailsModel &detail, const QList<NewsDetailRelatedModel> &related,
                                        const QList<NewsDetailRelatadModel> &relatad,
                                        const std::optional<QList<CommentItem>> &comments, bool hideColumn,
                                        double scale, const Context &context)
{
    // One writer for the whole page. Every block takes it, so the policy ends up listing every
    // handler of this page.
    PageWriter w;
    QString body = QStringLiteral("<div class=\"wrap\">\n") + titleAndSource(detail, context)
                   + QStringLiteral("<div class=\"rule\"></div>\n</div>\n") + bodyBlock(programBody(detail, w))
                   + shareBlock(w);
    // With hideColumn set, no column bar is written, so neither its handlers nor its subscription
    // lookup are used.
    if (!hideColumn)
        body += columnBar(detail.ClassCn.value_or(QString()), subscriptionLabel(detail, context), w);
    body += commentsBlock(comments, w) + relatedBlock(related, w) + recommendationsBlock(relatad, w);
    return finishProgramPage(ArticlePageScript::news(), scale, body, w);
}

QString HandleNewsDetail::getXZDetail(const NewsDetailsModel &detail, const QList<NewsDetailRelatedModel> &related,
                                      const QList<NewsDetailRelatadModel> &relatad,
                                      const std::optional<QList<CommentItem>> &comments, bool hideColumn, double scale,
                                      const Context &context)
{
    PageWriter w;
    // Unlike getHTMLDetail, this page has no title, source line or share cells. Its column bar is
    // written with an empty name, which hides that cell from screen readers.
    QString body = QStringLiteral("<div class=\"wrap\">\n<div class=\"rule\"></div>\n</div>\n")
                   + bodyBlock(programBody(detail, w));
    if (!hideColumn)
        body += columnBar(QString(), subscriptionLabel(detail, context), w);
    body += commentsBlock(comments, w) + relatedBlock(related, w) + recommendationsBlock(relatad, w);
    return finishProgramPage(ArticlePageScript::news(), scale, body, w);
}

QString HandleNewsDetail::getHTMLDetailVadOvovt(const NewsDetailsModel &detail,
                                                const QList<NewsDetailRelatedModel> &related, bool hideColumn,
                                                double scale, const Context &context)
{
    PageWriter w;
    // The like state comes from the lookups by article and column ID, and decides whether likeCell
    // writes a tappable icon.
    const bool liked = lookupsOf(context).isNewsDetailZan(detail.ID, detail.ClassID);
    QString body = QStringLiteral("<div class=\"wrap\">\n") + titleAndSource(detail, context)
                   + QStringLiteral("<div class=\"rule\"></div>\n</div>\n") + bodyBlock(programBody(detail, w))
                   + shareBlock(w) + likeCell(detail, liked, w);
    if (!hideColumn)
        body += columnBar(detail.ClassCn.value_or(QString()), subscriptionLabel(detail, context), w);
    body += relatedBlock(related, w);
    // This page uses the partner script and writes no comments or recommendations section.
    return finishProgramPage(ArticlePageScript::partner(), scale, body, w);
}

QString HandleNewsDetail::getHTMLDetailForComplain(const ComplainsDetailModel *detail,
                                                   const QList<NewsDetailImageModel> &, bool, double scale,
                                                   const Context &context)
{
    // A null detail gives an empty page, as does an unreadable template. The picture list and flag
    // arguments are not used.
    if (!detail)
        return {};
    // The lambda runs inside templatePage with that page's writer. The like lookup and every
    // handler therefore belong to the same page as its policy.
    return templatePage(context, QStringLiteral("comment.html"), scale, [&](PageWriter &w) {
        const bool liked = lookupsOf(context).isPoliticsZan(detail->id, detail->isNews);
        return QHash<QString, QString>{
            {QStringLiteral("title"), esc(detail->title)},
            {QStringLiteral("from"), esc(detail->laiyuan)},
            {QStringLiteral("date"), esc(detail->format_time)},
            {QStringLiteral("views"), esc(detail->views)},
            {QStringLiteral("content"), templateContent(detail->content.value_or(QString()), detail->imgs, 0, w)},
            {QStringLiteral("type"), esc(detail->category)},
            {QStringLiteral("replyConten"), officialReplies(*detail, context, w)},
            {QStringLiteral("zan"), likeIcon(liked, w)},
            {QStringLiteral("zancount"), likeCount(detail->zan, liked)},
            {QStringLiteral("commentConten"), boardComments(*detail, w)},
        };
    });
}

QString HandleNewsDetail::getHTMLDetailForPhotograph(const NewsDetailsModel *detail, bool, double scale,
                                                     const Context &context)
{
    if (!detail)
        return {};
    return templatePage(context, QStringLiteral("photograph_comment.html"), scale, [&](PageWriter &w) {
        // Photo posts take their like state from their own store, by post ID and column ID.
        const bool liked = lookupsOf(context).isPhotographZan(detail->ID, detail->ClassID);
        return QHash<QString, QString>{
            {QStringLiteral("title"), esc(detail->title)},
            {QStringLiteral("from"), esc(detail->ClassCn)},
            {QStringLiteral("date"), HtmlSanitizer::escape(publishTimeText(detail->PublishTime, context.zone))},
            {QStringLiteral("content"), templateContent(decodedBody(detail->Content), detail->IMG, 0, w)},
            {QStringLiteral("zan"), likeIcon(liked, w)},
            {QStringLiteral("zancount"), likeCount(detail->support, liked)},
        };
    });
}
