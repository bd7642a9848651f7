#pragma once

#include <QString>

// The viewport a document declares for a phone's page view: its `<meta name="viewport">` in the
// document head. A phone's engine shows the page at the declared initial scale (text, pictures and
// layout alike); the desktop engine ignores the element, so the page view applies the scale itself.
namespace ViewportMeta {

// The initial scale of `html` (1 when its head declares none, or nothing readable), held within
// the declared minimum and maximum scales.
double initialScale(const QString &html);

}
