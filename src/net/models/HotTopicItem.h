/*
 * Holds one hot topic of the board index. It has sixteen optional text fields and a list of
 * pictures, each tied by fields() to the reply key of the same name.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/PoliticsImageItem.h"

// One hot topic of the board index.
struct HotTopicItem
{
    static constexpr const char *kClassName = "HotTopicItem";

    std::optional<QString> id;
    std::optional<QString> isNews;
    std::optional<QString> title;
    std::optional<QString> descs;
    std::optional<QString> time;
    std::optional<QString> format_time;
    std::optional<QString> views;
    std::optional<QString> touch_url;
    std::optional<QString> cat_name;
    std::optional<QString> pushTitle;
    // Both flags are kept as text, so readers compare or convert them themselves.
    std::optional<QString> IsAtlas;
    std::optional<QString> isPic;
    std::optional<QString> pic;
    std::optional<QString> zan;
    std::optional<QString> tnum;
    std::optional<QString> location;
    // Starts empty; its elements are PoliticsImageItem records.
    QList<PoliticsImageItem> imgs;

    bool operator==(const HotTopicItem &) const = default;

    static const ModelFields<HotTopicItem> &fields()
    {
        using M = HotTopicItem;
        // Built once, on the first call, and shared by every later call.
        static const ModelFields<M> table{
            {"id", &M::id}, {"isNews", &M::isNews}, {"title", &M::title}, {"descs", &M::descs},
            {"time", &M::time}, {"format_time", &M::format_time}, {"views", &M::views},
            {"touch_url", &M::touch_url}, {"cat_name", &M::cat_name}, {"pushTitle", &M::pushTitle},
            {"IsAtlas", &M::IsAtlas}, {"isPic", &M::isPic}, {"pic", &M::pic}, {"zan", &M::zan},
            {"tnum", &M::tnum}, {"location", &M::location}, {"imgs", &M::imgs},
        };
        return table;
    }
};
