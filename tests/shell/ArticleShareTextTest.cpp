// The share text of an article, as the page's share icons and the share button make it.
#include "shell/PageShare.h"

#include <gtest/gtest.h>

// articleText removes tags, including tags spread over lines. It decodes entities, drops &nbsp;
// and turns curly quotes into straight ones. A lone "<" is left alone, and tabs and line breaks
// are removed only with Remove. The cleaned text is cut to 95 characters, and the suffix is always
// appended, even to an empty body.
TEST(ArticleShareText, CleaningCuttingAndSuffix)
{
    using PageShare::LineBreaks;
    const QString link = QStringLiteral("http://news.example/a.html");
    // The suffix is two spaces, the link, two spaces and a fixed attribution.
    const QString suffix = QStringLiteral("  ") + link + QStringLiteral("  分享自@鹭洲晨刊");
    const QString long100 = QString(100, QChar(0x6F6E)); // 100 × 潮
    struct Case { const char *name; QString body; LineBreaks breaks; QString text; };
    // In "cut after cleaning", 94 characters plus 甲乙 make 96 once the tags are removed, so the cut
    // keeps 甲 and drops 乙.
    const Case cases[] = {
        {"plain short", QStringLiteral("港区新泊位投入运营"), LineBreaks::Keep, QStringLiteral("港区新泊位投入运营")},
        {"entities", QStringLiteral("他说&nbsp;&ldquo;好&rdquo;"), LineBreaks::Keep, QStringLiteral("他说\"好\"")},
        {"tags", QStringLiteral("<p class=\"a\">第一段</p><br/><img src=\"x.jpg\">第二段"), LineBreaks::Keep,
         QStringLiteral("第一段第二段")},
        {"tag over lines", QStringLiteral("<p\nclass=\"a\">段</p>"), LineBreaks::Keep, QStringLiteral("段")},
        {"unclosed tag stays", QStringLiteral("a < b"), LineBreaks::Keep, QStringLiteral("a < b")},
        {"breaks kept", QStringLiteral("一\r\n二\t三"), LineBreaks::Keep, QStringLiteral("一\r\n二\t三")},
        {"breaks removed", QStringLiteral("一\r\n二\t三"), LineBreaks::Remove, QStringLiteral("一二三")},
        {"cut to 95 characters", long100, LineBreaks::Keep, long100.left(95)},
        {"exactly 95", long100.left(95), LineBreaks::Keep, long100.left(95)},
        {"cut after cleaning", QStringLiteral("<b>") + long100.left(94) + QStringLiteral("</b>甲乙"), LineBreaks::Keep,
         long100.left(94) + QStringLiteral("甲")},
        // A character outside the basic plane counts once and is not split.
        {"wide characters", QString(94, QChar(0x6F6E)) + QStringLiteral("😀😀"), LineBreaks::Keep,
         QString(94, QChar(0x6F6E)) + QStringLiteral("😀")},
        {"empty", QString(), LineBreaks::Remove, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageShare::articleText(c.body, link, c.breaks), c.text + suffix) << c.name;
}

// Counted in UTF-16 units, a pair is two, and a pair the cut would split goes whole.
TEST(ArticleShareText, CutInUtf16Units)
{
    using PageShare::Cut;
    using PageShare::LineBreaks;
    const QString link = QStringLiteral("http://news.example/a.html");
    const QString suffix = QStringLiteral("  ") + link + QStringLiteral("  分享自@鹭洲晨刊");
    // One character outside the basic plane, stored as two UTF-16 units.
    const QString wave = QString::fromUcs4(U"\U0001F30A");
    const QString tide = QString(100, QChar(0x6F6E));
    struct Case { const char *name; QString body; QString text; };
    // A leading pair plus 93 units fills 95. With 94 units before the pair it would reach 96, so
    // the whole pair is dropped and 94 units remain.
    const Case cases[] = {
        {"exactly 95", tide.left(95), tide.left(95)},
        {"96 loses one", tide.left(96), tide.left(95)},
        {"a pair counts two", wave + tide, wave + tide.left(93)},
        {"a pair ending at 95", tide.left(93) + wave + tide, tide.left(93) + wave},
        {"a pair across 95 goes", tide.left(94) + wave + tide, tide.left(94)},
    };
    // Cut::Utf16Units selects counting in units instead of characters.
    for (const Case &c : cases)
        EXPECT_EQ(PageShare::articleText(c.body, link, LineBreaks::Keep, Cut::Utf16Units), c.text + suffix) << c.name;
}
