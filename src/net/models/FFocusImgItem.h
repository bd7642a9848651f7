/*
 * Holds one older banner item. It has twenty-one optional text fields and a list of photo-set
 * pictures, each paired in fields() with the reply key of the same name.
 */
#pragma once

#include "net/ModelMapper.h"
#include "net/models/ImageNewsDetails.h"

// The older banner item.
struct FFocusImgItem
{
    static constexpr const char *kClassName = "FFocusImgItem";

    std::optional<QString> ADName;
    std::optional<QString> newsID;
    std::optional<QString> imgUrl;
    std::optional<QString> linkUrl;
    std::optional<QString> remark;
    std::optional<QString> appcode;
    std::optional<QString> adType;
    std::optional<QString> mpageNum;
    std::optional<QString> newsType;
    std::optional<QString> absContent;
    std::optional<QString> creatdate;
    std::optional<QString> huifuNum;
    std::optional<QString> smallPicUrl;
    std::optional<QString> yPicUrl;
    std::optional<QString> sourceFrom;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> classid;
    std::optional<QString> isDirect;
    std::optional<QString> dtype;
    std::optional<QString> statusdirect;
    // Starts empty. Its elements are ImageNewsDetails records, whose own table names their keys.
    QList<ImageNewsDetails> picList;

    // Equal only when every field and every picture matches; an unset text differs from an empty
    // one.
    bool operator==(const FFocusImgItem &) const = default;

    static const ModelFields<FFocusImgItem> &fields()
    {
        using M = FFocusImgItem;
        // Built once, on the first call; the keys keep the reply's mixed capitals, as in "ADName"
        // and "newsID".
        static const ModelFields<M> table{
            {"ADName", &M::ADName}, {"newsID", &M::newsID}, {"imgUrl", &M::imgUrl},
            {"linkUrl", &M::linkUrl}, {"remark", &M::remark}, {"appcode", &M::appcode},
            {"adType", &M::adType}, {"mpageNum", &M::mpageNum}, {"newsType", &M::newsType},
            {"absContent", &M::absContent}, {"creatdate", &M::creatdate}, {"huifuNum", &M::huifuNum},
            {"smallPicUrl", &M::smallPicUrl}, {"yPicUrl", &M::yPicUrl}, {"sourceFrom", &M::sourceFrom},
            {"url", &M::url}, {"title", &M::title}, {"classid", &M::classid},
            {"isDirect", &M::isDirect}, {"dtype", &M::dtype}, {"statusdirect", &M::statusdirect},
            {"picList", &M::picList},
        };
        return table;
    }
};
