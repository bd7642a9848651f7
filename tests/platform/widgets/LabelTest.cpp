// Labels end a text that does not fit in "…" on the last line they show, as the phone's do, unless
// a line-break mode says otherwise; a label of several lines wraps inside its width; a label only
// lays out what it can show.
#include "platform/widgets/Label.h"
#include "support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QChar kEllipsis(0x2026);
const QString kLong = QStringLiteral("汐城新区三条公交线路今日起调整运营时间，早晚高峰加密班次，夜间增开两班，市民出行更方便");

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

enum class Mark { Tail, Head, Middle, None };

// What each mode shows of a text too long for the label, on one line and on the last of several.
TEST(LabelCutting, ATextThatDoesNotFitIsCutAsTheModeSays)
{
    using Mode = Label::LineBreak;
    using enum Mark;
    const struct {
        const char *name;
        int lines;       // numberOfLines
        int height;      // the label's height, in lines of its font
        std::optional<Mode> mode;
        int shownLines;
        Mark mark;
    } cases[] = {
        {"one line, by default", 1, 1, std::nullopt, 1, Tail},
        {"two lines, by default", 2, 4, std::nullopt, 2, Tail},
        {"as many as the height holds, by default", 0, 3, std::nullopt, 3, Tail},
        {"two lines wrapping words", 2, 4, Mode::WordWrap, 2, None},
        {"two lines wrapping characters", 2, 4, Mode::CharWrap, 2, None},
        {"one line cut at the head", 1, 1, Mode::TruncateHead, 1, Head},
        {"one line cut in the middle", 1, 1, Mode::TruncateMiddle, 1, Middle},
        {"two lines cut at the head of the last", 2, 4, Mode::TruncateHead, 2, Head},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Label label;
        label.setNumberOfLines(c.lines);
        if (c.mode)
            label.setLineBreakMode(*c.mode);
        label.setText(kLong);
        label.resize(120, c.height * label.fontMetrics().lineSpacing());
        const QStringList lines = label.displayedLines();
        ASSERT_EQ(lines.size(), c.shownLines) << label.shownText().toStdString();
        EXPECT_EQ(label.shownText(), lines.join(u'\n'));
        for (const QString &line : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.width()) << line.toStdString();
        const QString last = lines.last();
        QString before = lines.mid(0, lines.size() - 1).join(QString());
        switch (c.mark) {
        case Tail:
            EXPECT_TRUE(last.endsWith(kEllipsis)) << last.toStdString();
            EXPECT_TRUE(kLong.startsWith(before + last.chopped(1))) << last.toStdString();
            break;
        case Head:
            EXPECT_TRUE(last.startsWith(kEllipsis)) << last.toStdString();
            EXPECT_TRUE(kLong.endsWith(last.mid(1))) << last.toStdString();
            EXPECT_TRUE(kLong.startsWith(before));
            break;
        case Middle: {
            const qsizetype at = last.indexOf(kEllipsis);
            EXPECT_GT(at, 0) << last.toStdString();
            EXPECT_LT(at, last.size() - 1) << last.toStdString();
            EXPECT_TRUE(kLong.startsWith(last.left(at)));
            EXPECT_TRUE(kLong.endsWith(last.mid(at + 1)));
            break;
        }
        case None:
            EXPECT_FALSE(last.contains(kEllipsis)) << last.toStdString();
            EXPECT_TRUE(kLong.startsWith(lines.join(QString())));
            break;
        }
        EXPECT_EQ(label.text(), kLong);
    }
}

// A text that fits shows whole, with no mark, whatever the mode.
TEST(LabelCutting, ATextThatFitsShowsWhole)
{
    for (int lines : {1, 2, 0}) {
        SCOPED_TRACE(lines);
        Label label;
        label.setNumberOfLines(lines);
        label.resize(200, 3 * label.fontMetrics().lineSpacing());
        label.setText(QStringLiteral("公交"));
        EXPECT_EQ(label.shownText(), QStringLiteral("公交"));
    }
}

// A centred title too long for its label is cut at its tail and stays inside the label: its first
// character shows whole at the label's leading edge instead of being cut off on both sides.
TEST(LabelCutting, ACentredLineTooLongStaysInsideTheLabel)
{
    Label label;
    label.setAlignment(Qt::AlignCenter);
    label.setBackgroundColor(Qt::white);
    label.setTextColor(Qt::black);
    label.setText(QStringLiteral("专题｜梧陂图书馆延长周末开放时间，夜间阅览室同步开放"));
    label.resize(200, 35);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("专题")));
    EXPECT_TRUE(shown.endsWith(kEllipsis));
    // No ink in the outermost columns: nothing runs past either edge.
    const QImage image = label.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::white)) << y;
        EXPECT_EQ(image.pixelColor(image.width() - 1, y), QColor(Qt::white)) << y;
    }
}

// A label of several lines measures the lines it may show, no more.
TEST(LabelCutting, SeveralLinesMeasureNoMoreThanTheLabelShows)
{
    Label label;
    label.setText(kLong);
    label.setNumberOfLines(0);
    const int all = label.heightForWidth(120);
    label.setNumberOfLines(2);
    const int two = label.heightForWidth(120);
    EXPECT_LT(two, all);
    EXPECT_LE(two, 2 * label.fontMetrics().lineSpacing() + 2);
    label.resize(120, two);
    EXPECT_EQ(label.displayedLines().size(), 2);
}

// Megabytes of text cost a label no more than the lines it shows: it paints at once.
TEST(LabelCutting, AHugeTextPaintsAtOnce)
{
    QString huge;
    huge.reserve(4'000'000);
    while (huge.size() < 4'000'000)
        huge += kLong + QStringLiteral(" qiyu-news-label ");
    for (int lines : {1, 3, 0}) {
        SCOPED_TRACE(lines);
        Label label;
        label.setNumberOfLines(lines);
        label.setText(huge);
        label.resize(200, 3 * label.fontMetrics().lineSpacing());
        // On the thread's own clock: waits for a processor held by other work do not count.
        const qint64 start = threadOwnTimeMs();
        const QImage painted = label.grab().toImage();
        const QStringList shown = label.displayedLines();
        EXPECT_LT(threadOwnTimeMs() - start, 250);
        EXPECT_FALSE(painted.isNull());
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_LE(shown.size(), 3);
        EXPECT_TRUE(shown.last().endsWith(kEllipsis));
    }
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
