/*
 * Builds a pixmap of the given size filled with one colour, via Images::filled.
 */
#include "ui/JovFoundationCommon.h"

#include "platform/widgets/Images.h"

QPixmap JovFoundationCommon::imageWithColor(const QColor &color, QSize size) { return Images::filled(color, size); }
