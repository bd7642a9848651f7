#pragma once

#include "net/models/ColumnItem.h"

// One group of the subscription centre: a top-level column and its children.
struct ColumnModel
{
    static constexpr const char *kClassName = "ColumnModel";

    ColumnItem columnItem;
    QList<ColumnItem> childColumnsItem;

    bool operator==(const ColumnModel &) const = default;

    static const ModelFields<ColumnModel> &fields();
};

inline const ModelFields<ColumnModel> &ColumnModel::fields()
{
    using M = ColumnModel;
    static const ModelFields<M> table{
        {"columnItem", &M::columnItem}, {"childColumnsItem", &M::childColumnsItem},
    };
    return table;
}
