// Advert tracking: list items and banners carry impression and click addresses that the app
// pings with an empty form post. The stand-in answers them and counts the hits.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonObject>

namespace {

void installTracking(StandInServer &server, DemoContent &content)
{
    for (const char *kind : {"imp", "clk"}) {
        const QString path = QStringLiteral("/track/%1").arg(QLatin1String(kind));
        server.onPath(path, [&content, path](const RecordedRequest &r) {
            content.appendState(QStringLiteral("trackingHits"),
                                QJsonObject{{"path", path}, {"method", r.method}, {"query", r.query}});
            return StandInReply::json(QJsonObject{});
        });
    }
}

const DemoContent::Registrar trackingRegistrar("tracking", installTracking);

}
