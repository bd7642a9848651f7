#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the vote page and the favourites list: the bar pictures they share with the
// article screens, and the bottom-bar boxes and the list's picture placeholder drawn here.
namespace VotePictures {
QPixmap named(const QString &name);
}
