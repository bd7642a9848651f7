/*
 * Runs the blocking news search. It first saves the keyword in the search history unless it is
 * already there. It then posts the search form and maps the entries under data.value to news
 * items. Anything but a reply that reads as succeeded gives nothing.
 */
#include "discover/SearchManager.h"

#include "DBHelper/KeywordHistory.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

std::optional<QList<IndexNewsItemModel>> SearchManager::fetchSearchData(const QString &keyword, qint64 page, qint64 limit)
{
    // Returns before touching the history, so an empty keyword is never saved.
    if (keyword.isEmpty())
        return std::nullopt;
    // The existence check keeps a repeated search from adding a second history entry.
    if (!SearchDao::getKeywordItemByObject(keyword))
        SearchDao::addKeywordItem(KeywordItem{std::nullopt, keyword});
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_news_search")},
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("limit"), QString::number(limit)},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("word"), keyword},
    };
    const std::optional<QJsonValue> reply =
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
    const JsonView v(reply);
    // A missing reply and a reply that does not read as succeeded are treated alike.
    if (!reply || !v.succeeded())
        return std::nullopt;
    return ModelMapper::listFromJson<IndexNewsItemModel>(v[QStringLiteral("data")].list(QStringLiteral("value")));
}
