#pragma once
// Where a list label's text is drawn (header only).

#include "platform/ui/FittedLabel.h"

#include <QFontMetricsF>

#include <cmath>

// The rectangle the label's shown lines take, in its parent's coordinates: as wide as its widest
// line in the font it draws them in, placed by its alignment within its contents.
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
    qreal width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const QRect area = label->contentsRect();
    const int w = int(std::ceil(width));
    const Qt::Alignment a = label->alignment();
    const int x = a & Qt::AlignRight     ? area.right() + 1 - w
                  : a & Qt::AlignHCenter ? area.left() + (area.width() - w) / 2
                                         : area.left();
    return QRect(x, area.top(), w, area.height()).translated(label->pos());
}

// Whether the label shows its whole text on its lines (nothing cut off with "…").
inline bool showsWholeText(const FittedLabel *label)
{
    return label->displayedLines().join(QString()) == QString(label->text()).remove(u'\n');
}
