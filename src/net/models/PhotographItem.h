#pragma once

#include "net/ModelMapper.h"

// One channel of the photo-community home page. `type` "0" opens the feed of `channel`,
// "1" opens `Url` as a web page.
struct PhotographItem
{
    static constexpr const char *kClassName = "PhotographItem";

    std::optional<QString> ID;
    std::optional<QString> Title;
    std::optional<QString> PicUrl;
    std::optional<QString> absContent;
    std::optional<QString> Url;
    std::optional<QString> type;
    std::optional<QString> channel;

    bool operator==(const PhotographItem &) const = default;

    static const ModelFields<PhotographItem> &fields()
    {
        using M = PhotographItem;
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"Title", &M::Title}, {"PicUrl", &M::PicUrl}, {"absContent", &M::absContent},
            {"Url", &M::Url}, {"type", &M::type}, {"channel", &M::channel},
        };
        return table;
    }
};
