#pragma once

#include "net/ModelMapper.h"

// One row of the older complaint list, mapped from the list reply by key name.
struct ComplainsItemModel
{
    static constexpr const char *kClassName = "ComplainsItemModel";

    std::optional<QString> ID;
    std::optional<QString> url;
    qint64 isPic = 0;                    // 1: the row shows its picture before the title
    std::optional<QString> pic;
    std::optional<QString> title;
    std::optional<QString> publishTime;  // seconds since 1970
    qint64 reply = 0;                    // reply count
    std::optional<QString> catetgory;    // category name (the server's spelling)
    std::optional<QString> isNews;       // the board item's kind, when the list gives it

    bool operator==(const ComplainsItemModel &) const = default;

    static const ModelFields<ComplainsItemModel> &fields()
    {
        using M = ComplainsItemModel;
        static const ModelFields<M> table{
            {"ID", &M::ID}, {"url", &M::url}, {"isPic", &M::isPic}, {"pic", &M::pic}, {"title", &M::title},
            {"publishTime", &M::publishTime}, {"reply", &M::reply}, {"catetgory", &M::catetgory},
            {"isNews", &M::isNews},
        };
        return table;
    }
};
