// News search ("get_news_search"), reader feedback ("feedback") and the web pages of the
// e-paper and services tabs, the business page and the application recommendations.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QByteArray searchPagesHtml(const QString &title, const QString &body)
{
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
    return QStringLiteral("<a href=\"#\" onclick=\"window.QiyuBridge&&QiyuBridge.callHandler('%1','%2');return false;\">%3</a>")
        .arg(handler, data, text.toHtmlEscaped());
}

const DemoContent::Registrar searchAndPages("search_and_pages", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_news_search"), [&content](const RecordedRequest &r) {
        const QString word = r.form.value(QStringLiteral("word")).trimmed();
        const int page = qMax(0, r.form.value(QStringLiteral("page")).toInt());
        int limit = r.form.value(QStringLiteral("limit")).toInt();
        if (limit <= 0 || limit > 50)
            limit = 10;
        const QJsonArray all = DemoAssets::withBase(content.file(QStringLiteral("search/news.json")).toObject().value("items"),
                                                    DemoAssets::baseOf(r)).toArray();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonArray found;
        for (const QJsonValue &v : all) {
            QJsonObject o = v.toObject();
            if (word.isEmpty() || !o.value("title").toString().contains(word))
                continue;
            o.insert("PublishTime", QString::number(now - 3600 * o.take("hoursAgo").toInt() - 600));
            found.append(o);
        }
        QJsonArray value;
        for (qsizetype i = qsizetype(page) * limit; i < found.size() && value.size() < limit; ++i)
            value.append(found.at(i));
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", QJsonObject{{"value", value}}}});
    });

    server.onAction(QStringLiteral("feedback"), [](const RecordedRequest &r) {
        if (r.form.value(QStringLiteral("content")).isEmpty() || r.form.value(QStringLiteral("phone")).size() != 11)
            return StandInReply::refused(QStringLiteral("反馈信息不完整"));
        return StandInReply::ok(QStringLiteral("感谢您的反馈"));
    });

    server.onPath(QStringLiteral("/lzckdzb/"), [](const RecordedRequest &r) {
        const QString body = QStringLiteral("<p>%1 第01版 要闻</p>").arg(QDate::currentDate().toString("yyyy年MM月dd日"))
                             + searchPagesBridgeLink(QStringLiteral("汐城早市迎来春季第一批海鲜"), "openurl",
                                                     QStringLiteral("汐城早市@") + DemoAssets::baseOf(r) + QStringLiteral("/web/page.html"))
                             + searchPagesBridgeLink(QStringLiteral("往期回顾"), "clickcount", QStringLiteral("ClickPaperHistory"));
        return StandInReply::raw(searchPagesHtml(QStringLiteral("鹭洲晨刊电子报"), body), "text/html; charset=utf-8");
    });

    server.onPath(QStringLiteral("/list.php"), [](const RecordedRequest &r) {
        QString body;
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
