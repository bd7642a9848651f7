/*
 * Builds the two topic forms and posts them to the content script. Each load gives nothing unless
 * a reply came and JsonView reports success; otherwise it maps the reply into models.
 */
#include "net/TopicManager.h"

#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

QVariantMap TopicManager::topicIndexForm(const QString &topicId)
{
    // Every form carries `mt` 1 and the content version configured when it is built.
    return {
        {QStringLiteral("action"), QStringLiteral("get_zhtindex")},
        {QStringLiteral("classid"), topicId},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
    };
}

QVariantMap TopicManager::topicListForm(const QString &tagId, qint64 page)
{
    // The page goes out as decimal text, so 2 is sent as `2`.
    return {
        {QStringLiteral("action"), QStringLiteral("get_zhtnews")},
        {QStringLiteral("classid"), tagId},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
    };
}

std::optional<TopicDataModel> TopicManager::loadTopicIndex(const QString &topicId)
{
    const std::optional<QJsonValue> reply =
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), topicIndexForm(topicId));
    // The index is read from the whole top-level object, so a parsed reply that is a list or a
    // bare value is refused.
    if (!reply || !reply->isObject() || !JsonView(*reply).succeeded())
        return std::nullopt;
    return TopicDataModel::fromReply(reply->toObject());
}

std::optional<QList<IndexNewsItemModel>> TopicManager::loadTopicList(const QString &tagId, qint64 page, qint64 limit)
{
    Q_UNUSED(limit);
    const std::optional<QJsonValue> reply =
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), topicListForm(tagId, page));
    const JsonView v(reply);
    if (!reply || !v.succeeded())
        return std::nullopt;
    // A reply without the list is no page, not an empty one.
    const JsonView value = v[QStringLiteral("data")][QStringLiteral("value")];
    if (!value.isArray())
        return std::nullopt;
    return ModelMapper::listFromJson<IndexNewsItemModel>(value.raw());
}
