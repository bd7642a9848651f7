#pragma once

#include "net/ModelMapper.h"
#include "net/models/HotTopicItem.h"
#include "net/models/PoliticsItem.h"

// The board index (the `data` object of op "index"): hot topics and the latest items.
struct PoliticsModel
{
    static constexpr const char *kClassName = "PoliticsModel";

    QList<HotTopicItem> one;
    QList<PoliticsItem> two;

    bool operator==(const PoliticsModel &) const = default;

    static const ModelFields<PoliticsModel> &fields()
    {
        using M = PoliticsModel;
        static const ModelFields<M> table{
            {"one", &M::one}, {"two", &M::two},
        };
        return table;
    }
};
