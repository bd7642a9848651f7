/*
 * A reply record for an official reply to a board item, filled by name through the table that
 * fields() builds.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/NewsDetailImageModel.h"

// One official reply to a board item; its pictures follow the item's own.
struct OfficialReplyItem
{
    static constexpr const char *kClassName = "OfficialReplyItem";

    std::optional<QString> id;
    std::optional<QString> content;
    std::optional<QString> name;
    std::optional<QString> time;
    std::optional<QString> format_time;
    QList<NewsDetailImageModel> imgs;

    bool operator==(const OfficialReplyItem &) const = default;

    static const ModelFields<OfficialReplyItem> &fields()
    {
        using M = OfficialReplyItem;
        // Built once, on the first call; each key is both the reply key and the member it fills,
        // so "imgs" is read as a list of picture records.
        static const ModelFields<M> table{
            {"id", &M::id}, {"content", &M::content}, {"name", &M::name}, {"time", &M::time},
            {"format_time", &M::format_time}, {"imgs", &M::imgs},
        };
        return table;
    }
};
