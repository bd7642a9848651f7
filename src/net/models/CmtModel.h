/*
 * Holds one comment's fields as optional strings and pairs each with its key in a shared
 * ModelFields table.
 */
#pragma once

#include "net/ModelMapper.h"

// One comment shown inside a board item's detail.
struct CmtModel
{
    static constexpr const char *kClassName = "CmtModel";

    std::optional<QString> cmtid;
    std::optional<QString> id;
    std::optional<QString> author;
    std::optional<QString> time;
    std::optional<QString> format_time;
    std::optional<QString> content;
    std::optional<QString> isNews;

    bool operator==(const CmtModel &) const = default;

    static const ModelFields<CmtModel> &fields()
    {
        using M = CmtModel;
        // The table is a function-local static, so it is built once on the first call and shared
        // by every later call.
        static const ModelFields<M> table{
            {"cmtid", &M::cmtid}, {"id", &M::id}, {"author", &M::author}, {"time", &M::time},
            {"format_time", &M::format_time}, {"content", &M::content}, {"isNews", &M::isNews},
        };
        return table;
    }
};
