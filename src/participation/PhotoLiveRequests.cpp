// The live room's three form posts to the content script and the mapping of their replies.
#include "participation/PhotoLiveViewController.h"

#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"

#include <QDateTime>

namespace {

const QString kLiveRoomVersion = QStringLiteral("3.01");
const QString kLiveChatVersion = QStringLiteral("3.9");
const QString kLiveHomeCity = QStringLiteral("栖屿");

// Read from Preferences on every call, so a changed locality applies to the next request.
QString liveLocality() { return Preferences::instance().string(QStringLiteral("locality")); }

// Every request posts its form to the content script address. The optional reply goes unchanged to
// the dictToModel mappers.
std::optional<QJsonValue> livePost(const QVariantMap &form)
{
    return NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
}

}

QString PhotoLiveViewController::dateNowToTimestamp()
{
    // The current time in whole seconds since the epoch, as decimal text, taken afresh for each
    // request.
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

std::optional<LiveModel> PhotoLiveViewController::request_LiveData(const Text &newsid, const Text &classid,
                                                                   const Text &page, const Text &size, const Text &,
                                                                   const Text &lastid, const Text &token)
{
    // These fields are sent on every room read. The unnamed fifth parameter is not used.
    QVariantMap form{
        {QStringLiteral("version"), kLiveRoomVersion},
        {QStringLiteral("action"), QStringLiteral("get_direct_content")},
        {QStringLiteral("rtime"), dateNowToTimestamp()},
    };
    // The caller's fields go in through RequestFields::putWhenSet. The first load passes lastid
    // "0"; later polls pass the newest held post's id.
    RequestFields::putWhenSet(form, {{"classid", classid},
                                     {"id", newsid},
                                     {"page", page},
                                     {"size", size},
                                     {"lastid", lastid},
                                     {"oauth_token", token}});
    return dictToModel_LiveData(livePost(form));
}

QList<LiveTalkItem> PhotoLiveViewController::request_LiveTalkData(const Text &newsid, const Text &classid,
                                                                  const Text &page, const Text &size, const Text &,
                                                                  const Text &lastid)
{
    // The chat read uses its own version and also sends the device id and city, but no token.
    QVariantMap form{
        {QStringLiteral("version"), kLiveChatVersion},
        {QStringLiteral("action"), QStringLiteral("get_direct_talk")},
        {QStringLiteral("rtime"), dateNowToTimestamp()},
        {QStringLiteral("deviceid"), RequestFields::deviceId()},
        {QStringLiteral("cityname"), liveLocality()},
    };
    RequestFields::putWhenSet(form, {{"classid", classid}, {"id", newsid}, {"page", page}, {"size", size}, {"lastid", lastid}});
    return dictToModel_LiveTalkData(livePost(form));
}

CommenReturnData PhotoLiveViewController::request_AddLiveComment(const QString &newsid, const QString &classid,
                                                                 const QString &text, const QString &token)
{
    // Only the post falls back to kLiveHomeCity when no locality is stored; the chat read sends
    // the locality even when it is empty.
    const QString city = liveLocality();
    const QVariantMap form{
        {QStringLiteral("version"), kLiveRoomVersion},
        {QStringLiteral("action"), QStringLiteral("set_direct_talk")},
        {QStringLiteral("rtime"), dateNowToTimestamp()},
        {QStringLiteral("id"), newsid},
        {QStringLiteral("classid"), classid},
        {QStringLiteral("content"), text},
        {QStringLiteral("oauth_token"), token},
        {QStringLiteral("deviceid"), RequestFields::deviceId()},
        {QStringLiteral("cityname"), city.isEmpty() ? kLiveHomeCity : city},
    };
    return dictToModel_CommenReturnData(livePost(form));
}

std::optional<LiveModel> PhotoLiveViewController::dictToModel_LiveData(const std::optional<QJsonValue> &reply)
{
    const JsonView root(reply);
    // A reply that did not succeed gives no model at all, so callers can tell "no room" apart from
    // "a room without posts".
    if (!root.succeeded())
        return std::nullopt;
    LiveModel room;
    room.message = root.optionalText(QStringLiteral("message"));
    room.isStore = root.optionalText(QStringLiteral("isStore"));
    room.ptime = root.optionalText(QStringLiteral("ptime"));
    const JsonView posts = root["data"]["posts"];
    // dataList stays unset when posts is missing, not an array, or empty. numberOfRows and the
    // poll's merge treat that as no posts.
    if (posts.isArray() && posts.count() > 0) {
        QList<LiveDataItem> list;
        // Ten is only a starting capacity; longer replies still append every post.
        list.reserve(10);
        for (qsizetype i = 0; i < posts.count(); ++i) {
            const JsonView p = posts.at(i);
            LiveDataItem item;
            item.author = p.optionalText(QStringLiteral("Author"));
            item.dataId = p.optionalText(QStringLiteral("ID"));
            item.pubtime = p.optionalText(QStringLiteral("pubtime"));
            item.title = p.optionalText(QStringLiteral("Title"));
            item.content = p.optionalText(QStringLiteral("Content"));
            item.Source = p.optionalText(QStringLiteral("Source"));
            item.picurl = p.optionalText(QStringLiteral("picurl"));
            item.face = p.optionalText(QStringLiteral("face"));
            list.append(item);
        }
        room.dataList = list;
    }
    // The room's own fields are read from the reply's root, not from data.
    room.author = root.optionalText(QStringLiteral("Author"));
    room.title = root.optionalText(QStringLiteral("Title"));
    room.absContent = root.optionalText(QStringLiteral("absContent"));
    room.avatar = root.optionalText(QStringLiteral("avatar"));
    room.videourl = root.optionalText(QStringLiteral("videourl"));
    // The share link comes from the reply's "url" field.
    room.shareurl = root.optionalText(QStringLiteral("url"));
    room.status = root.optionalText(QStringLiteral("status"));
    return room;
}

QList<LiveTalkItem> PhotoLiveViewController::dictToModel_LiveTalkData(const std::optional<QJsonValue> &reply)
{
    QList<LiveTalkItem> lines;
    const JsonView root(reply);
    const JsonView data = root["data"];
    // A failed reply or a data field that is not an array gives an empty list, which callers
    // handle the same as "no new lines".
    if (!root.succeeded() || !data.isArray())
        return lines;
    for (qsizetype i = 0; i < data.count(); ++i) {
        const JsonView l = data.at(i);
        LiveTalkItem line;
        line.tid = l.optionalText(QStringLiteral("id"));
        line.uid = l.optionalText(QStringLiteral("uid"));
        line.username = l.optionalText(QStringLiteral("username"));
        line.avatar = l.optionalText(QStringLiteral("avatar"));
        line.ip = l.optionalText(QStringLiteral("ip"));
        line.content = l.optionalText(QStringLiteral("content"));
        line.pubtime = l.optionalText(QStringLiteral("pubtime"));
        lines.append(line);
    }
    return lines;
}

CommenReturnData PhotoLiveViewController::dictToModel_CommenReturnData(const std::optional<QJsonValue> &reply)
{
    // Delegates to the shared parser, so posting replies are read the same way as elsewhere.
    return DictionaryToModelParse::dictToModel_CommenReturnData(reply);
}
