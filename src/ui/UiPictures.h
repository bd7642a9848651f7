#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the shared views (blank page, loading, success notice), compiled into this
// library. named() makes sure they are registered before looking a name up.
namespace UiPictures {
QPixmap named(const QString &name);
}
