#pragma once

#include "net/ModelMapper.h"

// One recommended-reading entry of an article reply (element of `relatad`, the server's
// spelling). `status` reading non-zero marks a paid entry.
struct NewsDetailRelatadModel
{
    static constexpr const char *kClassName = "NewsDetailRelatadModel";

    std::optional<QString> url;
    std::optional<QString> status;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QString> img; // thumbnail address
    std::optional<QString> type;

    bool operator==(const NewsDetailRelatadModel &) const = default;

    static const ModelFields<NewsDetailRelatadModel> &fields()
    {
        using M = NewsDetailRelatadModel;
        static const ModelFields<M> table{
            {"url", &M::url}, {"status", &M::status}, {"title", &M::title},
            {"text", &M::text}, {"img", &M::img}, {"type", &M::type},
        };
        return table;
    }
};
