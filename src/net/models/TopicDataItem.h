#pragma once

#include "net/ModelMapper.h"
#include "net/models/IndexNewsItemModel.h"

// The contents of one topic section: the first items, and how many the section holds in all.
struct TopicDataItem
{
    static constexpr const char *kClassName = "TopicDataItem";

    std::optional<QString> ID;
    std::optional<QString> Tag;
    std::optional<QString> Cnt; // decimal text
    QList<IndexNewsItemModel> data;

    bool operator==(const TopicDataItem &) const = default;

    static const ModelFields<TopicDataItem> &fields()
    {
        using M = TopicDataItem;
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"Tag", &M::Tag}, {"Cnt", &M::Cnt}, {"data", &M::data}};
        return table;
    }
};
