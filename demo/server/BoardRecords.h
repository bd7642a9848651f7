#pragma once

#include <QJsonObject>
#include <QString>

class DemoContent;

// The board's records as its operations share them: the published items, notes and briefings
// of content/board/, and the readers' submissions kept in memory.
namespace BoardRecords {

inline const QString kSubmissions = QStringLiteral("board.submissions");
inline const QString kLikes = QStringLiteral("board.zan");
// The comments readers have posted (and the sample own ones), oldest first.
inline const QString kComments = QStringLiteral("board.comments");

// The record of that id (and kind, when one is named) among the published lists and the
// submissions; empty when there is none.
QJsonObject find(const DemoContent &content, const QString &id, const QString &kind = QString());

// Publishes every comment posted so far, as the board's moderators would: an item's comment
// list ("cmts") shows its published comments first, newest first.
void publishComments(DemoContent &content);

// A reader's submission that awaits moderation: nobody has commented on it yet.
inline bool awaitsModeration(const QJsonObject &record) { return record.contains(QStringLiteral("device_id")); }

}
