// The public-affairs board's home reply (op "index": hot topics and the newest items, from
// content/board/index.json) and the sample own items and comments that every reader of the
// stand-in sees among their own (content/board/mine.json, marked "sample").
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString indexField(const RecordedRequest &r, const char *name) { return r.form.value(QString::fromLatin1(name)); }

const DemoContent::Registrar boardIndexRegistrar("board-index", [](StandInServer &server, DemoContent &content) {
    server.onBoardOp(QStringLiteral("index"), [&server, &content](const RecordedRequest &r) {
        if (indexField(r, "act") != QLatin1String("qel") || indexField(r, "token") != QLatin1String("rudoMintGap"))
            return StandInReply::refused(QStringLiteral("非法请求"));
        if (DemoSwitches::takeRefusal(content, QStringLiteral("index")))
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        return StandInReply::json(QJsonObject{
            {"statecode", 1}, {"message", ""},
            {"data", DemoSwitches::withBase(content.file(QStringLiteral("board/index.json")), server.baseUrl())},
        });
    });

    const QJsonObject mine = content.file(QStringLiteral("board/mine.json")).toObject();
    for (const QJsonValue &v : mine.value("myts").toArray())
        content.appendState(QStringLiteral("board.submissions"), v);
    for (const QJsonValue &v : mine.value("mycmts").toArray())
        content.appendState(QStringLiteral("board.comments"), v);
});

}
