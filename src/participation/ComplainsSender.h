#pragma once

#include "net/models/ContributionTask.h"

#include <QDateTime>
#include <QJsonValue>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// Sending a stored tip-off of the older tip-off form: its pictures go up in pieces of 102,400
// bytes to the older board interface (`act` "zorv", `op` "uppic"), then the tip-off is submitted
// (`op` "addts") with the stored paths. Nothing here touches a widget: the form hands over a
// copy of what it shows, and the worker runs from that copy.
namespace ComplainsSender {

constexpr qint64 kPieceSize = 102400;

// What the form showed when it was submitted.
struct Snapshot
{
    QString cId;
    QString title;
    QString content;
    QString name;
    QString phone;
    QString categoryName;
    QString areaName;
};

enum class Outcome {
    Sent,          // submitted and accepted
    UploadFailed,  // a picture has no stored path yet: not submitted
    NoIds,         // the picked category or area is not in the lookup tables: not submitted
    Refused,       // submitted, and refused or unanswered
};

// The name a file goes up under: a fresh upload stamp, then the file's name before its first
// "." with every "-" taken out. Digits only for the form's own files.
QString uploadName(const QString &fileName, const QDateTime &now);

// Address of one piece.
QString pieceUrl(const QString &uploadName, qint64 start);

// Where a stored picture can be fetched: the server names it by its path on the host of the
// upload script, which completes it; anything else (a whole address) comes back as it is.
QString storedPictureAddress(const QString &storedPath);

// Uploads the task's file piece by piece, never reading more than one piece at a time; the
// last stored path a piece reply named, or nothing (no file, an empty one, a file outside the
// upload folder, or no reply naming a path). A file that ends early ends the upload.
std::optional<QString> upLoading(const ContributionTask &task, const QDateTime &now = QDateTime::currentDateTime());

// The `addts` form: the category id goes under `type` and the area id under `category`, as the
// server reads them; pictures as img1…imgN in order.
QVariantMap submissionForm(const Snapshot &snapshot, const QString &categoryId, const QString &areaId,
                           const QStringList &paths);
// Accepted only with `statecode` 1 and `message` "success".
bool isAccepted(const std::optional<QJsonValue> &reply);

// The category ("types") or area ("areas") names of the older board, fetched (blocking) and
// their new (id, name) pairs kept in the lookup tables that submit() reads.
QStringList fetchNames(bool categories);

// Looks the ids up and submits; NoIds without sending when either is unknown.
Outcome submit(const Snapshot &snapshot, const QStringList &paths);

// Whether the picture route of this tip-off is running now.
bool isSending(const QString &cId);

// The picture route (blocking; runs on a worker): uploads every file not yet uploaded, records
// each stored path, and submits once every file has one.
Outcome uploadAction(const Snapshot &snapshot);

}
