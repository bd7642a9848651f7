/*
 * Draws a column title as one centred line that shrinks to fit, inside an optional rounded border.
 * Changing the radius or the border repaints the chip, and paintEvent draws the border before the
 * label's own text painting.
 */
#include "home/ColumnChipLabel.h"

#include "platform/widgets/Fonts.h"

#include <QPainter>

ColumnChipLabel::ColumnChipLabel(QWidget *parent) : FittedLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setNumberOfLines(1);
    setFont(Fonts::system(15));
    setAdjustsFontSizeToFitWidth(true);
    // The font may shrink down to a tenth of 15 pt before the text is cut.
    setMinimumScaleFactor(0.1);
    setTextColor(QColor(101, 101, 101));
    setChipBorder(0.45, QColor(211, 211, 211));
    // Touches go to the cell beneath, which keeps them while its title is hidden.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColumnChipLabel::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ColumnChipLabel::setChipBorder(qreal width, const QColor &color)
{
    m_width = width;
    m_color = color;
    update();
}

void ColumnChipLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A width of 0 or an invalid colour draws no border; fixed chips pass width 0.
        if (m_width > 0 && m_color.isValid()) {
            // A hairline thinner than a pixel is drawn one pixel wide.
            const qreal pen = qMax<qreal>(1, m_width);
            painter.setPen(QPen(m_color, pen));
            painter.setBrush(Qt::NoBrush);
            // Example: width 0.45 becomes a pen of 1. The rect is inset by 0.5 on each side, so
            // the stroke, centred on the path, stays inside the widget.
            const qreal half = pen / 2;
            painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius, m_radius);
        }
    }
    FittedLabel::paintEvent(event);
}
