// The app store's version lookup: a GET with the app's store id as `id`, answered with the
// store's entry for the app. The demo's store knows the app in the version it ships with; a
// test puts another version under the state key "storeVersion", or an empty text for an app
// the store does not know.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const DemoContent::Registrar storeRegistrar("store", [](StandInServer &server, DemoContent &content) {
    server.onPath(QStringLiteral("/lookup"), [&content](const RecordedRequest &) {
        const QJsonValue kept = content.state(QStringLiteral("storeVersion"));
        const QString version = kept.isString() ? kept.toString() : QStringLiteral("3.9.0");
        if (version.isEmpty())
            return StandInReply::json(QJsonObject{{"resultCount", 0}, {"results", QJsonArray{}}});
        return StandInReply::json(
            QJsonObject{{"resultCount", 1}, {"results", QJsonArray{QJsonObject{{"version", version}}}}});
    });
});

}
