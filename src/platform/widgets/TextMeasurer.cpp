/*
 * Measures text with floating-point font metrics, either as one unbounded line or word-wrapped to
 * a width.
 */
#include "platform/widgets/TextMeasurer.h"

#include <QFontMetricsF>

namespace TextMeasurer {

qreal width(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QSizeF size(const QString &text, const QFont &font, qreal maxWidth, int flags)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF fm(font);
    // A width of zero or below counts as unbounded. The 1e7 height keeps wrapped text from being
    // clipped.
    const QRectF box(0, 0, maxWidth > 0 ? maxWidth : 1e6, 1e7);
    return fm.boundingRect(box, flags | Qt::TextWordWrap, text).size();
}
}
