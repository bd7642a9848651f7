#include "platform/core/ShownText.h"

#include <gtest/gtest.h>

namespace {

// A text a screen may show whole stays as it is; a longer one is cut to the limit and ends in
// "…", never inside a character (a surrogate pair) or between a letter and its marks.
TEST(ShownText, CutsOnlyWhatNoScreenShows)
{
    const QString e = QStringLiteral("e\u0301"); // e and a combining acute accent
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char *name;
        QString text;
        qsizetype limit;
        QString shown;
    } cases[] = {
        {"empty", QString(), 5, QString()},
        {"at the limit", QStringLiteral("市长主持工作"), 6, QStringLiteral("市长主持工作")},
        {"one over", QStringLiteral("市长主持工作。"), 6, QStringLiteral("市长主持工…")},
        {"surrogate pair across the cut", QStringLiteral("abcd") + face + QStringLiteral("xyz"), 6,
         QStringLiteral("abcd…")},
        {"surrogate pair before the cut", QStringLiteral("abc") + face + QStringLiteral("xyz"), 6,
         QStringLiteral("abc") + face + QStringLiteral("…")},
        {"accent across the cut", QStringLiteral("abcd") + e + QStringLiteral("xyz"), 6, QStringLiteral("abcd…")},
        {"megabytes", QString(3 << 20, QChar(0x5e02)), ShownText::Limit,
         QString(ShownText::Limit - 1, QChar(0x5e02)) + QStringLiteral("…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = ShownText::bounded(c.text, c.limit);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.limit);
    }
    EXPECT_EQ(ShownText::bounded(std::optional<QString>()), QString());
    EXPECT_EQ(ShownText::bounded(std::optional<QString>(QString(3000, u'a'))).size(), ShownText::Limit);
}

}
