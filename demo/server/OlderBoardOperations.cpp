// The older interface of the board script (`act` "zorv"), as the older tip-off form and the
// older complaint detail use it: complaint categories ("types"), areas ("areas") and one
// complaint ("view", by `id`; its pictures in `img`, separated by ",").
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Puts the named content file in `data` exactly as read, with no base substitution.
StandInReply listReply(DemoContent &content, const QString &file)
{
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", content.file(file)}});
}

const DemoContent::Registrar olderBoard("older board", [](StandInServer &server, DemoContent &content) {
    // All three board operations share this `act`.
    const QString act = QStringLiteral("zorv");
    DemoAssets::servePictures(server, content, QStringLiteral("older_board"));

    server.onBoardOp(act, QStringLiteral("types"), [&content](const RecordedRequest &) {
        return listReply(content, QStringLiteral("older_board/types.json"));
    });
    server.onBoardOp(act, QStringLiteral("areas"), [&content](const RecordedRequest &) {
        return listReply(content, QStringLiteral("older_board/areas.json"));
    });

    // Looks up `id` in view.json and runs `withBase` with the request's base. An unknown id gives
    // an empty object. It captures `content` by reference, and both handlers below take copies of
    // it.
    auto item = [&content](const RecordedRequest &r, const QString &id) {
        const QJsonObject all = content.file(QStringLiteral("older_board/view.json")).toObject();
        return DemoAssets::withBase(all.value(id), DemoAssets::baseOf(r)).toObject();
    };
    server.onBoardOp(act, QStringLiteral("view"), [item](const RecordedRequest &r) {
        // The id comes from the form, falling back to the query string when the form has no `id`.
        const QJsonObject data = item(r, r.form.value(QStringLiteral("id"), r.queryItems.value(QStringLiteral("id"))));
        if (data.isEmpty())
            return StandInReply::refused(QStringLiteral("信息不存在或已删除"));
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}});
    });
    // The complaint's own web address (`url`).
    server.onPath(QStringLiteral("/demo/older_board/page.html"), [item](const RecordedRequest &r) {
        // The web page reads its id from the query string only.
        const QJsonObject data = item(r, r.queryItems.value(QStringLiteral("id")));
        if (data.isEmpty())
            return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("信息不存在"), {}),
                                     "text/html; charset=utf-8", 404);
        // An empty `data` object has already ended this handler above, so `data` holds an entry
        // here.
        QString text = data.value(QStringLiteral("content")).toString();
        // Only literal <p> and </p> tags are removed. Any other markup stays in the text passed to
        // `simplePage`.
        text.remove(QStringLiteral("<p>")).remove(QStringLiteral("</p>"));
        return StandInReply::raw(DemoAssets::simplePage(data.value(QStringLiteral("title")).toString(), {text}),
                                 "text/html; charset=utf-8");
    });
});

}
