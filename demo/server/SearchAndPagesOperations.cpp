// News search ("get_news_search"), reader feedback ("feedback") and the web pages of the
// e-paper and services tabs, the business page and the application recommendations. The e-paper
// (content/epaper/editions.json) shows today's edition, or the one of `date`; its articles open
// through the bridge, and "往期回顾" leads, inside the tab, to the list of earlier editions.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QByteArray searchPagesHtml(const QString &title, const QString &body)
{
    // Only the title is escaped; `body` is inserted as given, so callers pass markup already
    // built.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:12px;color:#333}h1{font-size:20px;color:#e70012}"
                          "a{display:block;padding:10px 0;border-bottom:1px solid #eee;color:#333;text-decoration:none}"
                          "</style></head><body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// Links that call the tabs' bridge: "title@address" for openurl, an event name for clickcount.
QString searchPagesBridgeLink(const QString &text, const QString &handler, const QString &data)
{
    // Only the link text is HTML-escaped. Handler and data are placed verbatim inside the
    // single-quoted script arguments, and "return false" keeps the page where it is.
    return QStringLiteral("<a href=\"#\" onclick=\"window.QiyuBridge&&QiyuBridge.callHandler('%1','%2');return false;\">%3</a>")
        .arg(handler, data, text.toHtmlEscaped());
}

// The editions, newest first, each with its date.
QList<std::pair<QDate, QJsonObject>> paperEditions(DemoContent &content)
{
    // Each edition's date is today minus its "daysAgo", computed on every call; the order is that
    // of the file.
    QList<std::pair<QDate, QJsonObject>> out;
    for (const QJsonValue &v : content.file(QStringLiteral("epaper/editions.json")).toArray())
        out.append({QDate::currentDate().addDays(-v.toObject().value("daysAgo").toInt()), v.toObject()});
    return out;
}

// Zero-padded year, month and day, each followed by its Chinese marker.
QString paperDate(const QDate &day) { return day.toString(QStringLiteral("yyyy年MM月dd日")); }

StandInReply paperPage(const QString &title, const QString &body)
{
    return StandInReply::raw(searchPagesHtml(title, body), "text/html; charset=utf-8");
}

StandInReply paperEdition(DemoContent &content, const RecordedRequest &r)
{
    // Without `date`, the first edition of the list is served. With it, the date must equal the
    // edition's Qt::ISODate form (zero-padded yyyy-MM-dd) exactly; no match ends in the 404 page.
    const QString asked = r.queryItems.value(QStringLiteral("date"));
    for (const auto &[day, edition] : paperEditions(content)) {
        if (!asked.isEmpty() && day.toString(Qt::ISODate) != asked)
            continue;
        QString body = QStringLiteral("<p>%1</p>").arg(paperDate(day));
        for (const QJsonValue &page : edition.value("pages").toArray()) {
            body += QStringLiteral("<h3>%1</h3>").arg(page.toObject().value("name").toString().toHtmlEscaped());
            for (const QJsonValue &v : page.toObject().value("items").toArray()) {
                const QString title = v.toObject().value("title").toString();
                // openurl data is "title@address"; the article address is built from the base the
                // request came in on, so it opens on this server.
                body += searchPagesBridgeLink(title, "openurl", title + u'@' + DemoAssets::baseOf(r)
                                                                    + QStringLiteral("/lzckdzb/content.html?id=")
                                                                    + v.toObject().value("id").toString());
            }
        }
        // This link keeps its href and does not return false, so after counting the click the tab
        // goes on to the history page.
        body += QStringLiteral("<a id=\"history\" href=\"/lzckdzb/history.html\" onclick=\"window.QiyuBridge&&"
                               "QiyuBridge.callHandler('clickcount','ClickPaperHistory')\">往期回顾</a>");
        return paperPage(QStringLiteral("鹭洲晨刊电子报"), body);
    }
    return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("本期电子报不存在"), {}), "text/html; charset=utf-8", 404);
}

StandInReply paperHistory(DemoContent &content)
{
    QString body;
    for (const auto &[day, edition] : paperEditions(content)) {
        // Every edition needs at least one page with at least one item: the lead title is the
        // first item of the first page.
        const QString lead = edition.value("pages").toArray().first().toObject().value("items").toArray().first()
                                 .toObject().value("title").toString();
        // Each entry links back to "/lzckdzb/?date=" with the ISO date, the exact form
        // paperEdition matches.
        body += QStringLiteral("<a href=\"/lzckdzb/?date=%1\">%2 %3</a>")
                    .arg(day.toString(Qt::ISODate), paperDate(day), lead.toHtmlEscaped());
    }
    return paperPage(QStringLiteral("往期回顾"), body);
}

StandInReply paperArticle(DemoContent &content, const RecordedRequest &r)
{
    const QString id = r.queryItems.value(QStringLiteral("id"));
    // All editions are searched and the first item with the asked id wins. Its page opens with a
    // line of the edition date and page name, followed by the item's paragraphs.
    for (const auto &[day, edition] : paperEditions(content))
        for (const QJsonValue &page : edition.value("pages").toArray())
            for (const QJsonValue &v : page.toObject().value("items").toArray()) {
                const QJsonObject item = v.toObject();
                if (item.value("id").toString() != id)
                    continue;
                QStringList paragraphs{paperDate(day) + u' ' + page.toObject().value("name").toString()};
                for (const QJsonValue &p : item.value("paragraphs").toArray())
                    paragraphs << p.toString();
                return StandInReply::raw(DemoAssets::simplePage(item.value("title").toString(), paragraphs),
                                         "text/html; charset=utf-8");
            }
    return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("稿件不存在"), {}), "text/html; charset=utf-8", 404);
}

const DemoContent::Registrar searchAndPages("search_and_pages", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_news_search"), [&content](const RecordedRequest &r) {
        const QString word = r.form.value(QStringLiteral("word")).trimmed();
        // Pages count from 0; a negative page is read as 0.
        const int page = qMax(0, r.form.value(QStringLiteral("page")).toInt());
        int limit = r.form.value(QStringLiteral("limit")).toInt();
        // A limit outside 1 to 50, or none, means 10.
        if (limit <= 0 || limit > 50)
            limit = 10;
        const QJsonArray all = DemoAssets::withBase(content.file(QStringLiteral("search/news.json")).toObject().value("items"),
                                                    DemoAssets::baseOf(r)).toArray();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonArray found;
        for (const QJsonValue &v : all) {
            QJsonObject o = v.toObject();
            // An empty word finds nothing rather than everything; otherwise the match is a plain
            // substring test on the title.
            if (word.isEmpty() || !o.value("title").toString().contains(word))
                continue;
            // "hoursAgo" is taken out of the item and replaced by PublishTime in epoch seconds, as
            // a string. hoursAgo 2 gives now minus 7800.
            o.insert("PublishTime", QString::number(now - 3600 * o.take("hoursAgo").toInt() - 600));
            found.append(o);
        }
        QJsonArray value;
        // Same slicing as the photo list, but the reply carries no totalpages.
        for (qsizetype i = qsizetype(page) * limit; i < found.size() && value.size() < limit; ++i)
            value.append(found.at(i));
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", QJsonObject{{"value", value}}}});
    });

    server.onAction(QStringLiteral("feedback"), [](const RecordedRequest &r) {
        // Only presence of content and a phone of exactly 11 characters are checked; the
        // characters themselves are not.
        if (r.form.value(QStringLiteral("content")).isEmpty() || r.form.value(QStringLiteral("phone")).size() != 11)
            return StandInReply::refused(QStringLiteral("反馈信息不完整"));
        return StandInReply::ok(QStringLiteral("感谢您的反馈"));
    });

    // Paths match without the query string, so "/lzckdzb/?date=…" reaches paperEdition with `date`
    // in queryItems.
    server.onPath(QStringLiteral("/lzckdzb/"), [&content](const RecordedRequest &r) { return paperEdition(content, r); });
    server.onPath(QStringLiteral("/lzckdzb/history.html"), [&content](const RecordedRequest &) { return paperHistory(content); });
    server.onPath(QStringLiteral("/lzckdzb/content.html"), [&content](const RecordedRequest &r) { return paperArticle(content, r); });

    server.onPath(QStringLiteral("/list.php"), [](const RecordedRequest &r) {
        QString body;
        // All five services open the same /web/page.html, each under its own title.
        for (const char *name : {"中国天气", "公交查询", "水电缴费", "预约挂号", "违章查询"})
            body += searchPagesBridgeLink(QString::fromUtf8(name), "openurl",
                                          QString::fromUtf8(name) + u'@' + DemoAssets::baseOf(r) + QStringLiteral("/web/page.html"));
        return StandInReply::raw(searchPagesHtml(QStringLiteral("便民服务"), body), "text/html; charset=utf-8");
    });

    server.onPath(QStringLiteral("/zorv/open.html"), [](const RecordedRequest &) {
        return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("商务合作"),
                                                        {QStringLiteral("鹭洲晨刊广告与活动合作，欢迎来电洽谈。"),
                                                         QStringLiteral("联系电话：400-000-0000")}),
                                 "text/html; charset=utf-8");
    });

    server.onPath(QStringLiteral("/3g/api/"), [](const RecordedRequest &) {
        return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("应用推荐"),
                                                        {QStringLiteral("栖屿天气：本地七日天气预报。"),
                                                         QStringLiteral("栖屿公交：实时公交到站查询。")}),
                                 "text/html; charset=utf-8");
    });
});

}
