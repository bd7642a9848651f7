// The comment list of an article ("get_news_reply"): `data`.`posts`, newest first, paged by
// `page` (from 0) and `limit`. Comments kept in the state under "comments/<article id>" (a list
// of post dictionaries, newest last) come before the sample ones, dated before the server started.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const DemoContent::Registrar newsReply("news reply", [](StandInServer &server, DemoContent &content) {
    DemoAssets::servePictures(server, content, QStringLiteral("comments"));

    server.onAction(QStringLiteral("get_news_reply"), [&content](const RecordedRequest &r) {
        const QString aid = r.form.value(QStringLiteral("aid"));
        QJsonArray all;
        if (!aid.isEmpty()) {
            const QJsonArray posted = content.state(QStringLiteral("comments/") + aid).toArray();
            for (qsizetype i = posted.size() - 1; i >= 0; --i)
                all.append(posted.at(i));
            const QJsonArray samples = DemoAssets::withBase(
                content.file(QStringLiteral("comments/news_reply.json")), DemoAssets::baseOf(r)).toArray();
            for (const QJsonValue &s : samples) {
                QJsonObject post = s.toObject();
                const qint64 ago = post.take(QStringLiteral("ago")).toInteger();
                post.insert(QStringLiteral("dateline"), QString::number(content.sampleTime(ago)));
                post.insert(QStringLiteral("tid"), aid);
                all.append(post);
            }
        }
        const int page = qMax(0, r.form.value(QStringLiteral("page")).toInt());
        int limit = r.form.value(QStringLiteral("limit")).toInt();
        if (limit <= 0 || limit > 50)
            limit = 10;
        QJsonArray posts;
        for (qsizetype i = qsizetype(page) * limit; i < all.size() && posts.size() < limit; ++i)
            posts.append(all.at(i));
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""},
                                              {"data", QJsonObject{{"posts", posts}, {"count", all.size()}}}});
    });
});

}
