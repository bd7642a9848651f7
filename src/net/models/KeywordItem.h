/*
 * Holds one search-history row as an optional row id and keyword, mapped by keys of the same
 * names.
 */
#pragma once

#include "net/ModelMapper.h"

// One row of a search history.
struct KeywordItem
{
    static constexpr const char *kClassName = "KeywordItem";

    std::optional<QString> _id;
    std::optional<QString> keyword;

    bool operator==(const KeywordItem &) const = default;

    static const ModelFields<KeywordItem> &fields()
    {
        using M = KeywordItem;
        static const ModelFields<M> table{{"_id", &M::_id}, {"keyword", &M::keyword}};
        return table;
    }
};
