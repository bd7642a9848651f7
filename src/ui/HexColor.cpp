/*
 * Turns six-digit hex text into an opaque QColor, one channel for each two-character pair read by
 * leadingHex. parse upper-cases the text first, so leadingHex needs to accept only 0-9 and A-F.
 */
#include "ui/HexColor.h"

namespace HexColor {
namespace {
int leadingHex(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            break;
        // Reading stops at the first non-hex character: "1G" gives 1, "G1" gives 0.
        value = value * 16 + d;
    }
    return value;
}
}

QColor parse(const QString &text, const QColor &fallback)
{
    QString s = text.trimmed().toUpper();
    // The length check comes before the prefixes are dropped, so "#FFF" falls back at once.
    if (s.size() < 6)
        return fallback;
    if (s.startsWith(QLatin1String("0X")))
        s = s.mid(2);
    if (s.startsWith(u'#'))
        s = s.mid(1);
    if (s.size() != 6)
        return fallback;
    // Each channel is scaled to 0..1; "80" gives 128/255.
    const float r = leadingHex(QStringView(s).mid(0, 2)) / 255.0f;
    const float g = leadingHex(QStringView(s).mid(2, 2)) / 255.0f;
    const float b = leadingHex(QStringView(s).mid(4, 2)) / 255.0f;
    return QColor::fromRgbF(r, g, b, 1.0f);
}
}
