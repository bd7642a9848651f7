// The forum's comment script: a comment on a news item is published at once and comes first in
// the item's comment pages ("get_news_reply" reads "comments/<tid>"), under the name and avatar of
// the account whose token came with it ("栖屿用户" without one).
#include "server/DemoAccounts.h"
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const DemoContent::Registrar comments("comment script", [](StandInServer &server, DemoContent &content) {
    server.onPath(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php"), [&content](const RecordedRequest &r) {
        const QString tid = r.form.value(QStringLiteral("tid"));
        const QString text = r.form.value(QStringLiteral("content"));
        if (tid.isEmpty())
            return StandInReply::refused(QStringLiteral("参数错误"));
        if (text.trimmed().isEmpty())
            return StandInReply::refused(QStringLiteral("评论内容不能为空"));
        const QString key = QStringLiteral("comments/") + tid;
        const int number = int(content.state(key).toArray().size()) + 1;
        const std::optional<DemoAccounts::Reader> reader =
            DemoAccounts::withToken(content, r.form.value(QStringLiteral("oauth_token")));
        content.appendState(key, QJsonObject{
            {"pid", QString::number(99000 + number)}, {"tid", tid}, {"fid", r.form.value(QStringLiteral("classid"))},
            {"title", ""}, {"first", "0"},
            {"author", reader ? reader->name : QStringLiteral("栖屿用户")},
            {"authorid", reader ? reader->uid : QStringLiteral("0")},
            {"dateline", QString::number(content.now())}, {"content", text},
            {"invisible", "0"}, {"avatar", reader ? reader->photo : QString()},
        });
        return StandInReply::ok(QStringLiteral("评论成功"));
    });
});

}
