// Vote articles ("get_news_vote") and votes ("set_vote_up"), from content/votes/votes.json. Every
// news id without a vote of its own gets the "default" vote under its row's title, picture and summary.
// Counts and who voted are kept per news id; a reader (by token) votes once, and only signed in.
#include "server/DemoContent.h"
#include "server/NewsItems.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

StandInReply voteJson(const QJsonObject &reply, const RecordedRequest &r)
{
    const QByteArray base = "http://" + r.headers.value(QStringLiteral("host")).toUtf8();
    return StandInReply::raw(QJsonDocument(reply).toJson(QJsonDocument::Compact).replace("{{base}}", base),
                             "application/json; charset=utf-8");
}

// An id with its own vote gets it unchanged. Any other id gets the "default" vote, shaped by the
// id's news row.
QJsonObject voteOf(DemoContent &content, const QString &newsId)
{
    const QJsonObject votes =
        content.file(QStringLiteral("votes/votes.json")).toObject().value(QStringLiteral("votes")).toObject();
    if (votes.contains(newsId))
        return votes.value(newsId).toObject();
    // The vote a list row opens is about what the row says: its title, picture and summary, and
    // no related reports about something else.
    QJsonObject vote = votes.value(QStringLiteral("default")).toObject();
    const QJsonObject row = NewsItems::find(content, newsId);
    // Only non-empty row fields replace the default's title and picture.
    for (const char *field : {"title", "pic"})
        if (const QString value = row.value(QLatin1StringView(field)).toString(); !value.isEmpty())
            vote.insert(QLatin1StringView(field), value);
    // The summary is put before the default text on its own line: summary "A" and text "B" give
    // "A\nB".
    if (const QString summary = row.value(QStringLiteral("absContent")).toString(); !summary.isEmpty())
        vote.insert(QStringLiteral("text"), summary + u'\n' + vote.value(QStringLiteral("text")).toString());
    // "related" is emptied only when a row was found. An id that is in no list keeps the default's
    // related reports.
    if (!row.isEmpty())
        vote.insert(QStringLiteral("related"), QJsonArray());
    return vote;
}

// The options with the sample counts plus the votes cast while the server runs.
QJsonArray voteOptions(DemoContent &content, const QString &newsId)
{
    // Votes cast are counted per option id under "votes/<newsId>" and added to the sample's text
    // "voteNum". A non-numeric "voteNum" reads as 0. "120" plus 2 cast votes gives "122".
    const QJsonObject cast = content.state(QStringLiteral("votes/") + newsId).toObject();
    QJsonArray out;
    for (const QJsonValue &v : voteOf(content, newsId).value(QStringLiteral("question")).toObject()
                                   .value(QStringLiteral("value")).toArray()) {
        QJsonObject option = v.toObject();
        const QString id = option.value(QStringLiteral("ID")).toString();
        const qint64 count = option.value(QStringLiteral("voteNum")).toString().toLongLong() +
                             cast.value(id).toInteger();
        option.insert(QStringLiteral("voteNum"), QString::number(count));
        out.append(option);
    }
    return out;
}

bool voteCastBy(DemoContent &content, const QString &newsId, const QString &token)
{
    // An empty token never counts as having voted.
    return !token.isEmpty() &&
           content.state(QStringLiteral("voters/") + newsId).toArray().contains(QJsonValue(token));
}

StandInReply voteArticle(DemoContent &content, const RecordedRequest &r)
{
    const QString newsId = r.form.value(QStringLiteral("id"));
    if (newsId.isEmpty())
        return StandInReply::refused(QStringLiteral("参数错误"));
    const QJsonObject vote = voteOf(content, newsId);
    const QJsonObject question = vote.value(QStringLiteral("question")).toObject();
    QJsonValue replies = vote.value(QStringLiteral("reply"));
    // Comments posted on the vote article come first, as in its comment list.
    const QJsonArray posted = content.state(QStringLiteral("comments/") + newsId).toArray();
    if (!posted.isEmpty()) {
        QJsonArray all;
        // Walks the kept comments from the end back to the start, and the sample replies follow
        // them.
        for (qsizetype i = posted.size() - 1; i >= 0; --i)
            all.append(posted.at(i));
        for (const QJsonValue &v : replies.toArray())
            all.append(v);
        replies = all;
    }
    // "yitou" is 1 when the request's token is among this article's voters.
    const QJsonObject option{
        {"yitou", voteCastBy(content, newsId, r.form.value(QStringLiteral("oauth_token"))) ? 1 : 0},
        {"ID", question.value(QStringLiteral("ID"))},
        {"title", question.value(QStringLiteral("title"))},
        {"value", voteOptions(content, newsId)},
    };
    return voteJson(QJsonObject{{"statecode", 1},
                                {"message", ""},
                                {"title", vote.value(QStringLiteral("title"))},
                                {"pic", vote.value(QStringLiteral("pic"))},
                                {"type", vote.value(QStringLiteral("type"))},
                                {"Content", QString::fromLatin1(vote.value(QStringLiteral("text")).toString()
                                                                    .toUtf8().toBase64())},
                                {"option", option},
                                {"reply", replies},
                                {"related", vote.value(QStringLiteral("related"))}},
                    r);
}

StandInReply castVote(DemoContent &content, const RecordedRequest &r)
{
    const QString newsId = r.form.value(QStringLiteral("newsid"));
    const QString optionId = r.form.value(QStringLiteral("oid"));
    const QString token = r.form.value(QStringLiteral("oauth_token"));
    // Checks run in order: signed in, then parameters, then a known option, then an earlier vote
    // by the same token. The first failure decides the message.
    if (token.isEmpty())
        return StandInReply::refused(QStringLiteral("请先登录"));
    if (newsId.isEmpty() || optionId.isEmpty())
        return StandInReply::refused(QStringLiteral("参数错误"));
    bool known = false;
    // The option must belong to the vote this news id resolves to, so an id without its own vote
    // accepts the options of "default".
    for (const QJsonValue &v : voteOptions(content, newsId))
        known = known || v.toObject().value(QStringLiteral("ID")).toString() == optionId;
    if (!known)
        return StandInReply::refused(QStringLiteral("选项不存在"));
    if (voteCastBy(content, newsId, token))
        return StandInReply::refused(QStringLiteral("您已经投过票了"));
    QJsonObject cast = content.state(QStringLiteral("votes/") + newsId).toObject();
    // A count not yet kept starts at 0.
    cast.insert(optionId, cast.value(optionId).toInteger() + 1);
    content.setState(QStringLiteral("votes/") + newsId, cast);
    // Voters are kept per news id, so one token can vote once on each article.
    content.appendState(QStringLiteral("voters/") + newsId, token);
    return voteJson(QJsonObject{{"statecode", 1},
                                {"message", QStringLiteral("投票成功，感谢参与！")},
                                {"data", QJsonObject{{"value", voteOptions(content, newsId)}}}},
                    r);
}

const DemoContent::Registrar voteRegistrar("votes", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("get_news_vote"),
                    [&content](const RecordedRequest &r) { return voteArticle(content, r); });
    server.onAction(QStringLiteral("set_vote_up"),
                    [&content](const RecordedRequest &r) { return castVote(content, r); });
});

}
