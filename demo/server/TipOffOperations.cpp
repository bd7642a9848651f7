// The older tip-off form's sending on the older board interface (`act` "zorv"): pictures in
// pieces ("uppic", the file named in the query) and the tip-off itself ("addts"). The tip-off's
// `type` carries a category id and its `category` an area id, as the form sends them; accepted
// tip-offs are kept in memory ("older_tipoffs") and answered with the message "success".
#include "server/DemoContent.h"
#include "server/StandInServer.h"
#include "server/UploadStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

bool tipOffIdKnown(DemoContent &content, const QString &file, const QString &id)
{
    for (const QJsonValue &row : content.file(file).toArray())
        if (row.toObject().value(QStringLiteral("id")).toString() == id)
            return !id.isEmpty();
    return false;
}

const DemoContent::Registrar olderTipOffs("older tip-offs", [](StandInServer &server, DemoContent &content) {
    const QString act = QStringLiteral("zorv");
    server.onBoardOp(act, QStringLiteral("uppic"), [&server, &content](const RecordedRequest &r) {
        return UploadStore::receivePiece(server, content, r, QStringLiteral("baoliao"), false, false);
    });
    server.onBoardOp(act, QStringLiteral("addts"), [&content](const RecordedRequest &r) {
        const QString type = r.form.value(QStringLiteral("type"));
        const QString area = r.form.value(QStringLiteral("category"));
        if (!tipOffIdKnown(content, QStringLiteral("older_board/types.json"), type))
            return StandInReply::refused(QStringLiteral("类别不存在"));
        if (!tipOffIdKnown(content, QStringLiteral("older_board/areas.json"), area))
            return StandInReply::refused(QStringLiteral("地区不存在"));
        if (r.form.value(QStringLiteral("title")).trimmed().isEmpty()
            || r.form.value(QStringLiteral("content")).trimmed().isEmpty())
            return StandInReply::refused(QStringLiteral("请填写主题和内容"));
        QJsonArray pictures;
        for (int i = 1; r.form.contains(QStringLiteral("img%1").arg(i)); ++i)
            pictures.append(r.form.value(QStringLiteral("img%1").arg(i)));
        content.appendState(QStringLiteral("older_tipoffs"), QJsonObject{
            {"title", r.form.value(QStringLiteral("title"))}, {"content", r.form.value(QStringLiteral("content"))},
            {"type", type}, {"category", area}, {"tname", r.form.value(QStringLiteral("tname"))},
            {"memo", r.form.value(QStringLiteral("memo"))}, {"imgs", pictures},
            {"time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", "success"}});
    });
});

}
