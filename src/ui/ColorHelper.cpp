/*
 * Parses through the shared hex parser, with transparent as the fallback.
 */
#include "ui/ColorHelper.h"

#include "ui/HexColor.h"

QColor ColorHelper::colorWithHexString(const QString &text) { return HexColor::parse(text, Qt::transparent); }
