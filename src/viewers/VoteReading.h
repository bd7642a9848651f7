#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The vote question of a vote article.
struct VoteOption
{
    QString ID;            // the question id, sent as `id` of a vote
    QString title;         // the question text
    QJsonArray valueList;  // the options as loaded: `ID`, `title`, `voteNum`
    bool isAction = false; // the reader has voted: results are shown
};

// A reply or a related item of a vote article.
struct VoteNewsItem
{
    QString ID, pic, title, author, publishtime, IsAtlas;
};

// What a successful load of a vote article brings.
struct VoteArticle
{
    QString title, content, pic, type;
    VoteOption option;
    QJsonArray actionArray; // the options with their counts, once the reader has voted
    QList<VoteNewsItem> replies, related;
};

// The outcome of one vote post that the server accepted.
struct VoteAccepted
{
    QJsonArray value; // the options with their new counts
    QString message;
};

// Reading the vote replies, and the results drawn from them. Every index into a list of the
// reply is checked: a short or missing list reads as options without votes.
namespace VoteReading {

// The article, or nothing unless the statecode reads 1.
std::optional<VoteArticle> article(const std::optional<QJsonValue> &reply);
// An accepted vote, or nothing (no reply, or refused).
std::optional<VoteAccepted> vote(const std::optional<QJsonValue> &reply);

// `type` read as a number: 0 (also when missing) is multiple choice, anything else a debate.
bool isDebate(const QString &type);

// A member of the option at `index` ("" past the end or for a non-object).
QString optionText(const QJsonArray &options, qsizetype index, const QString &key);
// The count of the option at `index`; 0 past the end, for a missing or unreadable count.
qint64 countAt(const QJsonArray &options, qsizetype index);
// The sum of all counts.
qint64 total(const QJsonArray &options);
// The red (pro) part of the debate bar of `width` points; none when nobody voted.
int proWidth(qint64 pro, qint64 con, int width);

}
