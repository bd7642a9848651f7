#pragma once

#include "net/models/LeftViewModel.h"

// The left menu's two lists: the ordinary entries and the hot-activity links.
struct LeftModel
{
    static constexpr const char *kClassName = "LeftModel";

    QList<LeftViewModel> top;
    QList<LeftViewModel> foot;

    bool operator==(const LeftModel &) const = default;

    static const ModelFields<LeftModel> &fields()
    {
        using M = LeftModel;
        static const ModelFields<M> table{{"top", &M::top}, {"foot", &M::foot}};
        return table;
    }
};
