#pragma once

#include "net/ModelMapper.h"
#include "net/models/IndexAtlasItemModel.h"
#include "net/models/IndexNewsPicType.h"

// One item of a news-like list (the `value` list under `data` of "get_news_list" and its kin).
// Field names are the reply keys, capitals included.
struct IndexNewsItemModel
{
    static constexpr const char *kClassName = "IndexNewsItemModel";

    // The item kinds by the integer reading of `IsAtlas`.
    enum Kind : qint64 {
        Article = 0,
        PhotoSet = 1,
        Topic = 2,
        WebPage = 6,
        Advert = 7,
        Vote = 9,
        LiveRoom = 10,
        AffairsClick = 11,
    };

    std::optional<QString> ID;
    std::optional<QString> IsDirect;     // "1": a live item
    std::optional<QString> Statusdirect;
    std::optional<QString> DID;
    std::optional<QString> ClassID;
    std::optional<QString> ParentID;     // "2847": partner channel article
    qint64 flag = 0;
    std::optional<QString> hcity;
    std::optional<QString> biaoqian;     // tag text of standard rows
    std::optional<QString> Url;
    std::optional<QString> IsPic;
    std::optional<QString> IsAtlas;      // the kind, read as an integer
    qint64 IsBigPic = 0;                 // 1: big-picture row
    std::optional<QString> BigPic;
    qint64 tnum = 0;                     // pictures of a photo set
    QList<IndexAtlasItemModel> tuji;
    QList<IndexNewsPicType> jixing;
    std::optional<QString> IsTitle;
    std::optional<QString> pic;
    std::optional<QString> ypic;
    std::optional<QString> title;
    std::optional<QString> PublishTime;
    std::optional<QString> ClassCn;
    std::optional<QString> absContent;
    std::optional<QString> reply;
    qint64 Hits = 0;
    std::optional<QString> show;         // view count text
    std::optional<QString> clktracker;   // click-report address
    std::optional<QString> imptracker;   // impression-report address
    std::optional<QString> iswpp;

    bool operator==(const IndexNewsItemModel &) const = default;

    static const ModelFields<IndexNewsItemModel> &fields();
    // The element-class table of the two list fields.
    static QMap<QString, QString> objectClassInArray();

    qint64 kind() const;                 // `IsAtlas` read as an integer
    bool isDirect() const;               // `IsDirect` is "1"
    bool isBigPicRow() const { return IsBigPic == 1; }
    // Impression addresses of 5 characters or fewer count as none; click addresses need 6.
    bool hasImpTracker() const;
    bool hasClkTracker() const;
};
