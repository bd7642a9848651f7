/*
 * A record for an older topic, filled by name through the table that fields() builds.
 */
#pragma once

#include "net/ModelMapper.h"

// An older topic record.
struct TopicItem
{
    static constexpr const char *kClassName = "TopicItem";

    std::optional<QString> tid;
    std::optional<QString> tname;
    std::optional<QString> imgurl;
    std::optional<QString> tag;
    std::optional<QString> detail;
    std::optional<QString> number;
    std::optional<QString> filecount;
    std::optional<QString> newcount;
    std::optional<QString> adid;
    std::optional<QString> lastupdate;
    std::optional<QString> showhome;
    std::optional<QString> ishide;
    std::optional<QString> parentid;
    std::optional<QString> isbest;
    std::optional<QString> stid;
    std::optional<QString> tempname;
    std::optional<QString> showorder;
    std::optional<QString> subtitle;
    std::optional<QString> videourl;
    std::optional<QString> active;

    bool operator==(const TopicItem &) const = default;

    static const ModelFields<TopicItem> &fields()
    {
        using M = TopicItem;
        // Built once, on the first call; its twenty keys each equal their member's name, so the
        // defaulted equality and the table cover the same twenty fields.
        static const ModelFields<M> table{
            {"tid", &M::tid}, {"tname", &M::tname}, {"imgurl", &M::imgurl}, {"tag", &M::tag},
            {"detail", &M::detail}, {"number", &M::number}, {"filecount", &M::filecount},
            {"newcount", &M::newcount}, {"adid", &M::adid}, {"lastupdate", &M::lastupdate},
            {"showhome", &M::showhome}, {"ishide", &M::ishide}, {"parentid", &M::parentid},
            {"isbest", &M::isbest}, {"stid", &M::stid}, {"tempname", &M::tempname},
            {"showorder", &M::showorder}, {"subtitle", &M::subtitle}, {"videourl", &M::videourl},
            {"active", &M::active},
        };
        return table;
    }
};
