#pragma once

#include "net/ModelMapper.h"

// One area of the board list's area filter; `id` goes back as the list's `area`.
struct PoliticsArea
{
    static constexpr const char *kClassName = "PoliticsArea";

    std::optional<QString> id;
    std::optional<QString> name;

    bool operator==(const PoliticsArea &) const = default;

    static const ModelFields<PoliticsArea> &fields()
    {
        using M = PoliticsArea;
        static const ModelFields<M> table{
            {"id", &M::id}, {"name", &M::name},
        };
        return table;
    }
};
