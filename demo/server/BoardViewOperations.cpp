// One board item in full (op "view"): the published record, or the reader's own submission, with
// its pictures placed in its text, the official replies of content/board/views.json, its likes so
// far and its latest published comments.
#include "server/BoardRecords.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString viewField(const RecordedRequest &r, const char *name) { return r.form.value(QString::fromLatin1(name)); }

// Builds the "data" object of a view reply. Extra facts come from board/views.json under
// "<isNews>:<id>": isNews "1" and id "42" look up "1:42". When there is no entry the object is
// empty, so each fallback below applies.
QJsonObject viewDetail(DemoContent &content, const QJsonObject &record)
{
    const QString key = record.value("isNews").toString() + u':' + record.value("id").toString();
    const QJsonObject extra = content.file(QStringLiteral("board/views.json")).toObject().value(key).toObject();

    // One paragraph a line (a complaint's first line names whom it is about), the record's
    // pictures after the text.
    QString body;
    // SkipEmptyParts drops blank lines, and every line is HTML-escaped, so record text cannot add
    // markup.
    for (const QString &line : record.value("content").toString().split(u'\n', Qt::SkipEmptyParts))
        body += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    QJsonArray imgs;
    int n = 0;
    // The pictures get the placeholders "[IMG_0]", "[IMG_1]" and so on, appended to the body in
    // order. The imgs entry with the same ref says where each picture goes; the width is always
    // 480.
    for (const QJsonValue &v : record.value("imgs").toArray()) {
        const QString ref = QStringLiteral("[IMG_%1]").arg(n++);
        imgs.append(QJsonObject{{"url", v.toObject().value("url")}, {"width", 480}, {"ref", ref}});
        body += ref;
    }

    // The latest published comments.
    const QJsonArray published = BoardRecords::awaitsModeration(record)
                                     ? QJsonArray()
                                     : content.file(QStringLiteral("comments/board_cmts.json")).toArray();
    // At most three comments are copied, from the front of the published list, while cmts_num
    // still gives that list's full size. A submission awaiting moderation gets no comments and
    // "0".
    QJsonArray cmts;
    for (qsizetype i = 0; i < published.size() && cmts.size() < 3; ++i) {
        const QJsonObject c = published.at(i).toObject();
        // A comment's time is its "ago" seconds counted back from when the server started, shown
        // as month-day hour:minute.
        cmts.append(QJsonObject{
            {"author", c.value("author")}, {"content", c.value("content")},
            {"format_time", QDateTime::fromSecsSinceEpoch(content.sampleTime(c.value("ago").toInteger()))
                                .toString(QStringLiteral("MM-dd HH:mm"))},
        });
    }

    // Likes added while the server runs are kept in the state under the same key as views.json;
    // with no entry the count is 0.
    const int likes = content.state(BoardRecords::kLikes).toObject().value(key).toInt();
    // "zan" adds the record's own count, stored as text (non-numeric text counts as 0), to those
    // likes: "12" and 3 give "15". The source falls back to "网友", and the category to the record's
    // cat_name, when views.json names neither.
    QJsonObject detail{
        {"id", record.value("id")}, {"isNews", record.value("isNews")}, {"title", record.value("title")},
        {"laiyuan", extra.value("laiyuan").toString(QStringLiteral("网友"))},
        {"format_time", record.value("format_time")}, {"views", record.value("views")},
        {"content", body}, {"imgs", imgs},
        {"category", extra.value("category").toString(record.value("cat_name").toString())},
        {"offical", extra.value("offical").toArray()},
        {"zan", QString::number(record.value("zan").toString().toInt() + likes)},
        {"cmts", cmts}, {"cmts_num", QString::number(published.size())},
        {"url", record.value("url")}, {"pic", record.value("pic")}, {"location", record.value("location")},
    };
    return detail;
}

// installAll runs this; server and content are captured by reference, so both must outlive the
// handler.
const DemoContent::Registrar boardViewRegistrar("board-view", [](StandInServer &server, DemoContent &content) {
    server.onBoardOp(QStringLiteral("view"), [&server, &content](const RecordedRequest &r) {
        // Requests are checked in this order: a wrong act or token is refused before any scheduled
        // refusal is used up, and only then is the record looked up.
        if (viewField(r, "act") != QLatin1String("qel") || viewField(r, "token") != QLatin1String("rudoMintGap"))
            return StandInReply::refused(QStringLiteral("非法请求"));
        // Uses up one refusal scheduled for "view" with DemoSwitches::refuseNext, one for each
        // request.
        if (DemoSwitches::takeRefusal(content, QStringLiteral("view")))
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        // The request's isNews is the kind; when it is empty, a record of any kind matches.
        const QJsonObject record = BoardRecords::find(content, viewField(r, "id"), viewField(r, "isNews"));
        if (record.isEmpty())
            return StandInReply::refused(QStringLiteral("该内容不存在或已删除"));
        // "{{base}}" placeholders in the detail are replaced with this server's address.
        return StandInReply::json(QJsonObject{
            {"statecode", 1}, {"message", ""},
            {"data", DemoSwitches::withBase(viewDetail(content, record), server.baseUrl())},
        });
    });
});

}

// Searches the items, notes and briefings files in that order, then the submissions in the state,
// and returns the first match, so a published record hides a submission with the same id and kind.
// An empty id never matches, and a missing file adds no records.
QJsonObject BoardRecords::find(const DemoContent &content, const QString &id, const QString &kind)
{
    // The published record first: the sample own items stand for published ones.
    QJsonArray all;
    for (const char *file : {"board/items.json", "board/notes.json", "board/jianbao.json"})
        for (const QJsonValue &v : content.file(QString::fromLatin1(file)).toArray())
            all.append(v);
    for (const QJsonValue &v : content.state(kSubmissions).toArray())
        all.append(v);
    for (const QJsonValue &v : all) {
        const QJsonObject o = v.toObject();
        if (!id.isEmpty() && o.value("id").toString() == id && (kind.isEmpty() || o.value("isNews").toString() == kind))
            return o;
    }
    return {};
}
