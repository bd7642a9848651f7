#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the discover, e-paper, services, search, settings and feedback screens. A
// picture shipped with the app wins; the bar buttons and placeholders it lacks are drawn here.
namespace DiscoverPictures {
QPixmap named(const QString &name);
}
