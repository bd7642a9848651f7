#pragma once

#include "net/ModelMapper.h"

// One area of the older complaint form. The category lookups of the relational cache answer
// with this record too, holding the category's id and name.
struct ComplainAreaModel
{
    static constexpr const char *kClassName = "ComplainAreaModel";

    std::optional<QString> ID;
    std::optional<QString> name;

    bool operator==(const ComplainAreaModel &) const = default;

    static const ModelFields<ComplainAreaModel> &fields()
    {
        using M = ComplainAreaModel;
        static const ModelFields<M> table{{"id", &M::ID}, {"name", &M::name}};
        return table;
    }
};
