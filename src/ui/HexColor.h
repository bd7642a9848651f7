#pragma once

#include <QColor>
#include <QString>

// Six-digit hex colour texts ("#FF0000", "0XFF0000", " ff0000 "): trimmed and upper-cased;
// fewer than six characters, or not exactly six after dropping a leading "0X" and then "#", give
// `fallback`. A pair that does not start with hex digits reads as far as its digits go ("1G"
// reads 1, "G1" reads 0).
namespace HexColor {
QColor parse(const QString &text, const QColor &fallback);
}
