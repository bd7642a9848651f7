/*
 * Reads numbers out of text and writes doubles back as text. leadingInt scans the digits by hand.
 * numericTextToInt takes the whole trimmed text as an integer, then as a double. leadingDouble
 * parses a C-locale prefix, and doubleText prints integral values without a fraction.
 */
#include "platform/core/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace TextNumbers {

qint64 leadingInt(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool neg = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        neg = text.at(i) == u'-';
        ++i;
    }
    qint64 v = 0;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9') {
        const int d = text.at(i).unicode() - u'0';
        // The overflow test runs before the step. With v = 922337203685477580 and d = 8, (max - 8)
        // / 10 = 922337203685477579 is below v, so the result is clamped to the sign's limit
        // instead of wrapping.
        if (v > (std::numeric_limits<qint64>::max() - d) / 10)
            return neg ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        v = v * 10 + d;
        ++i;
    }
    return neg ? -v : v;
}

qint64 numericTextToInt(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    // A decimal such as "12.7" fails toLongLong and is cut toward zero to 12; the bound keeps the
    // cast inside qint64.
    if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
        return qint64(d);
    return 0;
}

double leadingDouble(const QString &text)
{
    const QByteArray b = text.trimmed().toLatin1();
    double v = 0;
    const char *begin = b.constData();
    if (!b.isEmpty() && *begin == '+')
        ++begin;
    // from_chars reads the longest number at the start and leaves v at 0 when there is none; it
    // takes no leading "+", hence the skip above.
    std::from_chars(begin, b.constData() + b.size(), v);
    return v;
}

QString doubleText(double v)
{
    // Integral values below 1e15 print as plain integers, so 1e14 gives "100000000000000" rather
    // than the shorter "1e+14" that to_chars picks.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

}
