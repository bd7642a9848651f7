#pragma once

#include "net/ModelMapper.h"
#include "net/models/IndexNewsItemModel.h"

// One stored favourite as the favourites list reads it.
struct CollectItemModel
{
    static constexpr const char *kClassName = "CollectItemModel";

    QJsonObject newsdetail;              // the stored detail reply ("normal", "topic_news", "newspic")
    std::optional<QString> classidstr;   // column id; the topic id for "newstopic"
    std::optional<QString> newsidstr;
    std::optional<QString> idstr;
    std::optional<QString> title;
    std::optional<QString> picurl;
    std::optional<QString> isTopic;
    std::optional<QString> newsType;     // "normal", "topic_news", "newspic", "newstopic", ...
    std::optional<QString> url;          // never filled by the store
    // Only a photo-set favourite ("newspic") carries the list item rebuilt from its detail.
    std::optional<IndexNewsItemModel> itemModel;

    bool operator==(const CollectItemModel &) const = default;

    // Every field but the rebuilt list item, which is derived from `newsdetail`.
    static const ModelFields<CollectItemModel> &fields()
    {
        using M = CollectItemModel;
        static const ModelFields<M> table{
            {"newsdetail", &M::newsdetail}, {"classidstr", &M::classidstr}, {"newsidstr", &M::newsidstr},
            {"idstr", &M::idstr}, {"title", &M::title}, {"picurl", &M::picurl}, {"isTopic", &M::isTopic},
            {"newsType", &M::newsType}, {"url", &M::url},
        };
        return table;
    }
};
