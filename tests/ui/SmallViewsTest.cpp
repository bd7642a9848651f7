/*
 * Covers small view helpers one by one: the two hex colour parsers, ViewGeometry's frame setters
 * and fitInSize, UCProgressView's vote bar, VerticallyAlignedLabel, QelTitleButton's layout and
 * LabelContentSize. Each test builds its view in plain code and compares geometry, colours or
 * rendered pixels with values worked out for the given sizes.
 */
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/TextMeasurer.h"
#include "support/UiTest.h"
#include "ui/Color.h"
#include "ui/ColorHelper.h"
#include "ui/LabelContentSize.h"
#include "ui/QelTitleButton.h"
#include "ui/UCProgressView.h"
#include "ui/VerticallyAlignedLabel.h"
#include "ui/ViewGeometry.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

TEST(HexColors, BothParsersReadSixDigitsAndDifferInTheFallback)
{
    struct Case { const char *text; QColor expected; bool valid; };
    // Both parsers accept a "#" or "0X" prefix, surrounding white space and either letter case,
    // and they need exactly six hex digits.
    const Case cases[] = {
        {"#FF0000", QColor(255, 0, 0), true},
        {"0XFF0000", QColor(255, 0, 0), true},
        {" ff0000 ", QColor(255, 0, 0), true},
        {"\n0x00ff00\t", QColor(0, 255, 0), true},
        {"c8c7cc", QColor(200, 199, 204), true},
        {"#FFF", {}, false},
        {"#12345", {}, false},   // "#" goes after the length test: five digits remain
        {"#FF00001", {}, false},
        {"", {}, false},
        {"1G0000", QColor(1, 0, 0), true}, // a pair reads as far as its hex digits go
        {"G10000", QColor(0, 0, 0), true},
    };
    for (const Case &c : cases) {
        const QColor a = Color::hexStringToColor(QString::fromUtf8(c.text));
        const QColor b = ColorHelper::colorWithHexString(QString::fromUtf8(c.text));
        if (c.valid) {
            EXPECT_EQ(a.rgba(), c.expected.rgba()) << c.text;
            EXPECT_EQ(b.rgba(), c.expected.rgba()) << c.text;
        } else {
            // On invalid text the two parsers differ: Color gives opaque black, while ColorHelper
            // gives a colour with alpha 0.
            EXPECT_EQ(a, QColor(Qt::black)) << c.text;
            EXPECT_EQ(b.alpha(), 0) << c.text;
        }
    }
}

TEST(ViewGeometry, EdgeSettersKeepTheRestOfTheFrame)
{
    QWidget v;
    struct Case { const char *what; std::function<void(QWidget *)> set; QRect expected; };
    // Each setter changes one edge or size and keeps the rest. setBottom(100) on a 30-high frame
    // puts its top at 70, and setRight(100) on a 50-wide frame puts its left at 50.
    const Case cases[] = {
        {"setBottom", [](QWidget *w) { ViewGeometry::setBottom(w, 100); }, QRect(10, 70, 50, 30)},
        {"setRight", [](QWidget *w) { ViewGeometry::setRight(w, 100); }, QRect(50, 20, 50, 30)},
        {"setTop", [](QWidget *w) { ViewGeometry::setTop(w, 5); }, QRect(10, 5, 50, 30)},
        {"setLeft", [](QWidget *w) { ViewGeometry::setLeft(w, 7); }, QRect(7, 20, 50, 30)},
        {"setWidth", [](QWidget *w) { ViewGeometry::setWidth(w, 80); }, QRect(10, 20, 80, 30)},
        {"setHeight", [](QWidget *w) { ViewGeometry::setHeight(w, 12); }, QRect(10, 20, 50, 12)},
        {"setSize", [](QWidget *w) { ViewGeometry::setSize(w, {3, 4}); }, QRect(10, 20, 3, 4)},
        {"setOrigin", [](QWidget *w) { ViewGeometry::setOrigin(w, {1, 2}); }, QRect(1, 2, 50, 30)},
        {"moveBy", [](QWidget *w) { ViewGeometry::moveBy(w, {5, -5}); }, QRect(15, 15, 50, 30)},
        {"scaleBy", [](QWidget *w) { ViewGeometry::scaleBy(w, 2); }, QRect(10, 20, 100, 60)},
    };
    for (const Case &c : cases) {
        v.setGeometry(10, 20, 50, 30);
        c.set(&v);
        EXPECT_EQ(v.geometry(), c.expected) << c.what;
    }
    v.setGeometry(10, 20, 50, 30);
    // Corners use x + width and y + height, giving (60, 50), whereas QRect::bottomRight would give
    // (59, 49).
    EXPECT_EQ(ViewGeometry::bottomRight(&v), QPoint(60, 50));
    EXPECT_EQ(ViewGeometry::bottomLeft(&v), QPoint(10, 50));
    EXPECT_EQ(ViewGeometry::topRight(&v), QPoint(60, 20));
}

TEST(ViewGeometry, FitInSizeShrinksKeepingProportions)
{
    // Only larger sizes shrink, by one factor for both sides: 200 x 50 takes 100/200 = 0.5 and
    // becomes 100 x 25. 50 x 50 stays as it is, and the position never changes.
    const std::pair<QSize, QSize> cases[] = {
        {{200, 50}, {100, 25}}, {{50, 200}, {25, 100}}, {{50, 50}, {50, 50}}, {{400, 400}, {100, 100}},
        {{0, 300}, {0, 100}},   {{100, 10}, {100, 10}}, // exactly as wide: scaled by 1
    };
    QWidget v;
    for (auto [from, to] : cases) {
        v.setGeometry(QRect(QPoint(3, 4), from));
        ViewGeometry::fitInSize(&v, {100, 100});
        EXPECT_EQ(v.size(), to) << from.width() << "x" << from.height();
        EXPECT_EQ(v.pos(), QPoint(3, 4));
    }
}

TEST(VoteRow, BarIsTheShareOfVotesAndCountFollowsIt)
{
    struct Case { int total, votes, width; int bar, countX; };
    // The bar takes 90% of the width times the vote share: 300 * 0.9 * 3/10 = 81, and 1/3 gives
    // 90. The count label's x is the bar width plus 1.
    const Case cases[] = {
        {10, 3, 300, 81, 82},
        {10, 10, 300, 270, 271},
        {10, 0, 300, 0, 1},
        {0, 0, 300, 0, 1}, // nobody voted yet: no bar instead of a division by zero
        {3, 1, 300, 90, 91},
    };
    for (const Case &c : cases) {
        UCProgressView row(QStringLiteral("赞成"), c.total, c.votes, QRect(10, 40, c.width, 28));
        EXPECT_EQ(row.progressLabel()->width(), c.bar) << c.votes << "/" << c.total;
        EXPECT_EQ(row.countLabel()->x(), c.countX) << c.votes << "/" << c.total;
        EXPECT_TRUE(std::isfinite(row.barWidth()));
        // The count label shows the vote count followed by a fixed suffix.
        EXPECT_EQ(row.countLabel()->text(), QStringLiteral("%1票").arg(c.votes));
    }
    UCProgressView row(QStringLiteral("赞成"), 10, 3, QRect(10, 40, 300, 28));
    EXPECT_EQ(row.geometry(), QRect(10, 40, 300, 28));
    EXPECT_EQ(row.textLabel()->geometry(), QRect(0, 0, 300, 14));
    EXPECT_EQ(row.progressLabel()->geometry().top(), 19);
    EXPECT_EQ(row.progressLabel()->height(), 6);
    EXPECT_EQ(row.countLabel()->geometry(), QRect(82, 12, 300, 20));
}

TEST(VerticallyAlignedLabel, TextSitsTopMiddleOrBottom)
{
    VerticallyAlignedLabel label;
    label.setGeometry(0, 0, 200, 100);
    label.setText(QStringLiteral("一行"));
    const int lineH = int(std::ceil(QFontMetricsF(label.font()).height()));
    const QRect bounds(0, 0, 200, 100);
    // 0 is top, 1 is middle and 2 is bottom, and an unknown value such as 9 falls back to middle.
    // Middle rounds down: (100 - lineH) / 2.
    const std::pair<int, int> cases[] = {{0, 0}, {1, (100 - lineH) / 2}, {2, 100 - lineH}, {9, (100 - lineH) / 2}};
    for (auto [alignment, top] : cases) {
        label.setVerticalAlignment(alignment);
        EXPECT_EQ(label.textRectForBounds(bounds, 1).top(), top) << alignment;
    }
    EXPECT_EQ(VerticallyAlignedLabel().verticalAlignment(), 0);

    // Drawn flush with the bottom: the last rows hold ink, the top half does not.
    label.setVerticalAlignment(2);
    label.setTextColor(Qt::black);
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    label.render(&img);
    // A pixel counts as ink when its gray value is below 128.
    auto inkIn = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_FALSE(inkIn(0, 50));
    EXPECT_TRUE(inkIn(100 - lineH, 100));
}

TEST(QelTitleButton, IconFixedAndTitleFromTheCentre)
{
    QelTitleButton button;
    button.resize(120, 25);
    button.setTitle(QStringLiteral("汐城"));
    button.setImage(Images::filled(Qt::red, QSize(11, 14)));
    // The 11 x 14 icon keeps x = 6 and is centred vertically, (25 - 14) / 2 = 5 after rounding
    // down. The title rect is as wide as the measured text and sits 2 in from the top and bottom.
    EXPECT_EQ(button.imageRectForContentRect(button.rect()), QRect(6, 5, 11, 14));
    const int textWidth = int(std::ceil(TextMeasurer::width(QStringLiteral("汐城"), Fonts::system(14))));
    EXPECT_EQ(button.titleRectForContentRect(button.rect()), QRect(50, 2, textWidth, 21));
}

TEST(LabelContentSize, WrapsAtTheLabelWidth)
{
    Label label;
    label.setFont(Fonts::system(14));
    label.resize(100, 20);
    label.setText(QStringLiteral("这是一段需要换行才能放下的文字"));
    const QSizeF size = LabelContentSize::contentSize(&label);
    EXPECT_LE(size.width(), 100.0);
    // A height of more than 1.5 lines shows the text wrapped to at least two lines within the 100
    // width.
    EXPECT_GT(size.height(), QFontMetricsF(label.font()).height() * 1.5);
    label.setText(QString());
    // Empty text measures 0 x 0.
    EXPECT_EQ(LabelContentSize::contentSize(&label), QSizeF(0, 0));
}

} // namespace
