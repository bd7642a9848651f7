#pragma once

#include "net/models/DiscoverItem.h"

// One block of the discover page (banner, icon row or picture cards). The field table names the
// reply keys of a block.
struct DiscoverModel
{
    static constexpr const char *kClassName = "DiscoverModel";

    std::optional<QString> name;
    std::optional<QString> discoverId; // sent back as `classid` by the more-items screen
    std::optional<QString> iconUrl;
    std::optional<QString> type;       // as the server sends it: 1 banner, 2 icon row, 3 cards
    std::optional<QString> len;
    QList<DiscoverItem> content;

    bool operator==(const DiscoverModel &) const = default;

    static const ModelFields<DiscoverModel> &fields()
    {
        using M = DiscoverModel;
        static const ModelFields<M> table{
            {"ID", &M::discoverId}, {"name", &M::name}, {"PicUrl", &M::iconUrl},
            {"type", &M::type}, {"len", &M::len}, {"content", &M::content},
        };
        return table;
    }
};
