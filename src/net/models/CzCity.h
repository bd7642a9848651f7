#pragma once

#include <QString>

// One city of the local-news column: the name matched against reverse-geocoded places, its
// local-news column id and that column's banner id.
struct CzCity
{
    QString cityName;
    QString newsID;
    QString focusID;

    static CzCity initWithName(const QString &name, const QString &newsid, const QString &focus)
    {
        return CzCity{name, newsid, focus};
    }
    bool operator==(const CzCity &) const = default;
};
