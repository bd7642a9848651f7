// The public-affairs board script: lists, the reader's own items and comments, search, likes,
// reports, comments, submissions and their picture pieces.
#include "server/BoardRecords.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"
#include "server/UploadStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Application token every gated board request must carry, together with act "qel".
const QString kToken = QStringLiteral("rudoMintGap");
using BoardRecords::kLikes;
using BoardRecords::kComments;
using BoardRecords::kSubmissions;

QString field(const RecordedRequest &r, const char *name) { return r.form.value(QString::fromLatin1(name)); }

bool genuine(const RecordedRequest &r)
{
    // Both fields must match exactly. Either one alone is refused as an illegal request.
    return field(r, "act") == QLatin1String("qel") && field(r, "token") == kToken;
}

StandInReply listReply(const QJsonArray &records, const StandInServer &server)
{
    // Rebased against the server's own base URL, not the request's Host header.
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""},
                                          {"data", DemoSwitches::withBase(records, server.baseUrl())}});
}

// One page of a list; pages count from 1 (0 reads as the first page).
QJsonArray page(const QJsonArray &all, const RecordedRequest &r)
{
    // A missing or non-numeric page reads as 0 and is raised to 1.
    const int number = std::max(1, field(r, "page").toInt());
    // Missing, zero or negative limits fall back to 10 per page.
    int limit = field(r, "limit").toInt();
    if (limit <= 0)
        limit = 10;
    QJsonArray out;
    // Page 2 with limit 10 copies indices 10 to 19. A page past the end returns an empty array.
    for (qsizetype i = qsizetype(number - 1) * limit; i < all.size() && out.size() < limit; ++i)
        out.append(all.at(i));
    return out;
}

QJsonArray filtered(const QJsonArray &all, const std::function<bool(const QJsonObject &)> &keep)
{
    QJsonArray out;
    for (const QJsonValue &v : all)
        if (keep(v.toObject()))
            out.append(v);
    return out;
}

QJsonArray newestFirst(const QJsonArray &all)
{
    // Records are appended as they arrive, so reversing puts the latest first.
    QJsonArray out;
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        out.append(all.at(i));
    return out;
}

// The reader's own records: by user id when signed in, else by device.
bool mine(const QJsonObject &record, const RecordedRequest &r)
{
    // Sample records are shown to everyone, whatever uid or device is sent.
    if (record.value("sample").toBool())
        return true; // the stand-in's sample own items and comments, for every reader
    const QString uid = field(r, "uid");
    // A uid, when sent, decides alone: a signed-in reader does not also see records made from the
    // same device without one.
    if (!uid.isEmpty())
        return record.value("uid").toString() == uid;
    const QString device = field(r, "device_id");
    // Neither uid nor device given means nothing is the reader's own.
    return !device.isEmpty() && record.value("device_id").toString() == device;
}

QJsonArray published(const DemoContent &content)
{
    // Unlike listRecords, notes and briefings keep their own cid here, so search results show
    // their original categories.
    QJsonArray all = content.file(QStringLiteral("board/items.json")).toArray();
    for (const QJsonValue &v : content.file(QStringLiteral("board/notes.json")).toArray())
        all.append(v);
    for (const QJsonValue &v : content.file(QStringLiteral("board/jianbao.json")).toArray())
        all.append(v);
    return all;
}

// Published records with the likes given since the server started.
QJsonArray withLikes(const QJsonArray &records, const DemoContent &content)
{
    const QJsonObject likes = content.state(kLikes).toObject();
    QJsonArray out;
    for (const QJsonValue &v : records) {
        QJsonObject o = v.toObject();
        // Likes are counted per "isNews:id" key, so an item and a news article sharing an id count
        // apart. For example zan "4" plus 2 recorded likes becomes "6"; a missing zan starts from
        // 0.
        const int extra = likes.value(o.value("isNews").toString() + u':' + o.value("id").toString()).toInt();
        if (extra > 0)
            o.insert("zan", QString::number(o.value("zan").toString().toInt() + extra));
        out.append(o);
    }
    return out;
}

// What the full list filters: the items, the reporters' notes as "记者行动" (103), the answers to
// complaints as "单位回复" (100) and the weekly briefings (113).
QJsonArray listRecords(const DemoContent &content)
{
    QJsonArray all = content.file(QStringLiteral("board/items.json")).toArray();
    for (const QJsonValue &v : content.file(QStringLiteral("board/notes.json")).toArray()) {
        QJsonObject o = v.toObject();
        // A note whose cid is "11" becomes an answer (100); every other note becomes a reporter's
        // note (103). So filtering the list by cid 100 returns only those answers.
        o.insert("cid", o.value("cid").toString() == QLatin1String("11") ? QStringLiteral("100") : QStringLiteral("103"));
        all.append(o);
    }
    for (const QJsonValue &v : content.file(QStringLiteral("board/jianbao.json")).toArray()) {
        QJsonObject o = v.toObject();
        o.insert("cid", QStringLiteral("113"));
        all.append(o);
    }
    return all;
}

QString now(const char *format)
{
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

QString categoryName(const QString &cid)
{
    if (cid == QLatin1String("1"))
        return QStringLiteral("投诉");
    if (cid == QLatin1String("2"))
        return QStringLiteral("咨询");
    if (cid == QLatin1String("3"))
        return QStringLiteral("建议");
    // Only 1, 2 and 3 are valid categories. The empty result is how addts refuses any other.
    return QString();
}

void install(StandInServer &server, DemoContent &content)
{
    // Every op but the picture pieces goes through the same gate: the application token and
    // the refusal switch.
    auto op = [&server, &content](const char *name, std::function<StandInReply(const RecordedRequest &)> body) {
        const QString opName = QString::fromLatin1(name);
        server.onBoardOp(opName, [&content, opName, body](const RecordedRequest &r) {
            // The token is checked before the refusal switch, so an invalid request does not use
            // up a queued refusal meant for a genuine one.
            if (!genuine(r))
                return StandInReply::refused(QStringLiteral("非法请求"));
            if (DemoSwitches::takeRefusal(content, opName))
                return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
            return body(r);
        });
    };

    op("areas", [&](const RecordedRequest &) {
        // Areas are sent whole, without paging or likes.
        return listReply(content.file(QStringLiteral("board/areas.json")).toArray(), server);
    });
    op("noteList", [&](const RecordedRequest &r) {
        const QString cid = field(r, "cid");
        // Notes are filtered by their original cid, not the mapped 100 or 103 used by the full
        // list.
        const QJsonArray notes = filtered(content.file(QStringLiteral("board/notes.json")).toArray(),
                                          [&](const QJsonObject &o) { return o.value("cid").toString() == cid; });
        return listReply(page(withLikes(notes, content), r), server);
    });
    op("jianbao", [&](const RecordedRequest &r) {
        return listReply(page(withLikes(content.file(QStringLiteral("board/jianbao.json")).toArray(), content), r), server);
    });
    op("list", [&](const RecordedRequest &r) {
        const QString cid = field(r, "cid");
        const QString area = field(r, "area");
        const QJsonArray items = filtered(listRecords(content), [&](const QJsonObject &o) {
            // An empty cid or area means no filter on that field. Filtering comes before paging,
            // so page numbers count only matching records.
            return (cid.isEmpty() || o.value("cid").toString() == cid)
                && (area.isEmpty() || o.value("area").toString() == area);
        });
        return listReply(page(withLikes(items, content), r), server);
    });
    op("myts", [&](const RecordedRequest &r) {
        // Filtering comes after newestFirst, so the reader's own items also come newest first,
        // with the samples among them.
        const QJsonArray own = filtered(newestFirst(content.state(kSubmissions).toArray()),
                                        [&](const QJsonObject &o) { return mine(o, r); });
        return listReply(page(own, r), server);
    });
    op("mycmts", [&](const RecordedRequest &r) {
        const QJsonArray own = filtered(newestFirst(content.state(kComments).toArray()),
                                        [&](const QJsonObject &o) { return mine(o, r); });
        return listReply(page(own, r), server);
    });
    op("search", [&](const RecordedRequest &r) {
        const QString keyword = field(r, "keyword").trimmed();
        if (keyword.isEmpty())
            return StandInReply::refused(QStringLiteral("请输入关键词"));
        const QJsonArray found = filtered(published(content), [&](const QJsonObject &o) {
            return o.value("title").toString().contains(keyword) || o.value("content").toString().contains(keyword);
        });
        return listReply(page(withLikes(found, content), r), server);
    });
    // Published comments of an item; those posted here wait for moderation
    // (`BoardRecords::publishComments`), then come first.
    op("cmts", [&](const RecordedRequest &r) {
        const QString id = field(r, "id");
        if (id.isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        QJsonArray all;
        // While the item itself awaits moderation, its comments are not listed at all, neither
        // recorded nor sample.
        if (BoardRecords::awaitsModeration(BoardRecords::find(content, id, field(r, "isNews"))))
            return listReply(all, server);
        for (const QJsonValue &v : newestFirst(content.state(kComments).toArray())) {
            const QJsonObject c = v.toObject();
            // Comments posted here appear only after publishComments has set "published", and only
            // under the same id and isNews.
            if (!c.value("published").toBool() || c.value("id").toString() != id
                || c.value("isNews").toString() != field(r, "isNews"))
                continue;
            all.append(QJsonObject{
                {"cmtid", c.value("cmtid")}, {"id", id}, {"isNews", c.value("isNews")}, {"title", c.value("title")},
                {"content", c.value("content")}, {"time", c.value("posted")}, {"format_time", c.value("format_time")},
                {"author", c.value("author")},
            });
        }
        // The sample comments follow every item's own comments. Each gets the requested id and
        // isNews, and a time derived from its "ago" value by sampleTime; "ago" itself is removed
        // from the reply.
        for (const QJsonValue &v : content.file(QStringLiteral("comments/board_cmts.json")).toArray()) {
            QJsonObject c = v.toObject();
            c.insert("time", QString::number(content.sampleTime(c.take("ago").toInteger())));
            c.insert("id", id);
            c.insert("isNews", field(r, "isNews"));
            all.append(c);
        }
        // Paging covers the combined list, so sample comments appear only once the page reaches
        // past the recorded ones.
        return listReply(page(all, r), server);
    });
    op("addcmt", [&](const RecordedRequest &r) {
        const QString id = field(r, "id");
        const QString text = field(r, "content").trimmed();
        if (id.isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        if (text.isEmpty())
            return StandInReply::refused(QStringLiteral("评论内容不能为空"));
        // The title is copied from the board item when find locates it; otherwise it is empty.
        const QString title = BoardRecords::find(content, id, field(r, "isNews")).value("title").toString();
        // Numbers come from the current count: the third comment recorded gets cmtid 9003.
        const int number = int(content.state(kComments).toArray().size()) + 1;
        // Stored unpublished, so it stays out of "cmts" until publishComments runs. The reader's
        // uid and device_id are kept so "mycmts" can find it.
        content.appendState(kComments, QJsonObject{
            {"cmtid", QString::number(9000 + number)}, {"id", id}, {"isNews", field(r, "isNews")},
            {"title", title}, {"content", text},
            {"author", field(r, "name").isEmpty() ? QStringLiteral("岑问网友") : field(r, "name")},
            {"time", now("yyyy-MM-dd HH:mm:ss")}, {"format_time", now("MM-dd HH:mm")},
            {"posted", QString::number(content.now())}, {"published", false},
            {"uid", field(r, "uid")}, {"device_id", field(r, "device_id")}, {"address", field(r, "address")},
        });
        return StandInReply::ok(QStringLiteral("评论成功"));
    });
    op("zan", [&](const RecordedRequest &r) {
        const QString id = field(r, "id");
        if (id.isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        QJsonObject likes = content.state(kLikes).toObject();
        const QString key = field(r, "isNews") + u':' + id;
        // The item is not looked up, so likes for an unknown id are still counted. withLikes adds
        // them on top of the file's zan.
        likes.insert(key, likes.value(key).toInt() + 1);
        content.setState(kLikes, likes);
        return StandInReply::ok(QStringLiteral("点赞成功"));
    });
    op("jubao", [&](const RecordedRequest &r) {
        if (field(r, "id").isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        // Reports are only acknowledged, not stored.
        return StandInReply::ok(QStringLiteral("举报成功"));
    });
    op("addts", [&](const RecordedRequest &r) {
        const QString cid = field(r, "cid");
        const QString text = field(r, "content").trimmed();
        if (categoryName(cid).isEmpty())
            return StandInReply::refused(QStringLiteral("请选择类型"));
        if (text.isEmpty())
            return StandInReply::refused(QStringLiteral("请填写内容"));
        QJsonArray imgs;
        // Pieces are read as img1, img2, … and the loop stops at the first missing number, so a
        // gap drops the later ones. Each path gets a {{base}} prefix instead of a full URL.
        for (int i = 1; r.form.contains(QStringLiteral("img%1").arg(i)); ++i)
            imgs.append(QJsonObject{{"title", ""}, {"desc", ""},
                                    {"url", QStringLiteral("{{base}}") + r.form.value(QStringLiteral("img%1").arg(i))}});
        // Ids run from 5001 in submission order. Submissions are always marked isNews "0".
        const int number = int(content.state(kSubmissions).toArray().size()) + 1;
        // Without a title, the first 20 characters of the text serve as one; the description takes
        // the first 24.
        const QString title = field(r, "title").isEmpty() ? text.left(20) : field(r, "title");
        content.appendState(kSubmissions, QJsonObject{
            {"id", QString::number(5000 + number)}, {"isNews", "0"}, {"cid", cid}, {"title", title},
            {"descs", text.left(24)}, {"pushTitle", title}, {"content", text},
            {"time", now("yyyy-MM-dd HH:mm:ss")}, {"format_time", now("MM-dd HH:mm")},
            {"IsAtlas", "0"}, {"isPic", imgs.isEmpty() ? "0" : "1"},
            {"pic", imgs.isEmpty() ? QJsonValue("") : imgs.at(0).toObject().value("url")},
            {"tnum", QString::number(imgs.size())}, {"imgs", imgs}, {"url", ""},
            {"cat_name", categoryName(cid)}, {"location", field(r, "location")}, {"views", "0"}, {"zan", "0"},
            {"tname", field(r, "tname")}, {"memo", field(r, "memo")}, {"area", field(r, "area")},
            {"uid", field(r, "uid")}, {"device_id", field(r, "device_id")},
        });
        return StandInReply::ok(QStringLiteral("提交成功,请等待审核"));
    });
    // Picture pieces are not sent through the op gate, so neither the token nor the refusal switch
    // applies to them.
    server.onBoardOp(QStringLiteral("uppic"), [&](const RecordedRequest &r) {
        return UploadStore::receivePiece(server, content, r, QStringLiteral("tousu"), false);
    });

    DemoSwitches::servePictures(server, content, QStringLiteral("board/pics"));
}

const DemoContent::Registrar boardRegistrar("board", install);

}

void BoardRecords::publishComments(DemoContent &content)
{
    QJsonArray comments = content.state(kComments).toArray();
    // Only comments that carry a "published" field are marked, which includes every comment
    // recorded by addcmt. Records without the field are written back unchanged.
    for (qsizetype i = 0; i < comments.size(); ++i) {
        QJsonObject c = comments.at(i).toObject();
        if (c.contains("published"))
            c.insert("published", true);
        comments.replace(i, c);
    }
    content.setState(kComments, comments);
}
