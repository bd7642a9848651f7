// The live rooms ("get_direct_content", "get_direct_talk", "set_direct_talk") from
// content/live/rooms.json: the room of the row's id, else the one its "alias" names, else the
// "default" room, so every live row opens one. A room shows its "posts" and "chat" at once; every later poll (a
// request whose `lastid` is not "0") brings one more of its "later" posts and "laterChat" lines,
// so a room left open sees news arrive. Lines readers post are kept per room. Replies carry the
// entries newer than `lastid`, newest first.
#include "server/DemoAccounts.h"
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

QJsonObject liveRoomOf(DemoContent &content, const QString &id)
{
    const QJsonObject all = content.file(QStringLiteral("live/rooms.json")).toObject();
    const QJsonObject rooms = all.value(QStringLiteral("rooms")).toObject();
    if (rooms.contains(id))
        return rooms.value(id).toObject();
    const QString name = all.value(QStringLiteral("alias")).toObject().value(id).toString(QStringLiteral("default"));
    return rooms.value(name).toObject();
}

qint64 liveIdOf(const QJsonValue &v)
{
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

// One more of the room's later entries, on each poll that asks for what is new.
int liveRevealed(DemoContent &content, const QString &key, const RecordedRequest &r, int available)
{
    int shown = content.state(key).toInt();
    const auto lastid = r.form.constFind(QStringLiteral("lastid"));
    if (lastid == r.form.constEnd() || *lastid != QLatin1String("0")) {
        shown = qMin(shown + 1, available);
        content.setState(key, shown);
    }
    return shown;
}

// `later` (oldest first, the first `shown` of them) on top of `start` (newest first), keeping
// those newer than `lastid` when one is given.
QJsonArray liveNewest(const QJsonArray &later, int shown, const QJsonArray &start, const QString &idKey,
                      const RecordedRequest &r)
{
    QJsonArray all;
    for (int i = shown - 1; i >= 0; --i)
        all.append(later.at(i));
    for (const QJsonValue &v : start)
        all.append(v);
    const qint64 after = r.form.value(QStringLiteral("lastid")).toLongLong();
    QJsonArray newer;
    for (const QJsonValue &v : all)
        if (liveIdOf(v.toObject().value(idKey)) > after)
            newer.append(v);
    return newer;
}

StandInReply liveContent(DemoContent &content, const RecordedRequest &r)
{
    if (DemoSwitches::takeRefusal(content, QStringLiteral("get_direct_content")))
        return StandInReply::refused(QStringLiteral("直播不存在"));
    const QString id = r.form.value(QStringLiteral("id"));
    const QJsonObject room = DemoAssets::withBase(liveRoomOf(content, id), DemoAssets::baseOf(r)).toObject();
    if (id.isEmpty() || room.isEmpty())
        return StandInReply::refused(QStringLiteral("直播不存在"));
    const QJsonArray later = room.value(QStringLiteral("later")).toArray();
    const int shown = liveRevealed(content, QStringLiteral("live/%1/posts").arg(id), r, int(later.size()));
    const QJsonArray posts = liveNewest(later, shown, room.value(QStringLiteral("posts")).toArray(), QStringLiteral("ID"), r);
    QJsonObject reply{{"statecode", 1}, {"message", ""}, {"data", QJsonObject{{"posts", posts}}}};
    for (const char *key : {"Title", "absContent", "Author", "avatar", "videourl", "isStore", "status", "ptime", "url"}) {
        const QJsonValue v = room.value(QLatin1StringView(key));
        if (!v.isUndefined())
            reply.insert(QLatin1StringView(key), v);
    }
    return StandInReply::json(reply);
}

StandInReply liveTalk(DemoContent &content, const RecordedRequest &r)
{
    if (DemoSwitches::takeRefusal(content, QStringLiteral("get_direct_talk")))
        return StandInReply::refused(QStringLiteral("服务器繁忙"));
    const QString id = r.form.value(QStringLiteral("id"));
    const QJsonObject room = DemoAssets::withBase(liveRoomOf(content, id), DemoAssets::baseOf(r)).toObject();
    const QJsonArray later = room.value(QStringLiteral("laterChat")).toArray();
    const int shown = liveRevealed(content, QStringLiteral("live/%1/chat").arg(id), r, int(later.size()));
    QJsonArray start = content.state(QStringLiteral("live/%1/posted").arg(id)).toArray(); // newest first
    for (const QJsonValue &v : room.value(QStringLiteral("chat")).toArray())
        start.append(v);
    // Posted lines carry the newest ids, so they stay on top of the revealed ones.
    const QJsonArray newer = liveNewest(later, shown, start, QStringLiteral("id"), r);
    std::vector<QJsonValue> sorted(newer.begin(), newer.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return liveIdOf(a.toObject().value(QStringLiteral("id"))) > liveIdOf(b.toObject().value(QStringLiteral("id")));
    });
    QJsonArray lines;
    for (const QJsonValue &v : sorted)
        lines.append(v);
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", lines}});
}

StandInReply livePost(DemoContent &content, const RecordedRequest &r)
{
    if (DemoSwitches::takeRefusal(content, QStringLiteral("set_direct_talk")))
        return StandInReply::refused(QStringLiteral("发言过于频繁，请稍后再试"));
    const QString id = r.form.value(QStringLiteral("id"));
    const QString text = r.form.value(QStringLiteral("content")).trimmed();
    if (id.isEmpty() || text.isEmpty())
        return StandInReply::refused(QStringLiteral("内容不能为空"));
    const QString key = QStringLiteral("live/%1/posted").arg(id);
    QJsonArray posted = content.state(key).toArray();
    const std::optional<DemoAccounts::Reader> reader = DemoAccounts::withToken(content, r.form.value(QStringLiteral("oauth_token")));
    const QString uid = reader ? reader->uid : QString();
    const QString name = reader ? reader->nickname : QStringLiteral("栖屿网友");
    const QJsonObject line{{"id", 100000 + posted.size()},
                           {"uid", uid},
                           {"username", name},
                           {"avatar", reader && !reader->photo.isEmpty() ? QJsonValue(reader->photo) : QJsonValue::Null},
                           {"ip", "127.0.0.1"},
                           {"content", text},
                           {"pubtime", QDateTime::currentSecsSinceEpoch()}};
    posted.prepend(line);
    content.setState(key, posted);
    return StandInReply::ok(QStringLiteral("发送成功"));
}

const DemoContent::Registrar liveRegistrar("live", [](StandInServer &server, DemoContent &content) {
    DemoAssets::servePictures(server, content, QStringLiteral("live"));
    server.onAction(QStringLiteral("get_direct_content"), [&content](const RecordedRequest &r) { return liveContent(content, r); });
    server.onAction(QStringLiteral("get_direct_talk"), [&content](const RecordedRequest &r) { return liveTalk(content, r); });
    server.onAction(QStringLiteral("set_direct_talk"), [&content](const RecordedRequest &r) { return livePost(content, r); });
});

}
