// The leaders' column: the leaders with their latest news ("get_leader_index") and each
// leader's news page by page ("get_leader_list"), from content/leaders/column.json.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The file is read again on every request: its "leaders" value feeds the index reply, and its
// "lists" object maps each leader ID to an array of that leader's entries.
QJsonObject leaderColumnFile(DemoContent &content)
{
    return content.file(QStringLiteral("leaders/column.json")).toObject();
}

// Sends the "leaders" value as `data` itself, after `withBase` has run on it with this request's
// base.
StandInReply leaderColumnIndex(DemoContent &content, const RecordedRequest &r)
{
    const QJsonValue leaders = DemoAssets::withBase(leaderColumnFile(content).value("leaders"), DemoAssets::baseOf(r));
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", leaders}});
}

// Pages one leader's entries. `limit` is 10 when it is absent, zero or negative, with no upper
// cap. `page` counts from 0, and a negative page becomes 0. With limit 10 and page 2 the reply
// holds entries 20 to 29. An unknown ID or a page past the end gives an empty `value`.
StandInReply leaderColumnList(DemoContent &content, const RecordedRequest &r)
{
    const QString id = r.form.value(QStringLiteral("ID"));
    const QJsonArray all = leaderColumnFile(content).value("lists").toObject().value(id).toArray();
    int limit = r.form.value(QStringLiteral("limit")).toInt();
    if (limit <= 0)
        limit = 10;
    const int page = std::max(0, r.form.value(QStringLiteral("page")).toInt());
    QJsonArray slice;
    // Starting the index as qsizetype keeps page × limit from overflowing an int.
    for (qsizetype i = qsizetype(page) * limit; i < all.size() && slice.size() < limit; ++i)
        slice.append(all.at(i));
    const QJsonValue value = DemoAssets::withBase(slice, DemoAssets::baseOf(r));
    // This reply wraps the slice as `data`.`value`, while the index reply puts its list straight
    // in `data`.
    return StandInReply::json(
        QJsonObject{{"statecode", 1}, {"message", ""}, {"data", QJsonObject{{"value", value}}}});
}

const DemoContent::Registrar leaderColumnRegistrar("leader-column", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_leader_index"), [&content](const RecordedRequest &r) {
        // The refusal switch is checked before any content is read, so each refused request uses
        // up one count.
        if (DemoSwitches::takeRefusal(content, QStringLiteral("get_leader_index")))
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        return leaderColumnIndex(content, r);
    });
    server.onAction(QStringLiteral("get_leader_list"), [&content](const RecordedRequest &r) {
        if (DemoSwitches::takeRefusal(content, QStringLiteral("get_leader_list")))
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        return leaderColumnList(content, r);
    });
});

}
