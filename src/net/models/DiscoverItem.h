#pragma once

#include "net/ModelMapper.h"

// One entry of the discover page: a picture, a title and the page it opens. The field table
// names the reply keys, so the mapper fills it straight from an entry of a block's "content".
struct DiscoverItem
{
    static constexpr const char *kClassName = "DiscoverItem";

    std::optional<QString> itemId;
    std::optional<QString> title;
    std::optional<QString> picurl;
    std::optional<QString> url;

    bool operator==(const DiscoverItem &) const = default;

    static const ModelFields<DiscoverItem> &fields()
    {
        using M = DiscoverItem;
        static const ModelFields<M> table{
            {"ID", &M::itemId}, {"Title", &M::title}, {"PicUrl", &M::picurl}, {"Url", &M::url},
        };
        return table;
    }
};
