#pragma once

#include "net/ModelMapper.h"

// One picture of an older photo set, with its place in the set as decimal texts.
struct ImageNewsDetails
{
    static constexpr const char *kClassName = "ImageNewsDetails";

    std::optional<QString> _id;
    std::optional<QString> newsID;
    std::optional<QString> classID;
    std::optional<QString> imageID;
    std::optional<QString> number;  // position in the set, from 0
    std::optional<QString> _count;  // pictures in the set
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> content; // the caption

    bool operator==(const ImageNewsDetails &) const = default;

    static const ModelFields<ImageNewsDetails> &fields()
    {
        using M = ImageNewsDetails;
        static const ModelFields<M> table{
            {"_id", &M::_id}, {"newsID", &M::newsID}, {"classID", &M::classID},
            {"imageID", &M::imageID}, {"number", &M::number}, {"_count", &M::_count},
            {"title", &M::title}, {"imageUrl", &M::imageUrl}, {"content", &M::content},
        };
        return table;
    }
};
