#pragma once

#include "net/models/CommentItem.h"
#include "net/models/ZVBaseModel.h"

// The older article record, filled field by field by the detail mappings and the older-article
// table.
struct NewsDetails : ZVModel<NewsDetails>
{
    static constexpr const char *kClassName = "NewsDetails";

    std::optional<QString> newsID;
    std::optional<QString> classID;
    std::optional<QString> content;
    std::optional<QString> title;
    std::optional<QString> publishTime;
    std::optional<QString> source;
    std::optional<QString> author;
    std::optional<QString> editor;
    std::optional<QString> hits;
    std::optional<QString> url;
    std::optional<QString> isPic;
    std::optional<QString> pic;
    std::optional<QString> classCN;
    std::optional<QString> classStore; // 0 (as an integer): the reader has not subscribed the column
    std::optional<QString> absContent;
    std::optional<QString> desc;
    QJsonArray picList;                // picture descriptions as the reply sends them
    std::optional<QString> isStore;
    std::optional<QString> newsType;
    std::optional<QString> replys;
    std::optional<QString> videourl;
    QList<CommentItem> commentList;

    bool operator==(const NewsDetails &) const = default;

    static const ModelFields<NewsDetails> &fields();
};
