/*
 * Holds one related report of an article reply. It has ten optional text fields and one integer
 * kind, each paired by fields() with the reply key of the same name.
 */
#pragma once

#include "net/ModelMapper.h"

// One related report of an article reply (element of `related`).
struct NewsDetailRelatedModel
{
    static constexpr const char *kClassName = "NewsDetailRelatedModel";

    std::optional<QString> ID;
    std::optional<QString> ClassID;
    std::optional<QString> Url;
    std::optional<QString> IsPic;
    // An integer here, starting at 0, while IndexNewsItemModel keeps the same key as text.
    qint64 IsAtlas = 0;
    std::optional<QString> IsTitle;
    std::optional<QString> pic;
    std::optional<QString> ypic;
    std::optional<QString> title;
    std::optional<QString> PublishTime;
    std::optional<QString> absContent;

    bool operator==(const NewsDetailRelatedModel &) const = default;

    static const ModelFields<NewsDetailRelatedModel> &fields()
    {
        using M = NewsDetailRelatedModel;
        // Built once, on the first call; the keys keep the reply's capitals.
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"ClassID", &M::ClassID}, {"Url", &M::Url}, {"IsPic", &M::IsPic},
            {"IsAtlas", &M::IsAtlas}, {"IsTitle", &M::IsTitle}, {"pic", &M::pic}, {"ypic", &M::ypic},
            {"title", &M::title}, {"PublishTime", &M::PublishTime}, {"absContent", &M::absContent},
        };
        return table;
    }
};
