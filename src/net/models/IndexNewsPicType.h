/*
 * Holds one device-specific picture of a list item: an integer ID and three optional texts, mapped
 * by keys of the same names.
 */
#pragma once

#include "net/ModelMapper.h"

// One device-specific picture of a list item ("iphone4" / "iphone5" in older replies).
struct IndexNewsPicType
{
    static constexpr const char *kClassName = "IndexNewsPicType";

    // Starts at 0, so a missing id equals id 0.
    qint64 ID = 0;
    std::optional<QString> Title;
    std::optional<QString> ImageUrl;
    std::optional<QString> Content;

    bool operator==(const IndexNewsPicType &) const = default;

    static const ModelFields<IndexNewsPicType> &fields()
    {
        // Built once, on the first call.
        static const ModelFields<IndexNewsPicType> table{
            {"ID", &IndexNewsPicType::ID},
            {"Title", &IndexNewsPicType::Title},
            {"ImageUrl", &IndexNewsPicType::ImageUrl},
            {"Content", &IndexNewsPicType::Content},
        };
        return table;
    }
};
