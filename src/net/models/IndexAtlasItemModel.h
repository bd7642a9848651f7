/*
 * Holds one photo-set picture: an integer ID and three optional texts, each bound to the reply key
 * of the same name.
 */
#pragma once

#include "net/ModelMapper.h"

// One picture of a photo set.
struct IndexAtlasItemModel
{
    static constexpr const char *kClassName = "IndexAtlasItemModel";

    // Starts at 0, so a record without an id equals one with id 0.
    qint64 ID = 0;
    std::optional<QString> Title;
    std::optional<QString> ImageUrl;
    std::optional<QString> Content; // the caption

    bool operator==(const IndexAtlasItemModel &) const = default;

    static const ModelFields<IndexAtlasItemModel> &fields()
    {
        // Built once, on the first call.
        static const ModelFields<IndexAtlasItemModel> table{
            {"ID", &IndexAtlasItemModel::ID},
            {"Title", &IndexAtlasItemModel::Title},
            {"ImageUrl", &IndexAtlasItemModel::ImageUrl},
            {"Content", &IndexAtlasItemModel::Content},
        };
        return table;
    }
};
