#include "ui/VerticallyAlignedLabel.h"

#include "platform/widgets/TextMeasurer.h"

#include <QFontMetricsF>

#include <cmath>

VerticallyAlignedLabel::VerticallyAlignedLabel(QWidget *parent)
    : FittedLabel(parent)
{
}

void VerticallyAlignedLabel::setVerticalAlignment(qint32 alignment)
{
    m_alignment = alignment;
    update();
}

QRect VerticallyAlignedLabel::textRectForBounds(const QRect &bounds, int lines) const
{
    const QFontMetricsF fm(font());
    qreal h = lines == 1 ? fm.height() : TextMeasurer::size(text(), font(), bounds.width()).height();
    if (lines > 1)
        h = qMin(h, lines * fm.lineSpacing());
    const int th = qMin(bounds.height(), int(std::ceil(h)));
    int y = bounds.y() + (bounds.height() - th) / 2;
    if (m_alignment == 0)
        y = bounds.y();
    else if (m_alignment == 2)
        y = bounds.y() + bounds.height() - th;
    return QRect(bounds.x(), y, bounds.width(), th);
}

qreal VerticallyAlignedLabel::textTop(const QRectF &area, qreal textHeight) const
{
    // Lines that stick out of a short frame (two rows in a row's title box) rise rather than
    // lose the foot of their last line.
    if (m_alignment == 0)
        return qMin(area.top(), area.bottom() - textHeight);
    if (m_alignment == 2)
        return area.bottom() - textHeight;
    return FittedLabel::textTop(area, textHeight);
}
