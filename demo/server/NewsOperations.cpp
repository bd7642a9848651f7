// The column list, the news lists (pages of a column, banner lists), their pictures and the
// pages that web and advert items open. The tracking addresses of adverts point at
// TrackingOperations.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Content files write the server's own address as {{base}}.
QByteArray withBase(QByteArray body, const RecordedRequest &r)
{
    const QString host = r.headers.value(QStringLiteral("host"));
    return body.replace("{{base}}", ("http://" + host).toUtf8());
}

// The JSON is serialized compactly first and the markers are replaced afterwards, as plain text.
StandInReply jsonWithBase(const QJsonObject &reply, const RecordedRequest &r)
{
    return StandInReply::raw(withBase(QJsonDocument(reply).toJson(QJsonDocument::Compact), r),
                             "application/json; charset=utf-8");
}

// Gives `fallback` when the key is missing or is not an integer (for example "" or "abc"). Without
// it, such values would read as 0.
qint64 formNumber(const RecordedRequest &r, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = r.form.value(key).toLongLong(&ok);
    return ok ? v : fallback;
}

// columns.json is sent as the whole reply, not wrapped in `data`. A missing file, or one that is
// not an object, is refused with "暂无栏目".
StandInReply columns(DemoContent &content, const RecordedRequest &r)
{
    const QJsonValue list = content.file(QStringLiteral("columns.json"));
    if (!list.isObject())
        return StandInReply::refused(QStringLiteral("暂无栏目"));
    return jsonWithBase(list.toObject(), r);
}

// One page of a column (or a banner list): `page` from 0, `limit` items a page.
StandInReply newsList(DemoContent &content, const RecordedRequest &r)
{
    const QString classid = r.form.value(QStringLiteral("classid"));
    // A parsable 0 or negative limit becomes 1, not 10, because the default of 10 applies only
    // when no number is given. The caps keep page × limit at most 100000 × 50.
    const qint64 page = std::clamp<qint64>(formNumber(r, QStringLiteral("page"), 0), 0, 100000);
    const qint64 limit = std::clamp<qint64>(formNumber(r, QStringLiteral("limit"), 10), 1, 50);
    QJsonArray items;
    // Only a classid made entirely of digits names a news file. Anything else, the empty string
    // included, gives an empty `value` and totalpages 0.
    bool digits = !classid.isEmpty();
    for (QChar c : classid)
        digits = digits && c.isDigit();
    if (digits)
        items = content.file(QStringLiteral("news/%1.json").arg(classid)).toObject().value("items").toArray();
    const qint64 total = items.size();
    QJsonArray value;
    for (qint64 i = page * limit; i < qMin(total, (page + 1) * limit); ++i)
        value.append(items.at(i));
    // Ceiling division: 23 items with limit 10 give 3 pages, and 0 items give 0.
    const qint64 totalpages = (total + limit - 1) / limit;
    const QJsonObject reply{
        {"statecode", 1},
        {"message", ""},
        {"data", QJsonObject{{"value", value}, {"totalpages", totalpages}}},
        {"lasttime", QString::number(QDateTime::currentSecsSinceEpoch())},
    };
    return jsonWithBase(reply, r);
}

StandInReply page(const QString &title, const QString &body)
{
    // `%1` appears twice, so the title fills both the <title> element and the heading.
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "</head><body><h3>%1</h3><p>%2</p></body></html>")
                             .arg(title, body);
    return StandInReply::raw(html.toUtf8(), "text/html; charset=utf-8");
}

const DemoContent::Registrar newsRegistrar("news", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_dingyue_list"),
                    [&content](const RecordedRequest &r) { return columns(content, r); });
    server.onAction(QStringLiteral("get_news_list"),
                    [&content](const RecordedRequest &r) { return newsList(content, r); });

    // The img folder is listed once, at registration, so only the .jpg and .png files present then
    // get routes. Each request reads its file again, and the MIME type comes from the extension.
    const QDir pictures(content.dir() + QStringLiteral("/img"));
    for (const QString &name : pictures.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files)) {
        const QByteArray type = name.endsWith(QStringLiteral(".png")) ? "image/png" : "image/jpeg";
        server.onPath(QStringLiteral("/img/") + name, [&content, name, type](const RecordedRequest &) {
            return StandInReply::raw(content.rawFile(QStringLiteral("img/") + name), type);
        });
    }

    // These pages are fixed text and need no content files.
    server.onPath(QStringLiteral("/web/ad.html"), [](const RecordedRequest &) {
        return page(QStringLiteral("鹭洲晨刊数字版"), QStringLiteral("即日起至月底，数字版全部栏目免费阅读。"));
    });
    server.onPath(QStringLiteral("/web/page.html"), [](const RecordedRequest &) {
        return page(QStringLiteral("栖屿网页"), QStringLiteral("这是一篇在应用内打开的网页稿件。"));
    });
    server.onPath(QStringLiteral("/web/vote.html"), [](const RecordedRequest &) {
        return page(QStringLiteral("栖屿互动"), QStringLiteral("欢迎参与本期话题投票。"));
    });
});

}
