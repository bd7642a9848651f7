#pragma once

#include "net/ModelMapper.h"

// One section of a topic: its id (asked for by the section list) and its name.
struct TopicTagModel
{
    static constexpr const char *kClassName = "TopicTagModel";

    std::optional<QString> TagID;
    std::optional<QString> TagName;

    bool operator==(const TopicTagModel &) const = default;

    static const ModelFields<TopicTagModel> &fields()
    {
        using M = TopicTagModel;
        static const ModelFields<M> table{{"TagID", &M::TagID}, {"TagName", &M::TagName}};
        return table;
    }
};
