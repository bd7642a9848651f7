// The subscription tree of the subscription centre ("get_dingyue_class"): groups of columns
// with their children under "sub". A subscription kept in the state under "dingyue/<classid>"
// ("1" or "0") stands in for the sample's "defult".
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject withSubscription(DemoContent &content, QJsonObject column)
{
    const QJsonValue kept = content.state(QStringLiteral("dingyue/") + column.value(QStringLiteral("classid")).toString());
    if (kept.isString())
        column.insert(QStringLiteral("defult"), kept);
    return column;
}

const DemoContent::Registrar subscription("subscription", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_dingyue_class"), [&content](const RecordedRequest &r) {
        QJsonArray groups;
        const QJsonArray sample = DemoAssets::withBase(content.file(QStringLiteral("subscription/dingyue_class.json")),
                                                       DemoAssets::baseOf(r)).toArray();
        for (const QJsonValue &g : sample) {
            QJsonObject group = withSubscription(content, g.toObject());
            QJsonArray children;
            for (const QJsonValue &c : group.value(QStringLiteral("sub")).toArray())
                children.append(withSubscription(content, c.toObject()));
            group.insert(QStringLiteral("sub"), children);
            groups.append(group);
        }
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"version", "3.9"}, {"data", groups}});
    });
});

}
