#pragma once

#include "net/ModelMapper.h"

// One picture of a photo set in an article reply (element of `tuji`).
struct AtlasImageModel
{
    static constexpr const char *kClassName = "AtlasImageModel";

    std::optional<QString> ID;
    std::optional<QString> Title;
    std::optional<QString> ImageUrl;
    std::optional<QString> Content; // the caption

    bool operator==(const AtlasImageModel &) const = default;

    static const ModelFields<AtlasImageModel> &fields()
    {
        using M = AtlasImageModel;
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"Title", &M::Title}, {"ImageUrl", &M::ImageUrl}, {"Content", &M::Content},
        };
        return table;
    }
};
