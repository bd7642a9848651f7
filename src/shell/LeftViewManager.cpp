/*
 * Fetches the left menu's entries with a blocking post to the content script. On success it stores
 * the reply's data as the new cache, and it turns stored or received data into a LeftModel.
 */
#include "shell/LeftViewManager.h"

#include "DBHelper/LeftViewDao.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

std::optional<LeftModel> LeftViewManager::loadLeftItems()
{
    const AppConfig &config = AppConfig::instance();
    const auto reply = NetRequestUtils::requestServerByPost(
        config.contentScriptUrl(),
        {{QStringLiteral("action"), QStringLiteral("get_left_list")}, {QStringLiteral("version"), config.contentVersion()}});
    // A failed reply returns nothing before the cache is touched.
    if (!JsonView(reply).succeeded())
        return std::nullopt;
    const QJsonValue data = JsonView(reply)[QStringLiteral("data")].raw();
    LeftViewDao::replaceLeftViewData(data);
    return modelFromData(data);
}

std::optional<LeftModel> LeftViewManager::modelFromData(const std::optional<QJsonValue> &data)
{
    // Only a JSON object maps to a model.
    if (!data || !data->isObject())
        return std::nullopt;
    return ModelMapper::fromJson<LeftModel>(*data);
}
