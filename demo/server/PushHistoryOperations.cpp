// The push history ("get_push_list"): the items pushed to the device lately, ten a page from
// page 0, from content/push/history.json. Every registration sees the same history.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

constexpr qint64 kPushPageSize = 10;

StandInReply pushList(DemoContent &content, const RecordedRequest &r)
{
    bool ok = false;
    // The page must parse as an integer and not be negative, so a missing or non-numeric page is
    // refused. There is no upper bound.
    const qint64 page = r.form.value(QStringLiteral("page")).toLongLong(&ok);
    if (!ok || page < 0)
        return StandInReply::refused(QStringLiteral("参数错误"));
    const QJsonArray items =
        content.file(QStringLiteral("push/history.json")).toObject().value(QStringLiteral("items")).toArray();
    QJsonArray value;
    // With 23 items, page 2 holds items 20 to 22, page 3 is empty, and totalpages is 3.
    for (qint64 i = page * kPushPageSize; i < std::min<qint64>(items.size(), (page + 1) * kPushPageSize); ++i)
        value.append(items.at(i));
    const qint64 totalpages = (items.size() + kPushPageSize - 1) / kPushPageSize;
    const QJsonObject reply{{"statecode", 1},
                            {"message", ""},
                            {"data", QJsonObject{{"value", value}, {"totalpages", totalpages}}}};
    // The base comes from the request's Host header, so placeholders follow the address the client
    // used. They are replaced in the serialized bytes, wherever "{{base}}" appears.
    const QByteArray base = "http://" + r.headers.value(QStringLiteral("host")).toUtf8();
    return StandInReply::raw(QJsonDocument(reply).toJson(QJsonDocument::Compact).replace("{{base}}", base),
                             "application/json; charset=utf-8");
}

const DemoContent::Registrar pushHistoryRegistrar("push-history", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_push_list"),
                    [&content](const RecordedRequest &r) { return pushList(content, r); });
});

}
