#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the shell (tab bar, launch screen, menu buttons), compiled into this library.
// named() makes sure they are registered before looking a name up.
namespace ShellPictures {
QPixmap named(const QString &name);
}
