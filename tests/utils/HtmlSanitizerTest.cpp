#include "support/SanitizedHtmlCheck.h"
#include "utils/HtmlSanitizer.h"

#include <gtest/gtest.h>

namespace {

struct SanitizeCase
{
    const char *in;
    const char *out;
};

void expectSanitized(const SanitizeCase *begin, const SanitizeCase *end, const HtmlSanitizer::HandlerFilter &keep = {})
{
    for (const SanitizeCase *c = begin; c != end; ++c) {
        const QString out = HtmlSanitizer::sanitize(QString::fromUtf8(c->in), keep);
        EXPECT_EQ(out.toStdString(), c->out) << c->in;
        EXPECT_EQ(SanitizedHtml::violations(out, keep), QStringList()) << c->in;
    }
}

}

TEST(HtmlSanitizer, EscapesPlainTextForTextAndAttributes)
{
    EXPECT_EQ(HtmlSanitizer::escape(QStringLiteral("<b a=\"1\" c='2'>&amp;</b>")),
              QStringLiteral("&lt;b a=&quot;1&quot; c=&#39;2&#39;&gt;&amp;amp;&lt;/b&gt;"));
    EXPECT_EQ(HtmlSanitizer::escape(QStringLiteral("鹭洲 [zan]")), QStringLiteral("鹭洲 [zan]"));
}

// Audio and video fetch nothing before the reader taps play: whatever the server wrote, they
// wait (preload none) and never start by themselves. So every one shows its controls, or a
// medium written to start by itself would be a blank box nobody can start.
TEST(HtmlSanitizer, MediaWaitForTheReadersTap)
{
    const SanitizeCase cases[] = {
        {"<audio src=\"https://a.example/1.mp3\" autoplay preload=\"auto\" controls></audio>",
         "<audio src=\"https://a.example/1.mp3\" controls preload=\"none\"></audio>"},
        {"<video autoplay muted loop src=\"https://v.example/1.mp4\"><source src=\"https://v.example/1.webm\" "
         "type=\"video/webm\"></video>",
         "<video muted loop src=\"https://v.example/1.mp4\" controls preload=\"none\"><source src=\"https://v.example/1.webm\" "
         "type=\"video/webm\"></video>"},
        {"<VIDEO PRELOAD=metadata AUTOPLAY Controls>", "<video controls preload=\"none\"></video>"},
        {"<audio preload autoplay=autoplay src=https://a.example/2.mp3>",
         "<audio src=\"https://a.example/2.mp3\" controls preload=\"none\"></audio>"},
        {"<video src=\"https://v.example/2.mp4\" autoplay></video>",
         "<video src=\"https://v.example/2.mp4\" controls preload=\"none\"></video>"},
        {"<audio autoplay><source src=\"https://a.example/3.ogg\"></audio>",
         "<audio controls preload=\"none\"><source src=\"https://a.example/3.ogg\"></audio>"},
        {"<video poster=\"https://p.example/1.jpg\" src=\"https://v.example/3.mp4\" autoplay muted>",
         "<video poster=\"https://p.example/1.jpg\" src=\"https://v.example/3.mp4\" muted controls preload=\"none\"></video>"},
        {"<video controls=\"controls\" src=\"https://v.example/4.mp4\"></video>",
         "<video controls=\"controls\" src=\"https://v.example/4.mp4\" preload=\"none\"></video>"},
        {"<p preload=\"auto\" controls>x</p>", "<p controls>x</p>"},
    };
    for (const SanitizeCase &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.in)).toStdString(), c.out);
    }
}

TEST(HtmlSanitizer, KeepsOrdinaryArticleMarkup)
{
    const QString kept[] = {
        QStringLiteral("<p>栖屿<b>晨刊</b></p>"),
        QStringLiteral("<p style=\"color:red\">a<br/>b</p>"),
        QStringLiteral("<p style=\"text-indent:2em;color:rgb(51, 51, 51);font-family:&quot;微软雅黑&quot;\">段落</p>"),
        QStringLiteral("<!--IMG#0--><p>x</p><!--IMG#1-->"),
        QStringLiteral("<a href=\"http://example.com/a?b=1&amp;c=2\">link</a>"),
        QStringLiteral("<img src=\"http://p/1.jpg\" width=\"640px\" height=\"auto\"/>"),
        QStringLiteral("<img src=\"https://p/1.jpg\" alt=\"图\" style=\"background:url(&quot;https://p/bg.png&quot;)\">"),
        QStringLiteral("<table border=\"1\"><tbody><tr><td colspan=\"2\" nowrap>1</td></tr></tbody></table>"),
        QStringLiteral("<ul><li>一</li></ul><ol start=\"3\"><li>三</li></ol><blockquote><i>引</i></blockquote>"),
        QStringLiteral("<p align=\"center\"><font color=\"#ff0000\" size=\"4\">红</font>&nbsp;<span class=\"x\">a</span></p>"),
        QStringLiteral("<h2>标题</h2><hr><pre>  a\n  b</pre><sub>1</sub><sup>2</sup>"),
        QStringLiteral("<video controls src=\"https://v.example/1.mp4\" poster=\"http://p/1.jpg\" preload=\"none\"></video>"),
    };
    for (const QString &html : kept)
        EXPECT_EQ(HtmlSanitizer::sanitize(html).toStdString(), html.toStdString());

    // Written as the parser reads it; what a reader sees stays the same.
    const SanitizeCase sameMeaning[] = {
        {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
        {"<!DOCTYPE html><table><tr><td>1</td></tr></table>",
         "<table><tbody><tr><td>1</td></tr></tbody></table>"},
        {"<P Class=a>one<p>two", "<p class=\"a\">one</p><p>two</p>"},
        {"<b><i>x</b>y</i>", "<b><i>x</i></b><i>y</i>"},
        {"<ul><li>a<li>b</ul>", "<ul><li>a</li><li>b</li></ul>"},
        {"a&amp;b &copy; &#x4E2D;", "a&amp;b © 中"},
        {"<pre>\nx</pre><pre>\n\ny</pre>", "<pre>x</pre><pre>\n\ny</pre>"},
        {"<o:p>Word</o:p><custom-tag>text</custom-tag>", "Wordtext"},
        {"<img src=\" http://p/1.jpg\n\">", "<img src=\"http://p/1.jpg\">"},
    };
    expectSanitized(std::begin(sameMeaning), std::end(sameMeaning));
}

// Hostile markup: what the page engine reads from the output holds nothing outside the allow-list.
TEST(HtmlSanitizer, TakesOutEverythingThatRuns)
{
    const SanitizeCase cases[] = {
        // Script in all its spellings.
        {"a<script>alert(1)</script>b", "ab"},
        {"a<SCRIPT type=\"text/javascript\">x</ScRiPt >b", "ab"},
        {"a<script>var s='</scriptx>';</script>b", "ab"},
        {"a<script>never closed", "a"},
        {"<script/src=\"http://evil/x.js\"></script>ok", "ok"},
        // Raw-text and RCDATA elements: their content is text, never markup.
        {"<textarea></textarea><img src=x onerror=alert(1)></textarea>", "<pre></pre><img>"},
        {"<textarea><img src=x onerror=alert(1)></textarea>", "<pre>&lt;img src=x onerror=alert(1)&gt;</pre>"},
        {"<xmp><script>alert(1)</script></xmp>", "<pre>&lt;script&gt;alert(1)&lt;/script&gt;</pre>"},
        {"<plaintext><a href=javascript:x()>y", "<pre>&lt;a href=javascript:x()&gt;y</pre>"},
        {"<title><meta http-equiv=\"refresh\" content=\"0;url=http://evil/\"></title>x", "x"},
        {"<style><img src=x onerror=alert(1)></style>ok", "ok"},
        {"<iframe><img src=x onerror=alert(1)></iframe>ok", "ok"},
        {"<noembed><img src=x onerror=alert(1)></noembed>ok", "ok"},
        {"<noframes><img src=x onerror=alert(1)></noframes>ok", "ok"},
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>ok", ""},
        // Markup hidden in attribute values stays text.
        {"<a title=\"<script>alert(1)</script>\">x</a>", "<a title=\"&lt;script&gt;alert(1)&lt;/script&gt;\">x</a>"},
        {"<a title='\"><img src=x onerror=alert(1)>'>x</a>", "<a title=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\">x</a>"},
        {"<p title=\"<img src=x onerror=onclickimage(0)>\">t</p>", "<p title=\"&lt;img src=x onerror=onclickimage(0)&gt;\">t</p>"},
        {"<a title='say \"hi\"'>x</a>", "<a title=\"say &quot;hi&quot;\">x</a>"},
        {"<p title=\"&#34;&#62;&apos;\">t</p>", "<p title=\"&quot;&gt;&#39;\">t</p>"},
        // Handlers and attributes that run or load.
        {"<img src=x onerror=alert(1)>", "<img>"},
        {"<img src=\"http://p/1.jpg\"/onerror=\"alert(1)\">", "<img src=\"http://p/1.jpg\">"},
        {"<div ONMOUSEOVER='go()' class=a>t</div>", "<div class=\"a\">t</div>"},
        {"<img src=\"http://p/1.jpg\" srcset=\"file:///etc/passwd 2x\">", "<img src=\"http://p/1.jpg\">"},
        {"<a href=\"http://ok/\" target=\"_blank\" ping=\"http://t/\">x</a>", "<a href=\"http://ok/\">x</a>"},
        {"<p id=\"sub\" name=\"thread\">x</p>", "<p>x</p>"},
        // Documents, redirects and forms.
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://evil\">x", "x"},
        {"<base href=\"http://evil/\">x", "x"},
        {"<link rel=import href=\"http://evil/\">x", "x"},
        {"<form action=\"javascript:x()\"><input name=a><button formaction=javascript:y()>b</button></form>", "b"},
        {"<object data=\"http://evil/x.swf\"></object><embed src=\"http://evil/x\">ok", "ok"},
        {"<template><img src=x onerror=alert(1)></template>ok", "ok"},
        // Addresses: http(s) with a host, nothing else.
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#106;avascript&colon;alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#x6A;&#x61;vascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href='vbscript:msgbox'>x</a>", "<a>x</a>"},
        {"<a href=\"file:///data/preferences.plist\">x</a>", "<a>x</a>"},
        {"<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">x</a>", "<a>x</a>"},
        {"<img src=\"data:image/png;base64,AAAA\">", "<img>"},
        {"<a href=\"//evil.example/x\">x</a><a href=\"/news/1\">y</a><a href=\"http://\">z</a>", "<a>x</a><a>y</a><a>z</a>"},
        {"<a href=\"https://example.com/?q=<b>&quot;\">x</a>", "<a href=\"https://example.com/?q=&lt;b&gt;&quot;\">x</a>"},
        {"<video src=\"file:///x.mp4\" poster=\"javascript:x\"></video>", "<video controls preload=\"none\"></video>"},
        // Styles that could load or run something.
        {"<p style=\"background:url(javascript:alert(1))\">x</p>", "<p>x</p>"},
        {"<p style=\"background:url('file:///etc/passwd')\">x</p>", "<p>x</p>"},
        {"<p style=\"width:expression(alert(1))\">x</p>", "<p>x</p>"},
        {"<p style=\"background:u\\72l(file:///x)\">x</p>", "<p>x</p>"},
        {"<p style=\"background:image-set('file:///x' 1x)\">x</p>", "<p>x</p>"},
        // Foreign content goes whole.
        {"<svg onload=alert(1)><p>x", ""},
        {"<svg><script>alert(1)</script></svg>ok", "ok"},
        {"<svg><a xlink:href=\"javascript:alert(1)\"><text>t</text></a></svg>ok", "ok"},
        {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""},
        // Comments, CDATA and what is not a tag.
        {"<!-->a<script>x</script>", "<!---->a"},
        {"<!-- c --!>a<script>x</script>", "<!-- c -->a"},
        {"<!--x--!><img src=x onerror=alert(1)>", "<!--x--><img>"},
        {"<!-- a -- b -->x", "x"},
        {"<!-- <img src=x onerror=alert(1)> -->x", "<!-- <img src=x onerror=alert(1)> -->x"},
        {"<![CDATA[<script>]]>x</script>", "<!--[CDATA[<script-->]]&gt;x"},
        {"<? xml ?>a</ b>c", "<!--? xml ?-->a<!-- b-->c"},
        {"<p>unfinished <img src=x onerror=alert(1)", "<p>unfinished </p>"},
        // Misnested markup comes out as the parser nests it.
        {"<a href=\"http://a/\"><p><a href=\"http://b/\">b</a></p></a>",
         "<a href=\"http://a/\"></a><p><a href=\"http://a/\"></a><a href=\"http://b/\">b</a></p>"},
        {"<table><img src=x onerror=alert(1)><tr><td>c</td></tr></table>", "<img><table><tbody><tr><td>c</td></tr></tbody></table>"},
    };
    expectSanitized(std::begin(cases), std::end(cases));
}

// Styles keep only what colours, sizes, spaces, frames and sets text in the element's place:
// nothing lifts an element over the rest of the page, hides it while it still takes taps, or
// moves it. Declarations are split as the engine's CSS parser splits them.
TEST(HtmlSanitizer, KeepsStylePropertiesThatStayInPlace)
{
    const SanitizeCase cases[] = {
        // A link laid over the whole page, all but invisible, keeps only its size.
        {"<a href=\"https://ad.example/\" style=\"position:fixed; top:0; left:0; width:100%; height:100%; "
         "z-index:9999; opacity:0.01\">x</a>",
         "<a href=\"https://ad.example/\" style=\"width:100%;height:100%\">x</a>"},
        {"<p style=\"color:red;position:absolute\">x</p>", "<p style=\"color:red\">x</p>"},
        {"<p style=\"position:fixed\">x</p>", "<p>x</p>"},
        {"<p style=\"transform:scale(40);pointer-events:none;filter:blur(1px);animation:a 1s;transition:all 1s\">x</p>", "<p>x</p>"},
        {"<p style=\"-webkit-user-select:none;--x:1;inset:0;float:left;color:red\">x</p>", "<p style=\"color:red\">x</p>"},
        {"<p style=\"POSITION:FIXED;Color:Red\">x</p>", "<p style=\"Color:Red\">x</p>"},
        {"<p style=\"width:calc(100% - 2px);z-index:9\">x</p>", "<p style=\"width:calc(100% - 2px)\">x</p>"},
        // Every listed kind stays as written.
        {"<p style=\"color:#333;background-color:#fff;font:12px serif;font-weight:bold;text-align:center;"
         "text-decoration:underline;margin:0 auto;padding-left:2px;border:1px solid red;border-radius:3px;"
         "max-width:100%;min-height:1em;line-height:1.5;vertical-align:top;text-indent:2em\">x</p>",
         "<p style=\"color:#333;background-color:#fff;font:12px serif;font-weight:bold;text-align:center;"
         "text-decoration:underline;margin:0 auto;padding-left:2px;border:1px solid red;border-radius:3px;"
         "max-width:100%;min-height:1em;line-height:1.5;vertical-align:top;text-indent:2em\">x</p>"},
        {"<p style=\"color:red;\">x</p>", "<p style=\"color:red;\">x</p>"},
        // display: block, inline, inline-block or none only.
        {"<span style=\"display:block\">x</span>", "<span style=\"display:block\">x</span>"},
        {"<span style=\"display: inline-block \">x</span>", "<span style=\"display: inline-block \">x</span>"},
        {"<span style=\"display:NONE\">x</span>", "<span style=\"display:NONE\">x</span>"},
        {"<span style=\"display:inline\">x</span>", "<span style=\"display:inline\">x</span>"},
        {"<span style=\"display:flex;color:red\">x</span>", "<span style=\"color:red\">x</span>"},
        {"<span style=\"display:contents\">x</span>", "<span>x</span>"},
        // A quoted ';' belongs to its declaration, as the engine reads it.
        {"<p style='font-family:\"a;position:fixed\"'>x</p>", "<p style=\"font-family:&quot;a;position:fixed&quot;\">x</p>"},
        // Text the engine would split elsewhere than a plain reading does goes whole.
        {"<p style='font-family:\"a&#10;;position:fixed'>x</p>", "<p>x</p>"},
        {"<p style='background:url(http://p/a\"b);position:fixed;x:\"'>x</p>", "<p>x</p>"},
        {"<p style=\"background:url(http://p/a(b);position:fixed;)\">x</p>", "<p>x</p>"},
        {"<p style=\"color:red{;position:fixed}\">x</p>", "<p>x</p>"},
        {"<p style=\"color:red[;position:fixed]\">x</p>", "<p>x</p>"},
        {"<p style=\"color:rgb(1,2,3;position:fixed\">x</p>", "<p>x</p>"},
    };
    expectSanitized(std::begin(cases), std::end(cases));
}

TEST(HtmlSanitizer, KeepsOnlyTheHandlersTheFilterAllows)
{
    const auto keep = [](const QString &name, const QString &value) {
        return name == u"onclick" && value == u"onclickimage(0)";
    };
    const SanitizeCase cases[] = {
        {"<img src=\"http://p/u.jpg\" onclick=\"onclickimage(0)\"/>", "<img src=\"http://p/u.jpg\" onclick=\"onclickimage(0)\"/>"},
        {"<img ONCLICK=\"onclickimage(0)\">", "<img onclick=\"onclickimage(0)\">"},
        {"<img onclick=\"onclickimage(0);alert(1)\" onload=\"onclickimage(0)\" onerror=\"onclickimage(0)\">", "<img>"},
        {"<p title=\"<img src=x onclick=onclickimage(0)>\">t</p>", "<p title=\"&lt;img src=x onclick=onclickimage(0)&gt;\">t</p>"},
    };
    expectSanitized(std::begin(cases), std::end(cases), keep);
}

// A role says what a tap does: it stays only on an element whose tap the app keeps, whatever role
// the filter allows.
TEST(HtmlSanitizer, KeepsARoleOnlyWhereTheFilterKeepsTheTap)
{
    const auto keep = [](const QString &name, const QString &value) {
        return (name == u"onclick" && value == u"onclickimage(0)") || (name == u"role" && value == u"button");
    };
    const SanitizeCase cases[] = {
        {"<img role=\"button\" onclick=\"onclickimage(0)\">", "<img role=\"button\" onclick=\"onclickimage(0)\">"},
        {"<p ROLE=\"button\" onclick=\"onclickimage(0)\">t</p>", "<p role=\"button\" onclick=\"onclickimage(0)\">t</p>"},
        {"<p role=\"button\">t</p>", "<p>t</p>"},
        {"<a href=\"http://x/\" role=\"button\" aria-label=\"播放视频\">t</a>", "<a href=\"http://x/\" aria-label=\"播放视频\">t</a>"},
        {"<img role=\"button\" onclick=\"alert(1)\">", "<img>"},
        {"<div role=\"button\"><h2>h</h2><p>t</p></div>", "<div><h2>h</h2><p>t</p></div>"},
        {"<img role=\"link\" onclick=\"onclickimage(0)\">", "<img onclick=\"onclickimage(0)\">"},
    };
    expectSanitized(std::begin(cases), std::end(cases), keep);
}

// The check the fuzz target relies on sees what it is there to see.
TEST(HtmlSanitizer, CheckOfTheOutputFindsWhatIsNotAllowed)
{
    const SanitizeCase cases[] = {
        {"<img src=x onerror=alert(1)>", "img src|img onerror"},
        {"<p title=\"a\" id=b>x</p>", "p id"},
        {"<textarea></textarea>", "textarea"},
        {"<a href=\"javascript:x\">x</a>", "a href"},
        {"<p style=\"background:url(file:///x)\">x</p>", "p style"},
        {"<svg></svg>", "svg"},
        {"<template></template>", "template"},
        {"<p style=\"position:fixed\">x</p>", "p style"},
        {"<p style=\"color:red;z-index:2\">x</p>", "p style"},
        {"<p style=\"display:flex\">x</p>", "p style"},
        {"<p style=\"OPACITY:0\">x</p>", "p style"},
        {"<p style='font-family:\"a&#10;;position:fixed'>x</p>", "p style"},
        {"<p style=\"color:red;display:none;width:1px\">x</p>", ""},
    };
    for (const SanitizeCase &c : cases) {
        QStringList found = SanitizedHtml::violations(QString::fromUtf8(c.in));
        found.sort();
        QStringList expected = QString::fromUtf8(c.out).split(u'|', Qt::SkipEmptyParts);
        expected.sort();
        EXPECT_EQ(found, expected) << c.in;
    }
}

// What comes out reads the same the second time: the written-back markup means what was read.
TEST(HtmlSanitizer, OutputIsStable)
{
    const QString cases[] = {
        QString::fromUtf8("<T\0\0\x11</T/=\0\0\0///T>/`$", 21),
        QStringLiteral("<a b/=c d>x"),
        QStringLiteral("<img src=x/onerror=y>"),
        QStringLiteral("<a title='\"' =x>"),
        QStringLiteral("<p a=1 b='2' c=\"3\" d>"),
        QStringLiteral("<srcdoc/javascript:doctype\"/=javascript:>"),
        QStringLiteral("?srcdoc<basea --/= --!>"),
    };
    for (const QString &html : cases) {
        const QString once = HtmlSanitizer::sanitize(html);
        EXPECT_EQ(HtmlSanitizer::sanitize(once), once) << html.toStdString();
    }
    EXPECT_EQ(HtmlSanitizer::sanitize(QStringLiteral("<a b/=c d>x")), QStringLiteral("<a>x</a>"));
}

// The parser's time grows with the elements open around each tag and with the square of one tag's
// attributes: markup past its bounds is left out, from the tag that passes them on. An article of
// any length in ordinary paragraphs stays whole.
TEST(HtmlSanitizer, LeavesOutMarkupPastTheParsersBounds)
{
    const QString italic = QStringLiteral("<i>a</i>");
    EXPECT_EQ(HtmlSanitizer::sanitize(italic.repeated(6000)), italic.repeated(6000));
    const QString paragraph = QStringLiteral("<p>汐城港区新泊位投入运营，<b>首班</b>货轮靠泊。<br><img src=\"https://img.example/p.jpg\"></p>");
    const QString article = HtmlSanitizer::sanitize(paragraph.repeated(40000));
    EXPECT_EQ(article.count(QStringLiteral("<p>")), 40000);
    EXPECT_TRUE(article.endsWith(HtmlSanitizer::sanitize(paragraph)));

    // Ten thousand levels deep reach the bound: the text inside them is left out.
    const QString deep = QStringLiteral("<b>").repeated(12000) + QStringLiteral("deep");
    const QString cut = HtmlSanitizer::sanitize(deep);
    EXPECT_EQ(cut.count(QStringLiteral("<b>")), 9999);
    EXPECT_FALSE(cut.contains(QStringLiteral("deep")));

    // Tags of hundreds of attributes each: a bound on their sum of squares.
    QString manyWide;
    for (int i = 0; i < 200; ++i)
        manyWide += QStringLiteral(" a%1=v").arg(i);
    manyWide = (QStringLiteral("<p") + manyWide + QStringLiteral(">x</p>")).repeated(200);
    EXPECT_EQ(HtmlSanitizer::sanitize(manyWide).count(QStringLiteral("<p>x</p>")), 129);

    QString wide = QStringLiteral("<p>before</p><p");
    for (int i = 0; i < 300; ++i)
        wide += QStringLiteral(" a%1=\"v>\"").arg(i);
    EXPECT_EQ(HtmlSanitizer::sanitize(wide + QStringLiteral(">x</p><p>after</p>")), QStringLiteral("<p>before</p>"));

    // Quoted values, '>' in them among, are read as the parser reads them: this tag is not wide.
    const QString quoted = QStringLiteral("<p title='a b c > d' class=\"x y\">t</p>");
    EXPECT_EQ(HtmlSanitizer::sanitize(quoted.repeated(3) + italic), QStringLiteral("<p title=\"a b c &gt; d\" class=\"x y\">t</p>").repeated(3) + italic);
}
