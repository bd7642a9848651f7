#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the news home, its list pages and the city picker, compiled into this
// library. named() makes sure they are registered before looking a name up.
namespace HomePictures {
QPixmap named(const QString &name);
}
