#include "utils/HtmlSanitizer.h"

#include <gtest/gtest.h>

TEST(HtmlSanitizer, EscapesPlainTextForTextAndAttributes)
{
    EXPECT_EQ(HtmlSanitizer::escape(QStringLiteral("<b a=\"1\" c='2'>&amp;</b>")),
              QStringLiteral("&lt;b a=&quot;1&quot; c=&#39;2&#39;&gt;&amp;amp;&lt;/b&gt;"));
    EXPECT_EQ(HtmlSanitizer::escape(QStringLiteral("鹭洲 [zan]")), QStringLiteral("鹭洲 [zan]"));
}

TEST(HtmlSanitizer, KeepsOrdinaryArticleMarkup)
{
    const QString kept[] = {
        QStringLiteral("<p>栖屿<b>晨刊</b></p>"),
        QStringLiteral("<p style=\"color:red\">a<br/>b</p>"),
        QStringLiteral("<!--IMG#0--><p>x</p><!--IMG#1-->"),
        QStringLiteral("<a href=\"http://example.com/a?b=1&amp;c=2\">link</a>"),
        QStringLiteral("<img src=\"http://p/1.jpg\" width=\"640px\" height=\"auto\"/>"),
        QStringLiteral("<!DOCTYPE html><table><tr><td>1</td></tr></table>"),
    };
    for (const QString &html : kept)
        EXPECT_EQ(HtmlSanitizer::sanitize(html), html);
    EXPECT_EQ(HtmlSanitizer::sanitize(QStringLiteral("1 < 2 > 0")), QStringLiteral("1 &lt; 2 > 0"));
}

TEST(HtmlSanitizer, TakesOutEverythingThatRuns)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"a<script>alert(1)</script>b", "ab"},
        {"a<SCRIPT type=\"text/javascript\">x</ScRiPt >b", "ab"},
        {"a<script>var s='</scriptx>';</script>b", "ab"},
        {"a<script>never closed", "a"},
        {"<script/src=\"http://evil/x.js\"></script>ok", "ok"},
        {"<img src=x onerror=alert(1)>", "<img src=\"x\">"},
        {"<img/src=x/onerror=alert(1)>", "<img src=\"x/onerror=alert(1)\">"},
        {"<img src=\"x\"/onerror=\"alert(1)\">", "<img src=\"x\">"},
        {"<div ONMOUSEOVER='go()' class=a>t</div>", "<div class=\"a\">t</div>"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#106;avascript&colon;alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#x6A;&#x61;vascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#0000106avascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href='vbscript:msgbox'>x</a>", "<a>x</a>"},
        {"<form action=\"javascript:x()\"><button formaction=javascript:y()>b</button></form>",
         "<form><button>b</button></form>"},
        {"<iframe srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\"></iframe>", "<iframe></iframe>"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://evil\">x", "x"},
        {"<base href=\"http://evil/\">x", "x"},
        {"<!-->a<script>x</script>", "<!-->a"},
        {"<!--->a<script>x</script>", "<!--->a"},
        {"<!-- c --!>a<script>x</script>", "<!-- c --!>a"},
        {"<![CDATA[<script>]]>x</script>", "]]>x"},
        {"<a title='say \"hi\"'>x</a>", "<a title=\"say &quot;hi&quot;\">x</a>"},
        {"<a title=\"<script>alert(1)</script>\">x</a>", "<a title=\"<script>alert(1)</script>\">x</a>"},
        {"<svg onload=alert(1)><p>x", "<svg><p>x"},
        {"<p>unfinished <img src=x onerror=alert(1)", "<p>unfinished "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HtmlSanitizer, KeepsOnlyTheHandlersTheFilterAllows)
{
    const auto keep = [](const QString &name, const QString &value) {
        return name == u"onclick" && value == u"onclickimage(0)";
    };
    EXPECT_EQ(HtmlSanitizer::sanitize(QStringLiteral("<img src=\"u\" onclick=\"onclickimage(0)\"/>"), keep),
              QStringLiteral("<img src=\"u\" onclick=\"onclickimage(0)\"/>"));
    EXPECT_EQ(HtmlSanitizer::sanitize(QStringLiteral("<img onclick=\"onclickimage(0);alert(1)\" onload=\"onclickimage(0)\">"), keep),
              QStringLiteral("<img>"));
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
    EXPECT_EQ(HtmlSanitizer::sanitize(QStringLiteral("<a b/=c d>x")), QStringLiteral("<a b d>x"));
}
