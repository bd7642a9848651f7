#include "server/DemoSwitches.h"

#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace DemoSwitches {

namespace {
QString refusalKey(const QString &operation) { return QStringLiteral("refuse.") + operation; }
}

void refuseNext(DemoContent &content, const QString &operation, int times)
{
    content.setState(refusalKey(operation), times);
}

bool takeRefusal(DemoContent &content, const QString &operation)
{
    const int left = content.state(refusalKey(operation)).toInt();
    if (left <= 0)
        return false;
    content.setState(refusalKey(operation), left - 1);
    return true;
}

QJsonValue withBase(const QJsonValue &value, const QString &base)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().replace(QStringLiteral("{{base}}"), base);
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withBase(v, base));
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), withBase(it.value(), base));
        return out;
    }
    default:
        return value;
    }
}

void servePictures(StandInServer &server, DemoContent &content, const QString &folder)
{
    const QDir dir(content.dir() + u'/' + folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QString relative = folder + u'/' + name;
        const QByteArray type = name.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        server.onPath(QStringLiteral("/demo/") + relative, [&content, relative, type](const RecordedRequest &) {
            return StandInReply::raw(content.rawFile(relative), type);
        });
    }
}

}
