/*
 * Builds the board script's form posts for the politics section and reads their replies. Every
 * form starts from commonForm. Paged reads go through pageForm and loadPage, and writes through
 * write, which adds the item id and kind only when set. Lists are read with ReplyReading::listOf
 * and writes with ReplyReading::writeResult; nothing is kept between calls.
 */
#include "net/PoliticsManager.h"

#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"

namespace {
std::optional<QJsonValue> postToBoard(const QVariantMap &form)
{
    return NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(), form);
}
}

QVariantMap PoliticsManager::commonForm(const QString &op)
{
    const AppConfig &config = AppConfig::instance();
    // These four keys start every form this class sends.
    return {
        {QStringLiteral("act"), QStringLiteral("qel")},
        {QStringLiteral("token"), config.boardToken()},
        {QStringLiteral("op"), op},
        {QStringLiteral("version"), config.boardVersion()},
    };
}

QVariantMap PoliticsManager::pageForm(const QString &op, const QVariantMap &extra, qint64 page, qint64 limit)
{
    QVariantMap form = commonForm(op);
    // Keys in extra overwrite the common ones of the same name, and "page" and "limit" go in after
    // extra, so they overwrite it in turn.
    form.insert(extra);
    form.insert(QStringLiteral("page"), QString::number(page));
    form.insert(QStringLiteral("limit"), QString::number(limit));
    return form;
}

// The extra map is taken by value and only read.
PoliticsManager::Items PoliticsManager::loadPage(const QString &op, QVariantMap extra, qint64 page, qint64 limit)
{
    return ReplyReading::listOf<PoliticsItem>(postToBoard(pageForm(op, extra, page, limit)));
}

std::optional<QList<PoliticsCommentModel>> PoliticsManager::loadPoliticsComments(const std::optional<QString> &itemId,
                                                                                 const std::optional<QString> &isNews,
                                                                                 qint64 page, qint64 limit)
{
    // The user id and device id go on every comment read, together with the id and kind when they
    // are set.
    QVariantMap extra{{QStringLiteral("uid"), RequestFields::userId()},
                      {QStringLiteral("device_id"), RequestFields::deviceId()}};
    RequestFields::putWhenSet(extra, {{"id", itemId}, {"isNews", isNews}});
    return ReplyReading::listOf<PoliticsCommentModel>(postToBoard(pageForm(QStringLiteral("cmts"), extra, page, limit)));
}

std::optional<QList<PoliticsArea>> PoliticsManager::loadAreaData()
{
    // The area list is not paged, so it uses commonForm directly.
    return ReplyReading::listOf<PoliticsArea>(postToBoard(commonForm(QStringLiteral("areas"))));
}

PoliticsManager::Items PoliticsManager::loadReporterActionData(qint64 page, qint64 limit)
{
    // This and loadComplaintFeedbackData send the same "noteList" operation and differ only in
    // their "cid" value.
    return loadPage(QStringLiteral("noteList"), {{QStringLiteral("cid"), QStringLiteral("3")}}, page, limit);
}

PoliticsManager::Items PoliticsManager::loadComplaintFeedbackData(qint64 page, qint64 limit)
{
    return loadPage(QStringLiteral("noteList"), {{QStringLiteral("cid"), QStringLiteral("11")}}, page, limit);
}

PoliticsManager::Items PoliticsManager::loadWeeklyBriefingData(qint64 page, qint64 limit)
{
    // The weekly briefing sends no extra fields, only the common ones with the page.
    return loadPage(QStringLiteral("jianbao"), {}, page, limit);
}

PoliticsManager::Items PoliticsManager::loadPoliticsList(const QString &cid, const QString &areaId, qint64 page,
                                                         qint64 limit)
{
    // The cid and area are sent as given, even when empty.
    return loadPage(QStringLiteral("list"), {{QStringLiteral("cid"), cid}, {QStringLiteral("area"), areaId}}, page,
                    limit);
}

PoliticsManager::Items PoliticsManager::loadMyPoliticsData(qint64 page, qint64 limit)
{
    // These two reads identify the reader by user id and device id and differ only in their
    // operation.
    return loadPage(QStringLiteral("myts"),
                    {{QStringLiteral("uid"), RequestFields::userId()}, {QStringLiteral("device_id"), RequestFields::deviceId()}},
                    page, limit);
}

PoliticsManager::Items PoliticsManager::loadMyFeedbackPoliticsData(qint64 page, qint64 limit)
{
    return loadPage(QStringLiteral("mycmts"),
                    {{QStringLiteral("uid"), RequestFields::userId()}, {QStringLiteral("device_id"), RequestFields::deviceId()}},
                    page, limit);
}

PoliticsManager::Items PoliticsManager::searchPage(const QString &keyword, qint64 page, qint64 limit)
{
    // The keyword is sent as given alongside the reader's ids.
    return loadPage(QStringLiteral("search"),
                    {{QStringLiteral("uid"), RequestFields::userId()},
                     {QStringLiteral("device_id"), RequestFields::deviceId()},
                     {QStringLiteral("keyword"), keyword}},
                    page, limit);
}

std::optional<CommenReturnData> PoliticsManager::write(const QString &op, const std::optional<QString> &itemId,
                                                       const std::optional<QString> &isNews, QVariantMap extra)
{
    // The id and kind go in after extra, so when set they overwrite any "id" or "isNews" inside
    // it; when unset, extra's value stays.
    QVariantMap form = commonForm(op);
    form.insert(extra);
    RequestFields::putWhenSet(form, QStringLiteral("id"), itemId);
    RequestFields::putWhenSet(form, QStringLiteral("isNews"), isNews);
    return ReplyReading::writeResult(postToBoard(form));
}

std::optional<CommenReturnData> PoliticsManager::addPoliticsComment(const std::optional<QString> &itemId,
                                                                    const std::optional<QString> &isNews,
                                                                    const std::optional<QString> &content)
{
    // The comment carries no user token: the board knows readers by user id and device.
    QVariantMap extra{
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("name"), Preferences::instance().string(QStringLiteral("Nick"))},
        {QStringLiteral("uid"), RequestFields::userId()},
        {QStringLiteral("device_id"), RequestFields::deviceId()},
        {QStringLiteral("address"), RequestFields::placeText()},
    };
    // An unset content leaves the "content" key out of the form.
    RequestFields::putWhenSet(extra, QStringLiteral("content"), content);
    return write(QStringLiteral("addcmt"), itemId, isNews, std::move(extra));
}

std::optional<CommenReturnData> PoliticsManager::likePoliticsDetail(const std::optional<QString> &itemId,
                                                                    const std::optional<QString> &isNews)
{
    // A like and a report send only the common fields with the id and kind.
    return write(QStringLiteral("zan"), itemId, isNews);
}

std::optional<CommenReturnData> PoliticsManager::reportPoliticsDetail(const std::optional<QString> &itemId,
                                                                      const std::optional<QString> &isNews)
{
    return write(QStringLiteral("jubao"), itemId, isNews);
}
