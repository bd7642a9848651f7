/*
 * Holds one board item in full as read from a reply. Most fields are optional text, alongside one
 * integer picture flag and three lists whose elements are mapped records with field tables of
 * their own: pictures, official replies and comments. fields() pairs every reply key, lists
 * included, with the member of the same name.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/CmtModel.h"
#include "net/models/NewsDetailImageModel.h"
#include "net/models/OfficialReplyItem.h"

// One board item in full (the `data` object of op "view").
struct ComplainsDetailModel
{
    static constexpr const char *kClassName = "ComplainsDetailModel";

    std::optional<QString> id;
    std::optional<QString> author;
    std::optional<QString> cid;
    std::optional<QString> title;
    std::optional<QString> pushTitle;
    std::optional<QString> content;
    std::optional<QString> supply;
    std::optional<QString> img;
    // Lists start empty, so no pictures and an empty picture list look alike here.
    QList<NewsDetailImageModel> imgs;
    // Starts at 0, where the text fields start unset.
    qint32 isPic = 0;
    std::optional<QString> pic;
    std::optional<QString> publishTime;
    std::optional<QString> time;
    std::optional<QString> format_time;
    std::optional<QString> views;
    std::optional<QString> huifu;
    std::optional<QString> laiyuan;
    std::optional<QString> isNews;
    std::optional<QString> zan;
    std::optional<QString> share_desc;
    std::optional<QString> share_img;
    std::optional<QString> tName;
    std::optional<QString> url;
    std::optional<QString> category;
    // `offical` is the reply's spelling. The table key must keep it to match.
    QList<OfficialReplyItem> offical;
    std::optional<QString> location;
    std::optional<QString> cmts_num;
    QList<CmtModel> cmts;

    // Equal only when every field and every list element matches.
    bool operator==(const ComplainsDetailModel &) const = default;

    static const ModelFields<ComplainsDetailModel> &fields()
    {
        using M = ComplainsDetailModel;
        // Built once, on the first call; each key equals its member's name.
        static const ModelFields<M> table{
            {"id", &M::id}, {"author", &M::author}, {"cid", &M::cid}, {"title", &M::title},
            {"pushTitle", &M::pushTitle}, {"content", &M::content}, {"supply", &M::supply}, {"img", &M::img},
            {"imgs", &M::imgs}, {"isPic", &M::isPic}, {"pic", &M::pic}, {"publishTime", &M::publishTime},
            {"time", &M::time}, {"format_time", &M::format_time}, {"views", &M::views}, {"huifu", &M::huifu},
            {"laiyuan", &M::laiyuan}, {"isNews", &M::isNews}, {"zan", &M::zan},
            {"share_desc", &M::share_desc}, {"share_img", &M::share_img}, {"tName", &M::tName},
            {"url", &M::url}, {"category", &M::category}, {"offical", &M::offical},
            {"location", &M::location}, {"cmts_num", &M::cmts_num}, {"cmts", &M::cmts},
        };
        return table;
    }
};
