/*
 * Checks how FittedLabel lays text into a fixed size: cutting the last allowed line with an
 * ellipsis, wrapping instead when asked, shrinking the font down to a floor, and giving up lines
 * when the spacing grows. Each test builds its label through make, which sets the font, size and
 * line count before the text.
 */
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"

#include <gtest/gtest.h>

namespace {

FittedLabel *make(QWidget &parent, const QString &text, QSize size, int lines)
{
    auto *label = new FittedLabel(&parent);
    label->setFont(Fonts::named(QStringLiteral("Arial"), 15));
    label->resize(size);
    label->setNumberOfLines(lines);
    label->setText(text);
    return label;
}

const QString kLongTitle = QStringLiteral("汐城港区两个新泊位今日投入运营，港区年通过能力再添一成，旺季船舶基本随到随靠");

}

TEST(FittedLabel, TwoLinesCutAtTheTail)
{
    QWidget parent;
    // At 202 by 36 points with Arial 15 there is room for two lines, so the long title must be
    // cut, and the first line must be the title's start unchanged.
    auto *label = make(parent, kLongTitle, QSize(202, 36), 2);
    const QStringList lines = label->displayedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_TRUE(kLongTitle.startsWith(lines[0]));

    label->setLineBreakMode(FittedLabel::LineBreak::WordWrap);
    EXPECT_FALSE(label->displayedLines()[1].endsWith(QChar(0x2026)));

    // A short text takes one line, whole.
    label->setText(QStringLiteral("夜航首日"));
    EXPECT_EQ(label->displayedLines(), QStringList{QStringLiteral("夜航首日")});
}

TEST(FittedLabel, ShrinksToFitDownToItsMinimum)
{
    QWidget parent;
    auto *label = make(parent, QStringLiteral("鹭洲晨刊要闻"), QSize(70, 15), 1);
    EXPECT_EQ(label->displayedFontSize(), 15);
    // Before this call the font stays at 15 although the text overflows 70 points; only turning
    // the adjustment on shrinks it.
    label->setAdjustsFontSizeToFitWidth(true);
    const qreal shrunk = label->displayedFontSize();
    EXPECT_LT(shrunk, 15);
    EXPECT_GE(shrunk, 7.5);
    // Too long even at the smallest size: the smallest size, cut at the tail.
    label->setText(kLongTitle);
    // The long title overflows even when shrunk, so the size stops at 8 and the single line is cut
    // with an ellipsis.
    EXPECT_EQ(label->displayedFontSize(), 8);
    EXPECT_TRUE(label->displayedLines().first().endsWith(QChar(0x2026)));
}

TEST(FittedLabel, LineSpacingLeavesRoomForFewerLines)
{
    QWidget parent;
    // Zero lines are passed, so the 40-point height decides how many lines fit, and 12 points of
    // extra spacing must lower that count.
    auto *label = make(parent, kLongTitle, QSize(120, 40), 0);
    const int tight = int(label->displayedLines().size());
    label->setLineSpacing(12);
    EXPECT_LT(label->displayedLines().size(), tight);
    EXPECT_EQ(label->lineSpacing(), 12);
}
