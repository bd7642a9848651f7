#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the board's lists and of the reader's own items. The few the board alone uses
// (place mark, user button, search strip, blank pages, row icons) are drawn here; the rest come
// from the shared pictures ("icon_a15", "liulan", "bor_a1", "liebiaoplaceholder") and the news
// home's ("but_a3").
namespace TipOffPictures {
QPixmap named(const QString &name);
}
