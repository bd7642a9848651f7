/*
 * Checks how ViewportMeta::initialScale reads the initial scale of a page's head viewport, in any
 * attribute order, case, quoting or separator. The scale is held within the declared minimum and
 * maximum, and is 1.0 with no viewport, an unreadable or negative value, another meta's content,
 * markup in the body, or an empty page.
 */
#include "platform/pageengine/ViewportMeta.h"

#include <gtest/gtest.h>

namespace {

// The head fragment goes after a content-type meta and before the title, so the viewport is never
// the head's first element.
QString viewportPage(const QString &head, const QString &body = QStringLiteral("<p>正文</p>"))
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=utf-8\"/>")
           + head + QStringLiteral("<title></title></head><body>") + body + QStringLiteral("</body></html>");
}

TEST(ViewportMeta, InitialScaleOfTheHeadsViewport)
{
    // As the article pages write it.
    const QString articleViewport = QStringLiteral(
        R"(<meta id="viewport" name="viewport" content=" width=90%, user-scalable=no,maximum-scale=1.8,)"
        R"(minimum-scale=1.0,initial-scale=%1"/>)");
    // Worked clamps: initial-scale=3 under maximum-scale=1.8 reads 1.8, and with no initial scale,
    // minimum-scale=1.5 lifts the default 1.0 to 1.5.
    const struct { const char *name; QString html; double scale; } cases[] = {
        {"article page, small", viewportPage(articleViewport.arg(QStringLiteral("1.2"))), 1.2},
        {"article page, middle", viewportPage(articleViewport.arg(QStringLiteral("1.39"))), 1.39},
        {"article page, large", viewportPage(articleViewport.arg(QStringLiteral("1.6"))), 1.6},
        {"content before name, single quotes", viewportPage(R"(<meta content='initial-scale=1.5' name='viewport'>)"), 1.5},
        {"semicolons and spaces", viewportPage(R"(<META NAME="Viewport" CONTENT="width = device-width ; initial-scale = 2">)"), 2.0},
        {"held at the maximum", viewportPage(R"(<meta name="viewport" content="maximum-scale=1.8, initial-scale=3">)"), 1.8},
        {"held at the minimum", viewportPage(R"(<meta name="viewport" content="minimum-scale=1.0, initial-scale=0.5">)"), 1.0},
        {"no initial scale, within a minimum", viewportPage(R"(<meta name="viewport" content="minimum-scale=1.5">)"), 1.5},
        {"no viewport", viewportPage(QString()), 1.0},
        {"unreadable scale", viewportPage(R"(<meta name="viewport" content="initial-scale=big">)"), 1.0},
        {"negative scale", viewportPage(R"(<meta name="viewport" content="initial-scale=-2">)"), 1.0},
        {"another meta's content", viewportPage(R"(<meta name="description" content="initial-scale=3">)"), 1.0},
        // An article's text is no declaration, escaped or not.
        {"markup in the body", viewportPage(QString(), R"(<meta name="viewport" content="initial-scale=3">)"), 1.0},
        {"empty document", QString(), 1.0},
    };
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so a parsed "1.39" must equal
    // the literal 1.39.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ViewportMeta::initialScale(c.html), c.scale) << c.name;
}

}
