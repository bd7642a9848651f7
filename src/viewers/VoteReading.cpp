/*
 * Turns the server's vote replies into VoteArticle and VoteAccepted values through JsonView, and
 * works out the counts and bar widths the vote page draws from an options array. article and vote
 * return nothing unless the reply is an object that succeeded. The count helpers clamp negative
 * counts to 0 and cap the sums.
 */
#include "viewers/VoteReading.h"

#include "platform/core/JsonView.h"
#include "utils/CommonFunc.h"

namespace {

// Far above any real count; keeps sums and products of counts from overflowing.
constexpr qint64 kMaxCount = qint64(1) << 40;

QList<VoteNewsItem> voteReplies(const JsonView &list)
{
    QList<VoteNewsItem> out;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const JsonView r = list.at(i);
        if (!r.isObject())
            continue;
        // Replies fill the item by position: pid to ID, avatar to pic, content to title, author to
        // author and dateline to publishtime. IsAtlas stays empty.
        out.append({r.text("pid"), r.text("avatar"), r.text("content"), r.text("author"), r.text("dateline"), {}});
    }
    return out;
}

QList<VoteNewsItem> voteRelated(const JsonView &list)
{
    QList<VoteNewsItem> out;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const JsonView r = list.at(i);
        if (!r.isObject())
            continue;
        VoteNewsItem item;
        item.ID = r.text("ID");
        item.title = r.text("title");
        item.IsAtlas = r.text("IsAtlas");
        out.append(item);
    }
    return out;
}

}

namespace VoteReading {

std::optional<VoteArticle> article(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.isObject() || !v.succeeded())
        return std::nullopt;
    VoteArticle a;
    a.content = CommonFunc::textFromBase64String(v.text("Content")).value_or(QString());
    a.title = v.text("title");
    a.pic = v.text("pic");
    a.type = v.text("type");
    const JsonView option = v["option"];
    a.option.ID = option.text("ID");
    a.option.title = option.text("title");
    a.option.valueList = option.list("value");
    // Any nonzero yitou marks the reader as having voted, and the loaded options then double as
    // the results to show.
    a.option.isAction = option.integer("yitou") != 0;
    if (a.option.isAction)
        a.actionArray = a.option.valueList;
    a.replies = voteReplies(v["reply"]);
    a.related = voteRelated(v["related"]);
    return a;
}

std::optional<VoteAccepted> vote(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.isObject() || !v.succeeded())
        return std::nullopt;
    return VoteAccepted{v["data"].list("value"), v.text("message")};
}

bool isDebate(const QString &type) { return JsonView(QJsonValue(type)).integer() != 0; }

QString optionText(const QJsonArray &options, qsizetype index, const QString &key)
{
    if (index < 0 || index >= options.size())
        return QString();
    return JsonView(options.at(index)).text(key);
}

qint64 countAt(const QJsonArray &options, qsizetype index)
{
    if (index < 0 || index >= options.size())
        return 0;
    return std::max<qint64>(0, JsonView(options.at(index)).integer(QStringLiteral("voteNum")));
}

qint64 total(const QJsonArray &options)
{
    qint64 sum = 0;
    // Each count is capped at 2^40 and the running sum at four times that, so no number of options
    // can overflow qint64. For example, counts 3 and 5 give 8.
    for (qsizetype i = 0; i < options.size(); ++i)
        sum = std::min(sum + std::min(countAt(options, i), kMaxCount), kMaxCount * 4);
    return sum;
}

int proWidth(qint64 pro, qint64 con, int width)
{
    pro = std::max<qint64>(0, pro);
    con = std::max<qint64>(0, con);
    if (pro + con == 0)
        return 0;
    // Worked in double and truncated: pro 3, con 1 and width 200 give 150.
    return int(double(width) * double(pro) / double(pro + con));
}

}
