/*
 * Holds one category of the older complaint form as an optional id and name.
 */
#pragma once

#include "net/ModelMapper.h"

// One complaint category of the older complaint form.
struct ComplainCategoryModel
{
    static constexpr const char *kClassName = "ComplainCategoryModel";

    std::optional<QString> ID;
    std::optional<QString> name;

    bool operator==(const ComplainCategoryModel &) const = default;

    static const ModelFields<ComplainCategoryModel> &fields()
    {
        using M = ComplainCategoryModel;
        // The reply key "id" fills the member `ID`. The table is built once, on the first call.
        static const ModelFields<M> table{{"id", &M::ID}, {"name", &M::name}};
        return table;
    }
};
