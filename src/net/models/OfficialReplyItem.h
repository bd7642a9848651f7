#pragma once

#include "net/ModelMapper.h"
#include "net/models/NewsDetailImageModel.h"

// One official reply of a board item (element of `offical`).
struct OfficialReplyItem
{
    static constexpr const char *kClassName = "OfficialReplyItem";

    std::optional<QString> id;
    std::optional<QString> content;
    std::optional<QString> name;        // the replying office
    std::optional<QString> time;
    std::optional<QString> format_time;
    QList<NewsDetailImageModel> imgs;   // shown after the item's own pictures

    bool operator==(const OfficialReplyItem &) const = default;

    static const ModelFields<OfficialReplyItem> &fields()
    {
        using M = OfficialReplyItem;
        static const ModelFields<M> table{
            {"id", &M::id}, {"content", &M::content}, {"name", &M::name}, {"time", &M::time},
            {"format_time", &M::format_time}, {"imgs", &M::imgs},
        };
        return table;
    }
};
