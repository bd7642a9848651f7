// The start-up reply ("get_index_lbo": the launch advert and the server switches) and the left
// menu's entries ("get_left_list"), with the advert pictures and the pages they link to. The
// state key "advertKind" set to "panorama" makes the advert a panorama.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const DemoContent::Registrar advert("advert", [](StandInServer &server, DemoContent &content) {
    DemoAssets::servePictures(server, content, QStringLiteral("advert"));

    server.onAction(QStringLiteral("get_index_lbo"), [&content](const RecordedRequest &r) {
        const QString base = DemoAssets::baseOf(r);
        QJsonObject reply = DemoAssets::withBase(content.file(QStringLiteral("advert/index_lbo.json")), base).toObject();
        if (content.state(QStringLiteral("advertKind")).toString() == QStringLiteral("panorama"))
            reply.insert(QStringLiteral("data"), DemoAssets::withBase(content.file(QStringLiteral("advert/panorama.json")), base));
        return StandInReply::json(reply);
    });

    server.onAction(QStringLiteral("get_left_list"), [&content](const RecordedRequest &r) {
        const QJsonValue data = DemoAssets::withBase(content.file(QStringLiteral("advert/left_list.json")), DemoAssets::baseOf(r));
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}});
    });

    const std::pair<const char *, QStringList> pages[] = {
        {"festival", {QStringLiteral("鹭洲海鲜节"), QStringLiteral("本周六、周日，渔港广场，三十多家老字号摊位。"),
                      QStringLiteral("现场有开渔仪式和渔歌表演，凭栖屿客户端截图可领纪念袋一只。")}},
        {"run", {QStringLiteral("冬季长跑报名"), QStringLiteral("环湾五公里，欢迎全家参加。")}},
        {"services", {QStringLiteral("城市服务"), QStringLiteral("公交、水电、医院挂号，一处查齐。")}},
    };
    for (const auto &[name, lines] : pages) {
        const QByteArray page = DemoAssets::simplePage(lines.first(), lines.mid(1));
        server.onPath(QStringLiteral("/demo/advert/%1.html").arg(QLatin1String(name)),
                      [page](const RecordedRequest &) { return StandInReply::raw(page, "text/html; charset=utf-8"); });
    }
});

}
