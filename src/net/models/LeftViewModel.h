#pragma once

#include "net/ModelMapper.h"

// One entry of the left menu.
struct LeftViewModel
{
    static constexpr const char *kClassName = "LeftViewModel";

    std::optional<QString> Name; // title
    std::optional<QString> type; // kind, read as a whole number
    std::optional<QString> Logo; // icon address
    std::optional<QString> Url;  // web address of web-page entries
    std::optional<QString> desc; // subtitle

    bool operator==(const LeftViewModel &) const = default;

    static const ModelFields<LeftViewModel> &fields()
    {
        using M = LeftViewModel;
        static const ModelFields<M> table{
            {"Name", &M::Name}, {"type", &M::type}, {"Logo", &M::Logo}, {"Url", &M::Url}, {"desc", &M::desc},
        };
        return table;
    }
};
