/*
 * Lays out and paints a label's text line by line with QTextLayout, so that the line count, the
 * height limit and the line-break mode decide what shows and how the last line is cut. lines()
 * serves both painting and measuring: paintEvent() and displayedLines() call it with the text
 * area's size, heightForWidth() with an unbounded height. Before layout the text is cut to as many
 * characters as the allowed lines could ever hold. The last line, when the text does not fit, is
 * rebuilt from the untrimmed text and then elided or left for the clip.
 */
#include "platform/widgets/Label.h"

#include "platform/widgets/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Stands for no height limit; lines() compares against it to drop the height bound.
constexpr qreal kUnbounded = std::numeric_limits<qreal>::max();

// More characters than a line `width` wide can hold (a character that shows takes half a pixel
// or more): what lies further on can never show on that line.
qsizetype lineCapacity(qreal width) { return qsizetype(width) * 2 + 64; }

// The rest of a text as one line: its line breaks become spaces, and a middle too long to ever
// show is dropped (both ends are kept for the head and middle cuts).
QString asOneLine(QStringView rest, qsizetype keep)
{
    // E.g. keep 100 on a 1000-character rest gives its first 100 and last 100 characters joined; a
    // rest of 200 or fewer is kept whole.
    QString line = rest.size() > 2 * keep ? rest.left(keep).toString() + rest.right(keep).toString() : rest.toString();
    line.replace(u'\n', u' ');
    line.replace(QChar::LineSeparator, u' ');
    return line;
}

// WordWrap, CharWrap and Clip map to no elision; lines() treats Clip on its own.
Qt::TextElideMode elision(Label::LineBreak mode)
{
    switch (mode) {
    case Label::LineBreak::TruncateHead:
        return Qt::ElideLeft;
    case Label::LineBreak::TruncateMiddle:
        return Qt::ElideMiddle;
    case Label::LineBreak::TruncateTail:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

}

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Fonts::system(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    setText(text);
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0; word wrap is on for 0 and for more than one line.
    m_lines = qMax(0, lines);
    setWordWrap(m_lines != 1);
    update();
}

void Label::setLineBreakMode(LineBreak mode)
{
    m_lineBreak = mode;
    update();
}

void Label::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor Label::textColor() const { return palette().color(QPalette::WindowText); }

void Label::setBackgroundColor(const QColor &color)
{
    // A fully transparent colour turns off the background fill, so the parent shows through.
    setAutoFillBackground(color.alpha() != 0);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

Label::Lines Label::lines(const QFont &font, qreal width, int maxLines, qreal maxHeight) const
{
    Lines out;
    const QString content = text();
    if (content.isEmpty())
        return out;
    // The width is at least 1, and 0 or fewer lines means no limit on the count.
    width = qMax<qreal>(1, width);
    if (maxLines <= 0)
        maxLines = std::numeric_limits<int>::max();
    const QFontMetricsF metrics(font);
    // No line is lower than half the font's height, so no more lines than these can fit.
    const qreal lowest = qMax<qreal>(1, metrics.height() / 2);
    // The most lines the height could hold, e.g. maxHeight 100 with a 20-point font (lowest 10)
    // gives 12; an unbounded height leaves the line count as the only bound.
    const qint64 byHeight = maxHeight >= kUnbounded ? std::numeric_limits<qint64>::max() / 2 : qint64(maxHeight / lowest) + 2;
    const qint64 room = qMin<qint64>(maxLines, byHeight);
    const qsizetype capacity = lineCapacity(width);
    // E.g. 3 lines at width 100 lay out at most 3 * 264 = 792 characters.
    QString laidOut = content.left(qsizetype(qMin<qint64>(content.size(), room * capacity)));
    // Line breaks become line separators, which break a line inside the one paragraph QTextLayout
    // lays out; the text keeps its positions, so spans index the full text too.
    laidOut.replace(u'\n', QChar::LineSeparator);

    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(m_lineBreak == LineBreak::CharWrap ? QTextOption::WrapAnywhere
                                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> spans;
    qreal height = 0;
    layout.beginLayout();
    while (spans.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The first line is always taken; later ones stop once the total passes maxHeight by more
        // than a quarter line, e.g. maxHeight 50 with 20-point lines takes two, since a third
        // gives 60 > 55.
        if (!spans.isEmpty() && height + line.height() > maxHeight + line.height() / 4)
            break;
        spans.append({line.textStart(), line.textLength()});
        out.heights.append(line.height());
        height += line.height();
    }
    layout.endLayout();
    if (spans.isEmpty())
        return out;

    // A text trimmed before layout never counts as fitting here, since its last span ends before
    // the full text's end.
    out.fits = spans.last().first + spans.last().second >= content.size();
    const Qt::TextElideMode elide = elision(m_lineBreak);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const auto [start, length] = spans.at(i);
        const bool cutHere = i == spans.size() - 1 && !out.fits;
        if (cutHere && (elide != Qt::ElideNone || m_lineBreak == LineBreak::Clip)) {
            // The cut line is rebuilt from the untrimmed text, so a head or middle cut sees the
            // text's real end.
            const QString rest = asOneLine(QStringView(content).sliced(start), capacity);
            if (m_lineBreak == LineBreak::Clip) {
                // Clip keeps the whole rest; the painter's clip rectangle cuts it at the edge.
                out.texts << rest;
                continue;
            }
            const QString shown = metrics.elidedText(rest, elide, width);
            // The rest fits on the last line once its breaks are spaces: all of it shows.
            out.fits = shown == rest;
            out.texts << shown;
            continue;
        }
        // The separator that ended a line is dropped from its text.
        out.texts << laidOut.mid(start, length).remove(QChar::LineSeparator);
    }
    return out;
}

QRect Label::textArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

Label::Lines Label::linesInArea() const
{
    const QRect area = textArea();
    return lines(font(), area.width(), m_lines, area.height());
}

QStringList Label::displayedLines() const { return linesInArea().texts; }

QString Label::shownText() const { return displayedLines().join(u'\n'); }

int Label::heightForWidth(int width) const
{
    // Single-line labels and empty text use QLabel's own measure.
    if (m_lines == 1 || text().isEmpty())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    // The width left for text matches textArea(): the contents margins and the margin on both
    // sides.
    const Lines laid = lines(font(), width - m.left() - m.right() - 2 * margin(), m_lines, kUnbounded);
    qreal height = 0;
    for (qreal h : laid.heights)
        height += h;
    // Rounding up keeps the last line's fraction of a point from being cut.
    return int(std::ceil(height)) + m.top() + m.bottom() + 2 * margin();
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect area = textArea();
    const Lines shown = linesInArea();
    if (shown.texts.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    // A clipped line starts at the leading edge and is cut at the other, never on both sides.
    auto alignedFor = [&](const QString &line) {
        return metrics.horizontalAdvance(line) > area.width() ? int(Qt::AlignLeft) : horizontal;
    };
    // A single line goes through the style, which places it vertically in the area itself.
    if (m_lines == 1) {
        const int vertical = int(alignment() & Qt::AlignVertical_Mask);
        style()->drawItemText(&p, area, alignedFor(shown.texts.first()) | vertical | Qt::TextSingleLine, palette(),
                              isEnabled(), shown.texts.first(), foregroundRole());
        return;
    }
    qreal total = 0;
    for (qreal h : shown.heights)
        total += h;
    qreal y = area.top();
    // Several lines are placed as one block by their summed heights, e.g. three 20-point lines
    // centred in a 100-point area start 20 below the top.
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - total) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - total;
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // The clip keeps a Clip-mode line, and a last line reaching past the height by up to a
    // quarter, inside the text area.
    p.setClipRect(area);
    for (qsizetype i = 0; i < shown.texts.size(); ++i) {
        const QString &line = shown.texts.at(i);
        p.drawText(QRectF(area.left(), y, area.width(), shown.heights.at(i)), alignedFor(line) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += shown.heights.at(i);
    }
}
