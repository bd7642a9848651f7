#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the account screens, compiled into this library. named() makes sure they are
// registered before looking a name up.
namespace AccountPictures {
QPixmap named(const QString &name);
}
