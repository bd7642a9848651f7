/*
 * A record for one comment of a board-mode comment list, filled by name through the table that
 * fields() builds; every field is optional text.
 */
#pragma once

#include "net/ModelMapper.h"

// One comment of the comment list in board mode (the `data` of op "cmts").
struct PoliticsCommentModel
{
    static constexpr const char *kClassName = "PoliticsCommentModel";

    std::optional<QString> cmtid;
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> time;
    std::optional<QString> format_time;
    std::optional<QString> isNews;
    std::optional<QString> author;

    bool operator==(const PoliticsCommentModel &) const = default;

    static const ModelFields<PoliticsCommentModel> &fields()
    {
        using M = PoliticsCommentModel;
        // Built once, on the first call; each reply key is the member's own name.
        static const ModelFields<M> table{
            {"cmtid", &M::cmtid}, {"id", &M::id}, {"title", &M::title}, {"content", &M::content},
            {"time", &M::time}, {"format_time", &M::format_time}, {"isNews", &M::isNews},
            {"author", &M::author},
        };
        return table;
    }
};
