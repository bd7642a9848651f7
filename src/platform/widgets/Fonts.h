#pragma once

#include <QFont>

// Fonts by point size as the phone names them. Sizes are pixel sizes (one point is one pixel
// here); the family falls back to Noto Sans CJK so Chinese text renders where the named font is
// missing.
namespace Fonts {
QFont system(qreal size);
QFont boldSystem(qreal size);
// A named family ("Helvetica", "STHeitiSC-Light", ...) at a size, with the same fallback.
QFont named(const QString &family, qreal size);
}
