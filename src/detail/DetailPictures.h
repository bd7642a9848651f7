#pragma once

#include <QPixmap>
#include <QString>

// The bar and guide pictures of the article screens ("AA", "icon_a20", "addComment", ...). A
// picture shipped with the app wins; the others are drawn here, so the screens need no files.
namespace DetailPictures {
QPixmap named(const QString &name);
}
