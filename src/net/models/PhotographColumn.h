#pragma once

#include "net/ModelMapper.h"

// One column the photo form offers: `keys` is its id, `values` its name.
struct PhotographColumn
{
    static constexpr const char *kClassName = "PhotographColumn";

    std::optional<QString> keys;
    std::optional<QString> values;

    bool operator==(const PhotographColumn &) const = default;

    static const ModelFields<PhotographColumn> &fields()
    {
        using M = PhotographColumn;
        static const ModelFields<M> table{
            {"keys", &M::keys}, {"values", &M::values},
        };
        return table;
    }
};
