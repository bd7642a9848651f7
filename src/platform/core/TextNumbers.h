#pragma once

#include <QString>

// The two integer readings of a text that the app relies on. They differ on purpose:
//  - leadingInt: white space, optional sign, then as many digits as there are ("1abc" → 1,
//    "abc" → 0); used by the reply success test and by preference reads.
//  - numericTextToInt: the whole text must be a number ("12" → 12, "12abc" → 0); used by the
//    model mapper when a text arrives for an integer field.
namespace TextNumbers {
qint64 leadingInt(const QString &text);
qint64 numericTextToInt(const QString &text);
double leadingDouble(const QString &text);
// Shortest text that reads back as the same double ("1", "0.5", "1e+20").
QString doubleText(double v);
}
