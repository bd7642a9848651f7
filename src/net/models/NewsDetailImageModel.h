#pragma once

#include "net/ModelMapper.h"

// One picture of an article body; `ref` marks its place in the body text (e.g. <!--IMG#0-->).
struct NewsDetailImageModel
{
    static constexpr const char *kClassName = "NewsDetailImageModel";

    qint64 width = 0;
    qint64 id = 0;
    std::optional<QString> url;
    qint64 height = 0;
    qint64 size = 0;
    std::optional<QString> type; // e.g. "image/jpeg"
    std::optional<QString> ref;

    bool operator==(const NewsDetailImageModel &) const = default;

    static const ModelFields<NewsDetailImageModel> &fields()
    {
        using M = NewsDetailImageModel;
        static const ModelFields<M> table{
            {"width", &M::width}, {"id", &M::id}, {"url", &M::url}, {"height", &M::height},
            {"size", &M::size}, {"type", &M::type}, {"ref", &M::ref},
        };
        return table;
    }
};
