/*
 * A record for one board picture, filled by name through the table that fields() builds.
 */
#pragma once

#include "net/ModelMapper.h"

// One picture of a board item or hot topic.
struct PoliticsImageItem
{
    static constexpr const char *kClassName = "PoliticsImageItem";

    std::optional<QString> title;
    std::optional<QString> desc;
    std::optional<QString> url;

    bool operator==(const PoliticsImageItem &) const = default;

    static const ModelFields<PoliticsImageItem> &fields()
    {
        using M = PoliticsImageItem;
        // Built once, on the first call; the keys match the members.
        static const ModelFields<M> table{
            {"title", &M::title}, {"desc", &M::desc}, {"url", &M::url},
        };
        return table;
    }
};
