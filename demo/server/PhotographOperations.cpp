// The photo community on the content script: channels, feeds, columns, likes, photo posts and
// their picture pieces; reports go to the board script.
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/PhotographPosts.h"
#include "server/StandInServer.h"
#include "server/UploadStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Key of the content state that holds posts made through "set_info_cenying", appended oldest
// first; allPosts reads it backwards and set_info_cenying numbers new IDs from its size.
const QString kPosts = QStringLiteral("photograph.posts");
// Key of the content state object that maps an ID to the number of "set_cenying_zan" calls for it;
// PhotographPosts::recordedLikes reads it back.
const QString kLikes = QStringLiteral("photograph.zan");

// A field the form lacks reads as an empty string, which the handlers below treat as "not given".
QString field(const RecordedRequest &r, const char *name) { return r.form.value(QString::fromLatin1(name)); }

// Wraps `data` in the success envelope (statecode 1, empty message) after DemoSwitches::withBase
// has been given this server's base URL.
StandInReply dataReply(const QJsonValue &data, const StandInServer &server)
{
    return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""},
                                          {"data", DemoSwitches::withBase(data, server.baseUrl())}});
}

// classes.json is an array of objects pairing "keys" with "values"; the first match wins, and an
// unknown key gives an empty string, which then becomes the post's ClassCn.
QString columnName(const DemoContent &content, const QString &key)
{
    for (const QJsonValue &v : content.file(QStringLiteral("photograph/classes.json")).toArray())
        if (v.toObject().value("keys").toString() == key)
            return v.toObject().value("values").toString();
    return QString();
}

// Posts made here first (newest first), then the sample posts; likes counted in.
QJsonArray allPosts(const DemoContent &content)
{
    QJsonArray out;
    const QJsonArray made = content.state(kPosts).toArray();
    // Walking backwards puts the most recently appended post first.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        out.append(made.at(i));
    for (const QJsonValue &v : content.file(QStringLiteral("photograph/posts.json")).toArray())
        out.append(v);
    // Recorded likes are added to "support", which stays a string: "12" with 3 recorded likes
    // becomes "15". Posts never liked keep their object unchanged.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QJsonObject post = out.at(i).toObject();
        const int extra = PhotographPosts::recordedLikes(content, post.value("ID").toString());
        if (extra > 0) {
            post.insert("support", QString::number(post.value("support").toString().toInt() + extra));
            out.replace(i, post);
        }
    }
    return out;
}

void install(StandInServer &server, DemoContent &content)
{
    // Every action registered through this wrapper first asks DemoSwitches::takeRefusal about its
    // name; when that says yes, the busy refusal is sent and the body never runs.
    // "set_cenying_upload" is registered directly and skips this check.
    auto action = [&server, &content](const char *name, std::function<StandInReply(const RecordedRequest &)> body) {
        const QString actionName = QString::fromLatin1(name);
        server.onAction(actionName, [&content, actionName, body](const RecordedRequest &r) {
            if (DemoSwitches::takeRefusal(content, actionName))
                return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
            return body(r);
        });
    };

    action("get_cenying_index", [&](const RecordedRequest &) {
        return dataReply(content.file(QStringLiteral("photograph/index.json")), server);
    });
    action("get_cenying_class", [&](const RecordedRequest &) {
        return dataReply(content.file(QStringLiteral("photograph/classes.json")), server);
    });
    action("get_cenying_list", [&](const RecordedRequest &r) {
        const QString classid = field(r, "classid");
        // A missing, zero or negative size means 10 posts a page.
        int size = field(r, "size").toInt();
        if (size <= 0)
            size = 10;
        // Pages count from 0, and a negative page is read as 0.
        const int number = std::max(0, field(r, "page").toInt());
        QJsonArray channel;
        // An empty classid lists every post; otherwise only posts whose ClassID matches exactly.
        for (const QJsonValue &v : allPosts(content))
            if (classid.isEmpty() || v.toObject().value("ClassID").toString() == classid)
                channel.append(v);
        QJsonArray value;
        // Size 10 and page 2 start at index 20; a page past the end gives an empty value array
        // rather than an error.
        for (qsizetype i = qsizetype(number) * size; i < channel.size() && value.size() < size; ++i)
            value.append(channel.at(i));
        // Ceiling division: 21 posts at size 10 make 3 pages, and no posts make 0.
        const int pages = int((channel.size() + size - 1) / size);
        return StandInReply::json(QJsonObject{
            {"statecode", 1}, {"message", ""},
            {"data", DemoSwitches::withBase(QJsonObject{{"value", value}, {"totalpages", pages}}, server.baseUrl())},
            {"lasttime", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        });
    });
    action("set_cenying_zan", [&](const RecordedRequest &r) {
        const QString id = field(r, "id");
        // Only a missing id is refused; an id that names no post is still counted.
        if (id.isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        QJsonObject likes = content.state(kLikes).toObject();
        // An id not yet liked reads as 0, so its first like stores 1.
        likes.insert(id, likes.value(id).toInt() + 1);
        content.setState(kLikes, likes);
        return StandInReply::ok(QStringLiteral("点赞成功"));
    });
    // Reports of photo posts are posted to the board script with an action.
    action("set_cenying_feed", [&](const RecordedRequest &r) {
        // Only the id is checked and nothing is stored, so the request log is the only trace of a
        // report.
        if (field(r, "id").isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        return StandInReply::ok(QStringLiteral("举报成功"));
    });
    action("set_info_cenying", [&](const RecordedRequest &r) {
        // The title is trimmed first, so a title of spaces alone is refused like an empty one.
        const QString title = field(r, "title").trimmed();
        if (title.isEmpty())
            return StandInReply::refused(QStringLiteral("请填写标题"));
        // A post without classid is filed under column "30".
        const QString classid = field(r, "classid").isEmpty() ? QStringLiteral("30") : field(r, "classid");
        QJsonArray tuji;
        // Pictures are read as img1, img2, … and stop at the first missing number, so img1 and
        // img3 give one picture. Each URL is prefixed with the "{{base}}" placeholder.
        for (int i = 1; r.form.contains(QStringLiteral("img%1").arg(i)); ++i)
            tuji.append(QJsonObject{{"ID", i}, {"Title", title},
                                    {"ImageUrl", QStringLiteral("{{base}}") + r.form.value(QStringLiteral("img%1").arg(i))},
                                    {"Content", field(r, "content")}});
        // Made posts get IDs from 901 upwards: the first is "901", the second "902".
        const int number = int(content.state(kPosts).toArray().size()) + 1;
        // PicUrl is the first picture, or empty without pictures. IsAtlas is "1" only with two or
        // more. Size is fixed at 480×320 and the counters start at "0".
        content.appendState(kPosts, QJsonObject{
            {"ID", QString::number(900 + number)}, {"Title", title}, {"ClassID", classid},
            {"ClassCn", columnName(content, classid)}, {"add", field(r, "add")}, {"avator", ""},
            {"PublishTime", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {"PicUrl", tuji.isEmpty() ? QJsonValue("") : tuji.at(0).toObject().value("ImageUrl")},
            {"Url", ""}, {"IsAtlas", tuji.size() > 1 ? "1" : "0"}, {"width", 480}, {"height", 320},
            {"support", "0"}, {"vhits", "0"}, {"tuji", tuji},
        });
        // The post is already in the state, so the next list shows it although the reply speaks of
        // review.
        return StandInReply::ok(QStringLiteral("发布成功,请等待审核"));
    });
    server.onAction(QStringLiteral("set_cenying_upload"), [&](const RecordedRequest &r) {
        return UploadStore::receivePiece(server, content, r, QStringLiteral("cenying"), true);
    });

    DemoSwitches::servePictures(server, content, QStringLiteral("photograph/pics"));

    // The page the link channel of the photo home opens.
    server.onPath(QStringLiteral("/demo/photograph/contest.html"), [](const RecordedRequest &) {
        return StandInReply::raw(DemoAssets::simplePage(QStringLiteral("第三届岑影摄影大赛征稿启事"),
                                                        {QStringLiteral("征稿主题：汐城的街巷、海港与山野。"),
                                                         QStringLiteral("投稿方式：在光影频道点“我要发布”，选择栏目后上传作品。"),
                                                         QStringLiteral("截稿日期：本月三十日。评选结果将在本频道公布。")}),
                                 "text/html; charset=utf-8");
    });
}

// Hands install to DemoContent under the name "photograph"; StandInServer's constructor runs
// DemoContent::installAll with the server and its content.
const DemoContent::Registrar photographRegistrar("photograph", install);

}

int PhotographPosts::recordedLikes(const DemoContent &content, const QString &id)
{
    // An ID never liked, or an empty likes state, gives 0.
    return content.state(kLikes).toObject().value(id).toInt();
}
