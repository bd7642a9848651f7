/*
 * Turns an article reply into a NewsContentReply. The `data` object goes through fromStoredCopy,
 * and each list key is mapped on its own.
 */
#include "net/models/NewsContentReply.h"

#include "platform/core/JsonView.h"

namespace {

template <MappedModel M>
std::optional<QList<M>> listOf(const JsonView &reply, const char *key)
{
    const JsonView v = reply[key];
    // A missing or null key gives nullopt, kept apart from an empty list.
    if (v.isNull())
        return std::nullopt;
    return ModelMapper::listFromJson<M>(v.raw());
}

}

NewsContentReply NewsContentReply::fromReply(const std::optional<QJsonValue> &reply)
{
    const JsonView r(reply);
    NewsContentReply out;
    // Must come first: the assignment replaces the whole result, so fields set before it would be
    // lost.
    if (r["data"].isObject())
        out = fromStoredCopy(r.object(QStringLiteral("data")));
    out.accepted = r.succeeded();
    out.related = listOf<NewsDetailRelatedModel>(r, "related");
    out.relatad = listOf<NewsDetailRelatadModel>(r, "relatad");
    out.comment = listOf<CommentItem>(r, "comment");
    return out;
}

NewsContentReply NewsContentReply::fromStoredCopy(const QJsonObject &data)
{
    NewsContentReply out;
    out.data = data;
    // `data` is kept as sent, and the parsed model sits beside it.
    out.details = ModelMapper::fromJson<NewsDetailsModel>(data);
    return out;
}
