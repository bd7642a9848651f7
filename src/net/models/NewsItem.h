#pragma once

#include "net/ModelMapper.h"
#include "net/models/ImageNewsDetails.h"

#include <QPair>

// The older list item record; still how a vote or photo-set item is handed to its screen.
struct NewsItem
{
    static constexpr const char *kClassName = "NewsItem";

    std::optional<QString> newsID;
    std::optional<QString> classID;
    std::optional<QString> url;
    std::optional<QString> isPic;
    std::optional<QString> isAtlas;
    std::optional<QString> isBigPic;
    std::optional<QString> bigPic;
    std::optional<QString> imageUrl;
    std::optional<QString> isTitle;
    std::optional<QString> pic;
    std::optional<QString> ypic;
    std::optional<QString> title;
    std::optional<QString> publishTime;
    std::optional<QString> absContent;
    std::optional<QString> flag;
    std::optional<QString> reply;
    std::optional<QString> hits;
    QList<ImageNewsDetails> picList;
    std::optional<QString> newsType; // "news", "pic", "topic", "netchain", "advert", ...
    std::optional<QString> hcity;
    std::optional<QString> smallClassid;
    std::optional<QString> ztpicurl;
    std::optional<QString> newstag;
    std::optional<QString> zt;
    std::optional<QString> isDirect;
    std::optional<QString> dtype;
    std::optional<QString> statusdirect;
    std::optional<QString> did;
    std::optional<QString> classCn;
    std::optional<QString> columnClassCn;
    std::optional<QString> parentID;

    bool operator==(const NewsItem &) const = default;

    static const ModelFields<NewsItem> &fields();

    // The older property → reply key map, kept for old callers. Properties it names that the
    // record does not have are skipped by setAttributes.
    static QList<QPair<QString, QString>> attributeMapDictionary();
    void setAttributes(const QJsonObject &dataDic);
};
