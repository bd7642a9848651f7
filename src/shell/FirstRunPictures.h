#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures of the first-run screens ("yingdao_%d_%d" guide pages, the plane "animate2", the
// introduction's "text-N", "bg-N" and "button"), drawn at the size asked for.
namespace FirstRunPictures {
QPixmap picture(const QString &name, QSize size);
}
