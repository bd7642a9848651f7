#pragma once

#include <QDate>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <optional>

// The avatar change of the personal centre, apart from its screens: the picked picture scaled
// and kept in the documents folder, the multipart upload and the reading of its reply.
namespace AvatarChange {

// A quarter when the picture is wider or taller than half the view, else a half.
double scaleFor(QSize picture, QSize view);
QImage scaled(const QImage &picture, QSize view);
// "dd-MM-yyyy.png": one file a day, a later change the same day replaces it.
QString fileName(const QDate &day);
// Writes the picture (PNG, JPEG at full quality when PNG fails) over the day's file; the path,
// or "" when it could not be written.
QString store(const QImage &picture, const QDate &day);

// The blocking multipart post: user_agent, auth (the token Base64-decoded, "" without one) and
// the file as photodata. The reply object, or nothing when no reply came.
std::optional<QJsonObject> upload(const QString &path);

struct Outcome
{
    enum Kind { Stored, Refused, NoReply };
    Kind kind = NoReply;
    QString url;     // Stored: the avatar's new address
    QString message; // Refused: the server's text
};
Outcome readReply(const std::optional<QJsonObject> &reply);

}
