/*
 * A record for the cached head of a topic page, filled by name through the table that fields()
 * builds.
 */
#pragma once

#include "net/ModelMapper.h"

// The cached head of a topic page.
struct TopicModel
{
    static constexpr const char *kClassName = "TopicModel";

    std::optional<QString> classID; // topic id
    std::optional<QString> picurl;
    std::optional<QString> topicdesc;
    std::optional<QString> shareurl;
    std::optional<QString> sharetitle;

    bool operator==(const TopicModel &) const = default;

    static const ModelFields<TopicModel> &fields()
    {
        using M = TopicModel;
        // Built once, on the first call; every key is the member's own name.
        static const ModelFields<M> table{
            {"classID", &M::classID}, {"picurl", &M::picurl}, {"topicdesc", &M::topicdesc},
            {"shareurl", &M::shareurl}, {"sharetitle", &M::sharetitle},
        };
        return table;
    }
};
