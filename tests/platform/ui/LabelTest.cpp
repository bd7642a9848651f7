// A one-line label that is asked to elide ends a text too long for it in "…"; a label of several
// lines wraps inside its width.
#include "platform/ui/Label.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(LabelElision, ALongOneLineTextEndsInAnEllipsisAShortOneIsWhole)
{
    Label label;
    label.resize(100, 22);
    const QString longText = QStringLiteral("汐城新区三条公交线路今日起调整运营时间");
    label.setText(longText);
    EXPECT_EQ(label.shownText(), longText); // eliding is asked for
    label.setElideMode(Qt::ElideRight);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.text(), longText);
    label.setText(QStringLiteral("公交"));
    EXPECT_EQ(label.shownText(), QStringLiteral("公交"));
}

// The rows of `label` as drawn that hold any ink.
int inkedRows(Label &label)
{
    const QImage image = label.grab().toImage();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != image.pixelColor(0, 0)) {
                ++rows;
                break;
            }
    return rows;
}

// A label of several lines breaks a word longer than its width where the line ends, instead of
// running it past its edge; it measures the lines it draws. Words that fit are not broken.
TEST(LabelWrapping, AWordLongerThanTheLineBreaksInsideTheLabel)
{
    const struct {
        const char *name;
        QString text;
        bool severalLines;
    } cases[] = {
        {"one unbroken word", QStringLiteral("Qiyu") + QString(60, QLatin1Char('A')), true},
        {"short words", QStringLiteral("one two"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Label label;
        label.setBackgroundColor(Qt::white);
        label.setTextColor(Qt::black);
        label.setNumberOfLines(0);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setText(c.text);
        label.resize(200, 300);
        const int line = label.fontMetrics().lineSpacing();
        const int rows = inkedRows(label);
        EXPECT_EQ(rows > line, c.severalLines) << rows << " inked rows, lines of " << line;
        EXPECT_GE(label.heightForWidth(200), rows);
        EXPECT_EQ(label.heightForWidth(200) > line + 1, c.severalLines);
    }
}

} // namespace
