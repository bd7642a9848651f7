#pragma once

#include <QString>

// A kept bus line.
struct BusItem
{
    QString busType;
    QString busName;
    bool operator==(const BusItem &) const = default;
};
