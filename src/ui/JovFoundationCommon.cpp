#include "ui/JovFoundationCommon.h"

#include "platform/ui/Images.h"

QPixmap JovFoundationCommon::imageWithColor(const QColor &color, QSize size) { return Images::filled(color, size); }
