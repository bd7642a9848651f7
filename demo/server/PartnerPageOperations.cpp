// Partner web pages: an activity page that calls every script-bridge handler of the app's web
// page screen, the page its link leads to, and the picture it shares.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

namespace {
void servePartnerFile(StandInServer &server, DemoContent &content, const QString &name, const QByteArray &type)
{
    const QString path = QStringLiteral("/partner/") + name;
    server.onPath(path, [&content, name, type](const RecordedRequest &) {
        const QByteArray body = content.rawFile(QStringLiteral("partner/") + name);
        if (body.isEmpty())
            return StandInReply::raw("not found", "text/plain; charset=utf-8", 404);
        return StandInReply::raw(body, type);
    });
}

const DemoContent::Registrar partnerPages("partner pages", [](StandInServer &server, DemoContent &content) {
    servePartnerFile(server, content, QStringLiteral("vote.html"), "text/html; charset=utf-8");
    servePartnerFile(server, content, QStringLiteral("result.html"), "text/html; charset=utf-8");
    servePartnerFile(server, content, QStringLiteral("download.html"), "text/html; charset=utf-8");
    servePartnerFile(server, content, QStringLiteral("share.png"), "image/png");
});
}
