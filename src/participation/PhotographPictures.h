#pragma once

#include <QPixmap>
#include <QString>

// The photo community's own pictures, drawn here at their phone sizes: the like mark ("dianzan",
// red when liked: "reddianzan"), the comment mark ("xybianji"), the publish strip's camera
// ("pub") and the shade over a channel's picture ("mengImg"). Other names come from the app's
// shared and home pictures.
namespace PhotographPictures {
QPixmap named(const QString &name);
}
