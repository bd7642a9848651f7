#include "ui/VerticallyAlignedLabel.h"

#include "platform/ui/TextMeasurer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

VerticallyAlignedLabel::VerticallyAlignedLabel(QWidget *parent)
    : Label(parent)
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

void VerticallyAlignedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = textRectForBounds(contentsRect(), numberOfLines());
    int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    if (numberOfLines() != 1)
        flags |= Qt::TextWordWrap;
    p.drawText(r, flags, text());
}
