/*
 * Builds the form posts of the photo community and reads their replies. Each request starts from
 * commonForm with an action name and the content version. It adds its own fields and posts, mostly
 * to the content script through postToContent. Lists are read from data.value or through
 * ReplyReading, and writes through ReplyReading::writeResult.
 */
#include "net/PhotographManager.h"

#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

namespace {
std::optional<QJsonValue> postToContent(const QVariantMap &form)
{
    return NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
}
}

QVariantMap PhotographManager::commonForm(const QString &action)
{
    // Every form starts with only these two keys; the callers add the rest.
    return {{QStringLiteral("action"), action}, {QStringLiteral("version"), AppConfig::instance().contentVersion()}};
}

std::optional<QList<PhotographListItem>> PhotographManager::loadPhotographList(const QString &classid, qint64 page,
                                                                               qint64 size, const QString &rtime)
{
    // The paging numbers are sent as decimal text, and rtime is passed through unchanged.
    QVariantMap form = commonForm(QStringLiteral("get_cenying_list"));
    form.insert(QStringLiteral("classid"), classid);
    form.insert(QStringLiteral("page"), QString::number(page));
    form.insert(QStringLiteral("size"), QString::number(size));
    form.insert(QStringLiteral("rtime"), rtime);
    const JsonView reply(postToContent(form));
    // A reply that fails the success test gives nullopt rather than an empty list.
    if (!reply.succeeded())
        return std::nullopt;
    return ModelMapper::listFromJson<PhotographListItem>(reply["data"]["value"].raw());
}

std::optional<QList<PhotographColumn>> PhotographManager::loadPhotographColumns()
{
    return ReplyReading::listOf<PhotographColumn>(postToContent(commonForm(QStringLiteral("get_cenying_class"))));
}

std::optional<CommenReturnData> PhotographManager::likePhotographDetail(const std::optional<QString> &postId,
                                                                        const std::optional<QString> &)
{
    QVariantMap form = commonForm(QStringLiteral("set_cenying_zan"));
    // An unset postId leaves "id" out of the form rather than sending it empty.
    RequestFields::putWhenSet(form, QStringLiteral("id"), postId);
    return ReplyReading::writeResult(postToContent(form));
}

std::optional<CommenReturnData> PhotographManager::reportPhotographDetail(const std::optional<QString> &postId,
                                                                          const std::optional<QString> &)
{
    QVariantMap form = commonForm(QStringLiteral("set_cenying_feed"));
    RequestFields::putWhenSet(form, QStringLiteral("id"), postId);
    // Unlike the other calls, the report goes to the board script, though its form still carries
    // the content version and an action key.
    return ReplyReading::writeResult(
        NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(), form));
}
