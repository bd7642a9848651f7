/*
 * A record for one photo-community feed post, filled by name through the table that fields()
 * builds, with its picture size kept as numbers and its photo set kept as a list.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/IndexAtlasItemModel.h"

// One post of a photo-community feed; the feed sizes its row from `width` and `height`.
struct PhotographListItem
{
    static constexpr const char *kClassName = "PhotographListItem";

    std::optional<QString> ID;
    std::optional<QString> Title;
    std::optional<QString> ClassID;
    std::optional<QString> ClassCn;
    std::optional<QString> add;
    std::optional<QString> avator;
    std::optional<QString> PublishTime;
    std::optional<QString> PicUrl;
    std::optional<QString> Url;
    std::optional<QString> IsAtlas;
    // Numbers, not text, unlike the other scalar fields; both stay 0.0 until the table assigns
    // them.
    double width = 0.0;
    double height = 0.0;
    std::optional<QString> support;
    std::optional<QString> vhits;
    // Filled from the reply's "tuji" array, one IndexAtlasItemModel per element.
    QList<IndexAtlasItemModel> tuji;

    bool operator==(const PhotographListItem &) const = default;

    static const ModelFields<PhotographListItem> &fields()
    {
        using M = PhotographListItem;
        // Built once, on the first call; every key matches its member's name, including the two
        // numeric size fields.
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"Title", &M::Title}, {"ClassID", &M::ClassID}, {"ClassCn", &M::ClassCn},
            {"add", &M::add}, {"avator", &M::avator}, {"PublishTime", &M::PublishTime},
            {"PicUrl", &M::PicUrl}, {"Url", &M::Url}, {"IsAtlas", &M::IsAtlas}, {"width", &M::width},
            {"height", &M::height}, {"support", &M::support}, {"vhits", &M::vhits}, {"tuji", &M::tuji},
        };
        return table;
    }
};
