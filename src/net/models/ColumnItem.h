#pragma once

#include "net/ModelMapper.h"

// One column of the subscription tree (top-level or child).
struct ColumnItem
{
    static constexpr const char *kClassName = "ColumnItem";

    std::optional<QString> _id;
    std::optional<QString> classid;
    std::optional<QString> defults;  // "1" subscribed, "0" not
    std::optional<QString> title;
    std::optional<QString> flag;     // "1": always part of the subscription feed
    std::optional<QString> url;
    std::optional<QString> desc;     // stored as `titledesc`
    std::optional<QString> parentId; // "1" top level, else the parent's classid
    // Children travel in ColumnModel; this list stays empty.
    QList<ColumnItem> childColumnsItem;

    bool operator==(const ColumnItem &) const = default;

    static const ModelFields<ColumnItem> &fields();
};

inline const ModelFields<ColumnItem> &ColumnItem::fields()
{
    using M = ColumnItem;
    static const ModelFields<M> table{
        {"_id", &M::_id}, {"classid", &M::classid}, {"defults", &M::defults}, {"title", &M::title},
        {"flag", &M::flag}, {"url", &M::url}, {"desc", &M::desc}, {"parentId", &M::parentId},
        {"childColumnsItem", &M::childColumnsItem},
    };
    return table;
}
