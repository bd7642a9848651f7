#pragma once

#include <QPixmap>
#include <QString>

// The live rooms' pictures. Those the app ships ("icon_a15", "bor_a1", "user_a1", "placeholder",
// "copy") come from the resources; the room's own marks (badges, fold arrows, bubbles' arrows,
// bottom-bar buttons, the red point) are drawn here at their phone sizes.
namespace LivePictures {
QPixmap named(const QString &name);
}
