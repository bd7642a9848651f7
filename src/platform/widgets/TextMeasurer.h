#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// Text sizes as the layouts need them: one unbounded line, or wrapped to a width.
namespace TextMeasurer {
qreal width(const QString &text, const QFont &font);
// The bounding size of `text` wrapped at `maxWidth` (unbounded height); not rounded.
// `flags` are Qt::TextFlag / Qt::AlignmentFlag values (word wrap is always on).
QSizeF size(const QString &text, const QFont &font, qreal maxWidth, int flags = Qt::AlignLeft);
}
