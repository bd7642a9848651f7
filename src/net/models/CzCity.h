#pragma once

#include "net/ModelMapper.h"

#include <QString>

// One city of the local-news column: the name matched against reverse-geocoded places, its
// local-news column id and that column's banner id.
struct CzCity
{
    static constexpr const char *kClassName = "CzCity";

    QString cityName;
    QString newsID;
    QString focusID;

    static CzCity initWithName(const QString &name, const QString &newsid, const QString &focus)
    {
        return CzCity{name, newsid, focus};
    }
    bool operator==(const CzCity &) const = default;

    static const ModelFields<CzCity> &fields()
    {
        static const ModelFields<CzCity> table{
            {"cityName", &CzCity::cityName}, {"newsID", &CzCity::newsID}, {"focusID", &CzCity::focusID},
        };
        return table;
    }
};
