/*
 * Reads a value an article page sent into a whole number, or gives nothing.
 */
#include "detail/PageNumber.h"

#include <QString>

#include <cmath>

std::optional<int> pageSentNumber(const QJsonValue &data)
{
    if (data.isDouble()) {
        const double d = data.toDouble();
        // Only whole values within a billion either way pass: 3.0 gives 3, while 2.5 and 2e9 give
        // nothing.
        if (d != std::floor(d) || d < -1e9 || d > 1e9)
            return std::nullopt;
        return int(d);
    }
    if (data.isString()) {
        bool ok = false;
        const int i = data.toString().trimmed().toInt(&ok);
        if (ok)
            return i;
    }
    return std::nullopt;
}
