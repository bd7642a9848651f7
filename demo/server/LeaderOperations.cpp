// The leaders' biographies ("get_leader_info"), answered in the shape of an article reply from
// content/leaders/biographies.json (keyed by leader id).
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

namespace {

// Finds the biography object under the form's `id`. An empty id, or an id with no object or an
// empty one, is refused with "简历不存在".
StandInReply leaderInfo(DemoContent &content, const RecordedRequest &r)
{
    const QString id = r.form.value(QStringLiteral("id"));
    const QJsonObject written =
        content.file(QStringLiteral("leaders/biographies.json")).toObject().value(id).toObject();
    if (id.isEmpty() || written.isEmpty())
        return StandInReply::refused(QStringLiteral("简历不存在"));
    const QString base = DemoAssets::baseOf(r);
    QJsonObject data = DemoAssets::withBase(written.value(QStringLiteral("data")), base).toObject();
    // The "{base}" marker in the body text is replaced with this request's base before the text is
    // encoded.
    const QString body = written.value(QStringLiteral("body")).toString().replace(QStringLiteral("{base}"), base);
    // `Content` carries the body as Base64 of its UTF-8 bytes, the way an article reply does.
    data.insert(QStringLiteral("Content"), QString::fromLatin1(body.toUtf8().toBase64()));
    QJsonObject reply{{"statecode", 1}, {"message", ""}, {"data", data}};
    // Each of these keys goes to the top level of the reply only when the file has it, so a
    // missing list stays absent instead of becoming null.
    for (const char *list : {"related", "relatad", "comment"}) {
        const QJsonValue v = written.value(QLatin1StringView(list));
        if (!v.isUndefined())
            reply.insert(QLatin1StringView(list), DemoAssets::withBase(v, base));
    }
    return StandInReply::json(reply);
}

const DemoContent::Registrar leaderRegistrar("leaders", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_leader_info"),
                    [&content](const RecordedRequest &r) { return leaderInfo(content, r); });
});

}
