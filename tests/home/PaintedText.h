#pragma once
// Where a list label's text is drawn (header only).

#include "platform/widgets/FittedLabel.h"

#include <QFontMetricsF>

#include <cmath>

// The rectangle the ink of the label's shown lines takes, in its parent's coordinates: from the
// first to the last character that is not a blank, in the font it draws them in, placed by its
// alignment within its contents.
inline QRect paintedTextRect(const FittedLabel *label)
{
    const QStringList lines = label->displayedLines();
    if (lines.isEmpty())
        return {};
    QFont font = label->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(int(label->displayedFontSize()));
    else
        font.setPointSizeF(label->displayedFontSize());
    const QFontMetricsF metrics(font);
    const QRect area = label->contentsRect();
    const Qt::Alignment a = label->alignment();
    QRectF ink;
    for (const QString &line : lines) {
        const qreal full = metrics.horizontalAdvance(line);
        const qreal start = a & Qt::AlignRight     ? area.right() + 1 - full
                            : a & Qt::AlignHCenter ? area.left() + (area.width() - full) / 2
                                                   : area.left();
        int first = 0;
        while (first < line.size() && line.at(first).isSpace())
            ++first;
        int end = int(line.size());
        while (end > first && line.at(end - 1).isSpace())
            --end;
        if (first == end)
            continue;
        const qreal left = start + metrics.horizontalAdvance(line.left(first));
        ink |= QRectF(left, area.top(), metrics.horizontalAdvance(line.mid(first, end - first)), area.height());
    }
    return QRect(QPoint(int(std::floor(ink.left())), int(ink.top())),
                 QPoint(int(std::ceil(ink.right())) - 1, int(ink.bottom()) - 1))
        .translated(label->pos());
}

// Whether the label shows its whole text on its lines (nothing cut off with "…").
inline bool showsWholeText(const FittedLabel *label)
{
    return label->displayedLines().join(QString()) == QString(label->text()).remove(u'\n');
}
