// Article content ("get_news_content"): the hand-written articles under content/articles/ (photo
// posts among them), and for any other list item an article made up from its list entry, so every
// row opens a page; each counts the likes readers gave it here. Also the articles' videos.
#include "server/DemoContent.h"
#include "server/NewsItems.h"
#include "server/PhotographPosts.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>

namespace {

// Empty text is rejected, so a missing id or classid never counts as numeric. QChar::isDigit also
// accepts non-ASCII decimal digits.
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

QString base(const RecordedRequest &r)
{
    return QStringLiteral("http://") + r.headers.value(QStringLiteral("host"));
}

// Replaces {{base}} (and {base}, as the search and leaders' files write it) in every text of a
// JSON value.
QJsonValue withBase(const QJsonValue &value, const QString &baseUrl)
{
    // {{base}} must be replaced before {base}: the other order would turn "{{base}}" into "{" +
    // url + "}". Numbers, booleans and nulls fall through unchanged.
    if (value.isString())
        return QJsonValue(value.toString()
                              .replace(QStringLiteral("{{base}}"), baseUrl)
                              .replace(QStringLiteral("{base}"), baseUrl));
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withBase(v, baseUrl));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), withBase(it.value(), baseUrl));
        return out;
    }
    return value;
}

QString base64(const QString &text)
{
    // Encodes the UTF-8 bytes, so Chinese body text survives. The Base64 alphabet is plain ASCII,
    // so Latin-1 decoding is lossless.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Every item list the other operations serve that opens articles: the news lists, the search
// results and the leaders' column (its leaders' latest news and each leader's news list).
QJsonArray listedItems(DemoContent &content, const QString &file)
{
    // A missing file or key reads as an empty object or array, so the file simply contributes no
    // items.
    const QJsonObject whole = content.file(file).toObject();
    if (!file.startsWith(QStringLiteral("leaders/")))
        return whole.value(QStringLiteral("items")).toArray();
    QJsonArray items;
    // For the leaders' file, each leader's "related" items come first, then every array under
    // "lists" in key order.
    for (const QJsonValue &leader : whole.value(QStringLiteral("leaders")).toArray())
        for (const QJsonValue &item : leader.toObject().value(QStringLiteral("related")).toArray())
            items.append(item);
    const QJsonObject lists = whole.value(QStringLiteral("lists")).toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it)
        for (const QJsonValue &item : it.value().toArray())
            items.append(item);
    return items;
}

QJsonObject madeUpArticle(const QJsonObject &item)
{
    const QString title = item.value(QStringLiteral("title")).toString();
    const QString summary = item.value(QStringLiteral("absContent")).toString();
    // An unparsable or missing time leaves the date invalid, and the article is then sent with
    // PublishTime "0".
    QDateTime published = QDateTime::fromString(item.value(QStringLiteral("PublishTime")).toString(),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Search results are dated by their age, as the search answers them.
    if (item.contains(QStringLiteral("hoursAgo")))
        published = QDateTime::currentDateTime().addSecs(-3600 * item.value(QStringLiteral("hoursAgo")).toInt() - 600);
    QJsonArray pictures;
    // The summary opens the body, or the title when there is no summary.
    QString body = QStringLiteral("<p>%1</p>").arg(summary.isEmpty() ? title : summary);
    int n = 0;
    // "pic" then "ypic": with both present they get ids 1 and 2 and refs IMG#0 and IMG#1. Each ref
    // is placed in the body before a filler paragraph.
    for (const char *key : {"pic", "ypic"}) {
        const QString url = item.value(QLatin1StringView(key)).toString();
        if (url.isEmpty())
            continue;
        const QString ref = QStringLiteral("<!--IMG#%1-->").arg(n);
        pictures.append(QJsonObject{{"id", n + 1}, {"url", url}, {"width", 640}, {"height", 400},
                                    {"type", "image/jpeg"}, {"ref", ref}});
        body += ref + QStringLiteral("<p>本报记者在现场看到，各项工作正有序推进。有关部门表示，将持续关注后续进展，及时向社会公布。</p>");
        ++n;
    }
    QJsonArray tuji;
    for (const QJsonValue &picture : item.value(QStringLiteral("tuji")).toArray()) {
        const QJsonObject p = picture.toObject();
        // Picture-set IDs are turned into strings through toInteger, so a numeric 42 is sent as
        // "42".
        tuji.append(QJsonObject{{"ID", QString::number(p.value(QStringLiteral("ID")).toInteger())},
                                {"Title", p.value(QStringLiteral("Title"))},
                                {"ImageUrl", p.value(QStringLiteral("ImageUrl"))},
                                {"Content", p.value(QStringLiteral("Content"))}});
    }
    return QJsonObject{
        {"ID", item.value(QStringLiteral("ID"))},
        {"ClassID", item.value(QStringLiteral("ClassID"))},
        {"title", title},
        {"Source", QStringLiteral("鹭洲晨刊")},
        {"PublishTime", QString::number(published.isValid() ? published.toSecsSinceEpoch() : 0)},
        {"ClassCn", item.value(QStringLiteral("ClassCn"))},
        {"Url", item.value(QStringLiteral("Url"))},
        {"pic", item.value(QStringLiteral("pic"))},
        {"absContent", summary},
        {"support", QStringLiteral("0")},
        {"IMG", pictures},
        {"tuji", tuji},
        {"Content", base64(body)},
    };
}

// The article's like count with the likes readers gave it here.
QJsonObject withLikes(const DemoContent &content, QJsonObject data, const QString &id)
{
    // Only applies when there are recorded likes and the article has a "support" field. For
    // example "12" with 3 recorded likes becomes "15"; a non-numeric count is read as 0.
    if (const int likes = PhotographPosts::recordedLikes(content, id); likes > 0 && data.contains(QStringLiteral("support")))
        data.insert(QStringLiteral("support"), QString::number(data.value(QStringLiteral("support")).toString().toInt() + likes));
    return data;
}

StandInReply newsContent(DemoContent &content, const RecordedRequest &r)
{
    const QString id = r.form.value(QStringLiteral("id"));
    // Anything but digits is refused before its text is used in a file name.
    if (!isDigits(id))
        return StandInReply::refused(QStringLiteral("稿件不存在"));
    const QString baseUrl = base(r);

    // A hand-written article wins over a list entry with the same id.
    const QJsonObject written = content.file(QStringLiteral("articles/%1.json").arg(id)).toObject();
    if (!written.isEmpty()) {
        QJsonObject data = withBase(written.value(QStringLiteral("data")), baseUrl).toObject();
        data = withLikes(content, data, id);
        // The body is stored as plain text and Base64-encoded per request. Only {{base}} is
        // replaced here, not {base}.
        data.insert(QStringLiteral("Content"),
                    base64(written.value(QStringLiteral("body")).toString().replace(QStringLiteral("{{base}}"), baseUrl)));
        QJsonObject reply{{"statecode", 1}, {"message", ""}, {"data", data}};
        // Each list is copied only when the file has it, with its URLs rebased. "relatad" is read
        // as written.
        for (const char *list : {"related", "relatad", "comment"}) {
            const QJsonValue v = written.value(QLatin1StringView(list));
            if (!v.isUndefined())
                reply.insert(QLatin1StringView(list), withBase(v, baseUrl));
        }
        return StandInReply::json(reply);
    }

    // Falls back to the list entry. The made-up article is rebased after it is built, so the
    // item's own {{base}} URLs are filled too.
    const QJsonObject item = NewsItems::find(content, id, r.form.value(QStringLiteral("classid")));
    if (item.isEmpty())
        return StandInReply::refused(QStringLiteral("稿件不存在"));
    const QJsonObject data = withLikes(content, withBase(madeUpArticle(item), baseUrl).toObject(), id);
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}});
}

const DemoContent::Registrar articleRegistrar("articles", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_news_content"),
                    [&content](const RecordedRequest &r) { return newsContent(content, r); });

    // The articles' videos (`videourl`). A player asks for parts of the file by Range; the
    // server answers those from the whole reply.
    const QDir videos(content.dir() + QStringLiteral("/video"));
    // The video folder is listed once at registration, so files added later are not served. Each
    // reply reads the file again through rawFile.
    for (const QString &name : videos.entryList({QStringLiteral("*.mp4")}, QDir::Files)) {
        server.onPath(QStringLiteral("/video/") + name, [&content, name](const RecordedRequest &) {
            StandInReply reply = StandInReply::raw(content.rawFile(QStringLiteral("video/") + name), "video/mp4");
            reply.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
            return reply;
        });
    }
});

}

QJsonObject NewsItems::find(DemoContent &content, const QString &id, const QString &classid)
{
    QStringList files;
    // A numeric classid puts that class's list first, so an id that appears in several lists is
    // found there before the others.
    if (isDigits(classid))
        files << QStringLiteral("news/%1.json").arg(classid);
    const QDir dir(content.dir() + QStringLiteral("/news"));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files << QStringLiteral("news/") + name;
    files << QStringLiteral("search/news.json") << QStringLiteral("leaders/column.json");
    // The first item whose ID text equals the id wins. With no match an empty object is returned,
    // which newsContent refuses.
    for (const QString &file : files) {
        for (const QJsonValue &item : listedItems(content, file))
            if (item.toObject().value(QStringLiteral("ID")).toString() == id)
                return item.toObject();
    }
    return {};
}
