#pragma once

#include "net/ModelMapper.h"

// A further city the server offers for the local-news column.
struct CityModel
{
    static constexpr const char *kClassName = "CityModel";

    std::optional<QString> cityid;   // its local-news column id
    std::optional<QString> cityname;
    std::optional<QString> lbo;      // its banner column id

    bool operator==(const CityModel &) const = default;

    static const ModelFields<CityModel> &fields()
    {
        using M = CityModel;
        static const ModelFields<M> table{
            {"cityid", &M::cityid}, {"cityname", &M::cityname}, {"lbo", &M::lbo},
        };
        return table;
    }
};
