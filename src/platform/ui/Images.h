#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Pictures shipped with the app, by name as the screens call them ("blankpage_image_Hi",
// "icon_a15.png"). Looked up in the compiled-in resources under :/pictures/; a missing picture
// is a null pixmap.
namespace Images {
QPixmap named(const QString &name);
// A picture of `size` filled with `color`.
QPixmap filled(const QColor &color, QSize size);
}
