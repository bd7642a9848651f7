// The discover tab: the page of blocks ("get_faxian_list") and its further entries
// ("get_faxian_more"), which answers in two shapes: a page of picture cards (`page`, `size`),
// or, when a block id comes as `classid`, that one block with its entries.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray blocks(DemoContent &c, const RecordedRequest &r)
{
    return DemoAssets::withBase(c.file(QStringLiteral("discover/faxian_list.json")), DemoAssets::baseOf(r)).toArray();
}

QJsonArray cards(DemoContent &c, const RecordedRequest &r)
{
    return DemoAssets::withBase(c.file(QStringLiteral("discover/faxian_more.json")), DemoAssets::baseOf(r)).toArray();
}

// Page `page` (from 0) of `size` entries; an empty list past the end.
QJsonArray slice(const QJsonArray &all, const RecordedRequest &r)
{
    const int page = qMax(0, r.form.value(QStringLiteral("page")).toInt());
    int size = r.form.value(QStringLiteral("size")).toInt();
    if (size <= 0 || size > 50)
        size = 10;
    QJsonArray out;
    for (qsizetype i = qsizetype(page) * size; i < all.size() && out.size() < size; ++i)
        out.append(all.at(i));
    return out;
}

QJsonObject reply(const QJsonValue &data)
{
    return QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}};
}

const DemoContent::Registrar discover("discover", [](StandInServer &server, DemoContent &content) {
    DemoAssets::servePictures(server, content, QStringLiteral("discover"));

    server.onAction(QStringLiteral("get_faxian_list"), [&content](const RecordedRequest &r) {
        return StandInReply::json(reply(blocks(content, r)));
    });

    server.onAction(QStringLiteral("get_faxian_more"), [&content](const RecordedRequest &r) {
        const QString classid = r.form.value(QStringLiteral("classid"));
        if (classid.isEmpty())
            return StandInReply::json(reply(slice(cards(content, r), r)));
        for (const QJsonValue &b : blocks(content, r)) {
            QJsonObject block = b.toObject();
            if (block.value(QStringLiteral("ID")).toString() != classid)
                continue;
            // The card block's entries are the card pages, not the two the page shows.
            if (block.value(QStringLiteral("type")).toString() == QStringLiteral("3"))
                block.insert(QStringLiteral("content"), slice(cards(content, r), r));
            block.remove(QStringLiteral("type"));
            block.remove(QStringLiteral("len"));
            return StandInReply::json(reply(block));
        }
        return StandInReply::refused(QStringLiteral("栏目不存在"));
    });

    // The page an entry opens.
    server.onPath(QStringLiteral("/demo/discover/page.html"), [&content](const RecordedRequest &r) {
        const QString id = r.queryItems.value(QStringLiteral("id"));
        QJsonArray entries = cards(content, r);
        for (const QJsonValue &b : blocks(content, r))
            for (const QJsonValue &e : b.toObject().value(QStringLiteral("content")).toArray())
                entries.append(e);
        for (const QJsonValue &e : entries) {
            const QJsonObject o = e.toObject();
            if (o.value(QStringLiteral("ID")).toString() == id)
                return StandInReply::raw(
                    DemoAssets::simplePage(o.value(QStringLiteral("Title")).toString(),
                                           {QStringLiteral("这是鹭洲晨刊演示服务器上的发现页面。"),
                                            QStringLiteral("正文内容由编辑部整理，欢迎读者留言分享你的故事。")}),
                    "text/html; charset=utf-8");
        }
        return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("页面不存在"), {}),
                                 "text/html; charset=utf-8", 404);
    });
});

}
