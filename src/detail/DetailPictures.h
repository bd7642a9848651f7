#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

// The bar and guide pictures of the article screens ("AA", "icon_a20", "addComment", ...). A
// picture shipped with the app wins; the others are drawn here, so the screens need no files.
namespace DetailPictures {
QPixmap named(const QString &name);
// The first-open guide over a whole screen of `size`: its words, and a ring around the text-size
// button where the screen has one.
QPixmap guide(QSize size, std::optional<QPointF> textSizeButton);
}
