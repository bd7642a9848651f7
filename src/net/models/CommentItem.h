/*
 * Holds one comment of an article as twelve optional text fields. fields() pairs each field with
 * the reply key of the same name, so a key the record lacks leaves its field unset.
 */
#pragma once

#include "net/ModelMapper.h"

// One comment of an article. `dateline` is seconds since 1970 as decimal text.
struct CommentItem
{
    static constexpr const char *kClassName = "CommentItem";

    std::optional<QString> pid;
    std::optional<QString> tid;
    std::optional<QString> fid;
    std::optional<QString> title;
    std::optional<QString> first;
    std::optional<QString> author;
    std::optional<QString> authorid;
    std::optional<QString> dateline;
    std::optional<QString> content;
    std::optional<QString> invisible;
    std::optional<QString> avatar;
    std::optional<QString> upvote;

    // Two comments are equal only when every field matches, and an unset field differs from one
    // set to empty text.
    bool operator==(const CommentItem &) const = default;

    static const ModelFields<CommentItem> &fields()
    {
        using M = CommentItem;
        // Built once, on the first call, and shared by every later call.
        static const ModelFields<M> table{
            {"pid", &M::pid}, {"tid", &M::tid}, {"fid", &M::fid}, {"title", &M::title},
            {"first", &M::first}, {"author", &M::author}, {"authorid", &M::authorid},
            {"dateline", &M::dateline}, {"content", &M::content}, {"invisible", &M::invisible},
            {"avatar", &M::avatar}, {"upvote", &M::upvote},
        };
        return table;
    }
};
