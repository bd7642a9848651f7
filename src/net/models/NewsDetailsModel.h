#pragma once

#include "net/ModelMapper.h"
#include "net/models/AtlasImageModel.h"
#include "net/models/NewsDetailImageModel.h"

// One article: the `data` object of a "get_news_content" reply, or its stored copy. Field names
// are the reply keys.
struct NewsDetailsModel
{
    static constexpr const char *kClassName = "NewsDetailsModel";

    std::optional<QString> ID;
    std::optional<QString> ClassID;
    std::optional<QString> desc;
    std::optional<QString> Content;      // HTML body, Base64 of its UTF-8 bytes
    QList<NewsDetailImageModel> IMG;     // pictures in page order; `ref` marks each in the body
    std::optional<QString> Url;
    std::optional<QString> IsPic;
    std::optional<QString> pic;
    std::optional<QString> title;
    std::optional<QString> Editor;
    std::optional<QString> Author;
    std::optional<QString> Source;
    std::optional<QString> PublishTime;  // seconds since 1970, decimal text
    std::optional<QString> ClassCn;      // column name
    std::optional<QString> absContent;
    qint64 isStore = 0;
    qint64 ClassStore = 0;               // 1: the reader subscribes the article's column
    qint64 zt = 0;
    std::optional<QString> videourl;
    QList<AtlasImageModel> tuji;
    qint64 reply = 0;
    qint64 Hits = 0;
    std::optional<QString> support;      // like count
    std::optional<QString> share_img;

    bool operator==(const NewsDetailsModel &) const = default;

    static const ModelFields<NewsDetailsModel> &fields()
    {
        using M = NewsDetailsModel;
        static const ModelFields<M> table{
            {"ID", &M::ID},
            {"ClassID", &M::ClassID},
            {"desc", &M::desc},
            {"Content", &M::Content},
            {"IMG", &M::IMG},
            {"Url", &M::Url},
            {"IsPic", &M::IsPic},
            {"pic", &M::pic},
            {"title", &M::title},
            {"Editor", &M::Editor},
            {"Author", &M::Author},
            {"Source", &M::Source},
            {"PublishTime", &M::PublishTime},
            {"ClassCn", &M::ClassCn},
            {"absContent", &M::absContent},
            {"isStore", &M::isStore},
            {"ClassStore", &M::ClassStore},
            {"zt", &M::zt},
            {"videourl", &M::videourl},
            {"tuji", &M::tuji},
            {"reply", &M::reply},
            {"Hits", &M::Hits},
            {"support", &M::support},
            {"share_img", &M::share_img},
        };
        return table;
    }
};
