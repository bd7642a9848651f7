/*
 * Builds the two POST forms of the leaders' column and sends them to the content script URL from
 * AppConfig, turning each reply into a model list. The index reply goes whole through
 * ReplyReading::listOf. The per-leader list is checked here instead: models are read from
 * data.value only when JsonView reports success.
 */
#include "net/LeaderNewsManager.h"

#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

namespace {
const QString kLeaderVersion = QStringLiteral("3.9");
}

QVariantMap LeaderNewsManager::indexForm()
{
    return {{QStringLiteral("action"), QStringLiteral("get_leader_index")}, {QStringLiteral("version"), kLeaderVersion}};
}

QVariantMap LeaderNewsManager::listForm(const QString &leaderId, qint64 page, qint64 size)
{
    return {{QStringLiteral("action"), QStringLiteral("get_leader_list")},
            {QStringLiteral("version"), kLeaderVersion},
            {QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(size)},
            {QStringLiteral("ID"), leaderId}};
}

std::optional<QList<LeaderModel>> LeaderNewsManager::loadLeaderIndex()
{
    return ReplyReading::listOf<LeaderModel>(
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), indexForm()));
}

std::optional<QList<IndexNewsItemModel>> LeaderNewsManager::loadLeaderNewsList(const std::optional<QString> &leaderId,
                                                                               qint64 page, qint64 size)
{
    // An absent id and an empty id alike return before any request is made.
    if (!leaderId || leaderId->isEmpty())
        return std::nullopt;
    const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(
        AppConfig::instance().contentScriptUrl(), listForm(*leaderId, page, size));
    const JsonView v(reply);
    // A missing reply and a reply JsonView does not count as succeeded both give nothing. A
    // succeeded reply whose data.value is not a list still gives an empty list, because
    // listFromJson returns one.
    if (!reply || !v.succeeded())
        return std::nullopt;
    return ModelMapper::listFromJson<IndexNewsItemModel>(v["data"]["value"].raw());
}
