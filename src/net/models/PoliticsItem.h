/*
 * A record for one board list item, filled by name through the table that fields() builds. Its
 * pictures come from the nested "imgs" array, one PoliticsImageItem per element.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/PoliticsImageItem.h"

// One item of any board list. `id` and `isNews` go back together in view, like, report and
// comment requests.
struct PoliticsItem
{
    static constexpr const char *kClassName = "PoliticsItem";

    std::optional<QString> id;
    std::optional<QString> isNews;
    std::optional<QString> title;
    std::optional<QString> descs;
    std::optional<QString> pushTitle;
    std::optional<QString> time;
    std::optional<QString> format_time;
    std::optional<QString> IsAtlas;
    std::optional<QString> isPic;
    std::optional<QString> pic;
    std::optional<QString> tnum;
    // Each element is mapped through PoliticsImageItem's own table.
    QList<PoliticsImageItem> imgs;
    std::optional<QString> url;
    std::optional<QString> cat_name;
    std::optional<QString> location;
    std::optional<QString> views;
    std::optional<QString> zan;
    std::optional<QString> content;

    // The defaulted comparison checks every member, comparing imgs element by element with
    // PoliticsImageItem's own defaulted equality.
    bool operator==(const PoliticsItem &) const = default;

    static const ModelFields<PoliticsItem> &fields()
    {
        using M = PoliticsItem;
        // Built once, on the first call; every key equals its member's name, including the
        // mixed-case "IsAtlas".
        static const ModelFields<M> table{
            {"id", &M::id}, {"isNews", &M::isNews}, {"title", &M::title}, {"descs", &M::descs},
            {"pushTitle", &M::pushTitle}, {"time", &M::time}, {"format_time", &M::format_time},
            {"IsAtlas", &M::IsAtlas}, {"isPic", &M::isPic}, {"pic", &M::pic}, {"tnum", &M::tnum},
            {"imgs", &M::imgs}, {"url", &M::url}, {"cat_name", &M::cat_name}, {"location", &M::location},
            {"views", &M::views}, {"zan", &M::zan}, {"content", &M::content},
        };
        return table;
    }
};
