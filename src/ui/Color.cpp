/*
 * Parses through the shared hex parser, with black as the fallback.
 */
#include "ui/Color.h"

#include "ui/HexColor.h"

QColor Color::hexStringToColor(const QString &text) { return HexColor::parse(text, Qt::black); }
