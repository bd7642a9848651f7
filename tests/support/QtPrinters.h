/*
 * GoogleTest picks each of these overloads by the type of the value it prints, writing that value
 * to the given stream as one line of text.
 */
#pragma once
// GoogleTest prints QStrings and geometry as readable text in failure messages.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>

// The string goes out as UTF-8 between double quotes, with nothing escaped.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QPoint &p, std::ostream *os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << " x " << s.height(); }
// A rectangle prints as its corner, then its size, e.g. (1, 2, 30 x 40).
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}
