/*
 * Sends one stored tip-off. sndUploadAll reads its file rows, reuses the server path of rows
 * already marked uploaded, and uploads the rest piece by piece through upLoading, recording each
 * returned path. submit posts the form only when every row has a path. Category and area names are
 * turned into ids through lookup tables that fetchNames fills and submit reads, both under
 * sndLookupLock. While uploadAction runs, the tip-off's cId is kept in a shared set that isSending
 * reads from any thread under a second lock.
 */
#include "participation/ComplainsSender.h"

#include "DBHelper/DBUtils.h"
#include "net/ChunkedUpload.h"
#include "net/DictionaryToModelParse.h"
#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "participation/ComplainsPictureFiles.h"
#include "participation/ComplainsStore.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"
#include "platform/core/TextNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUrl>

namespace ComplainsSender {

namespace {
// The lookup tables are read and written by the pickers on other threads.
QMutex &sndLookupLock()
{
    static QMutex lock;
    return lock;
}
}

QString uploadName(const QString &fileName, const QDateTime &now)
{
    // Every '-' in the whole name is removed, the stamp's included. A file '-12345.jpeg'
    // contributes '-12345', which ends up as '12345' after the stamp.
    QString name = NetRequestUtils::nextUploadStamp(now) + fileName.section(u'.', 0, 0);
    name.remove(u'-');
    return name;
}

QString pieceUrl(const QString &uploadName, qint64 start)
{
    // The name is percent-encoded so characters such as '&' cannot break the query, and start
    // carries the piece's byte offset.
    return QStringLiteral("%1?act=zorv&op=uppic&FileName=%2&start=%3&type=1")
        .arg(AppConfig::instance().boardScriptUrl(), QString::fromLatin1(QUrl::toPercentEncoding(uploadName)),
             QString::number(start));
}

QString storedPictureAddress(const QString &storedPath)
{
    // "//host/…" names another host, not a path: it stays as it is.
    if (!storedPath.startsWith(u'/') || storedPath.startsWith(QStringLiteral("//")))
        return storedPath;
    // A path with a single leading '/' is resolved against the upload script's address, so
    // '/pics/a.jpeg' takes that address's scheme and host.
    return QUrl(AppConfig::instance().boardScriptUrl()).resolved(QUrl(storedPath)).toString();
}

std::optional<QString> upLoading(const ContributionTask &task, const QDateTime &now)
{
    const auto path = ComplainsPictureFiles::resolve(task.filepath);
    if (!path)
        return std::nullopt;
    const qint64 size = QFileInfo(*path).size();
    // A missing file also reports size 0, so both cases stop before any request.
    if (size < 1)
        return std::nullopt;
    const QString name = uploadName(QFileInfo(*path).fileName(), now);
    std::optional<QString> stored;
    for (qint64 offset = 0; offset < size;) {
        // The file is reopened for every piece and closed before the request, so no handle is held
        // while the request blocks.
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
            break;
        const QByteArray piece = file.read(kPieceSize);
        file.close();
        if (piece.isEmpty())
            break; // the file ended before its size: nothing more to send
        const HttpResponse response =
            HttpTransport::perform(ChunkedUpload::pieceRequest(pieceUrl(name, offset), piece));
        // A failed piece is not sent again: offset still advances, and the result is the path
        // named by a later reply. A 250,000-byte file goes as 102,400, 102,400 and 45,200 bytes at
        // offsets 0, 102400 and 204800.
        if (response.ok && response.status == 200) {
            if (auto found = ChunkedUpload::storedPathText(ChunkedUpload::reportedPath(response.body)))
                stored = found;
        }
        offset += piece.size();
    }
    return stored;
}

QVariantMap submissionForm(const Snapshot &s, const QString &categoryId, const QString &areaId,
                           const QStringList &paths)
{
    QVariantMap form{{QStringLiteral("act"), QStringLiteral("zorv")},
                     {QStringLiteral("op"), QStringLiteral("addts")},
                     {QStringLiteral("type"), categoryId},
                     {QStringLiteral("category"), areaId},
                     {QStringLiteral("tname"), s.name},
                     {QStringLiteral("memo"), s.phone},
                     {QStringLiteral("title"), s.title},
                     {QStringLiteral("content"), s.content}};
    // Numbering starts at 1, so paths[0] goes under img1.
    for (int i = 0; i < paths.size(); ++i)
        form.insert(QStringLiteral("img%1").arg(i + 1), paths.at(i));
    return form;
}

bool isAccepted(const std::optional<QJsonValue> &reply)
{
    if (!reply || !reply->isObject())
        return false;
    const JsonView v(*reply);
    // A missing reply or a non-object reply counts as refused. Otherwise both the success check
    // and the exact message text are needed.
    return v.succeeded() && v.text(QStringLiteral("message")) == QLatin1String("success");
}

QStringList fetchNames(bool categories)
{
    const auto reply = NetRequestUtils::requestServerByPost(
        AppConfig::instance().boardScriptUrl(),
        {{QStringLiteral("act"), QStringLiteral("zorv")},
         {QStringLiteral("op"), categories ? QStringLiteral("types") : QStringLiteral("areas")}});
    // The lock covers only the parsing, which writes the tables, and not the blocking request
    // before it.
    const QMutexLocker locker(&sndLookupLock());
    return categories ? DictionaryToModelParse::DictToModel_ComplainCategoryData(reply)
                      : DictionaryToModelParse::DictToModel_ComplainAreaData(reply);
}

Outcome submit(const Snapshot &snapshot, const QStringList &paths)
{
    std::optional<ComplainAreaModel> category, area;
    {
        const QMutexLocker locker(&sndLookupLock());
        // Both lookups run under one lock, so a concurrent fetchNames cannot replace a table
        // between them.
        category = DBUtils::getComplainCategoryListItemByName(snapshot.categoryName);
        area = DBUtils::getComplainAreaListItemByName(snapshot.areaName);
    }
    // A row that is found but has no ID counts as unknown too.
    if (!category || !area || !category->ID || !area->ID)
        return Outcome::NoIds;
    const auto reply = NetRequestUtils::requestServerByPost(
        AppConfig::instance().boardScriptUrl(), submissionForm(snapshot, *category->ID, *area->ID, paths));
    if (!isAccepted(reply))
        return Outcome::Refused;
    // Only an accepted submission marks the tip-off sent in the store.
    ComplainsStore::markSent(snapshot.cId);
    return Outcome::Sent;
}

namespace {
QMutex &sndSendingLock()
{
    static QMutex lock;
    return lock;
}
QSet<QString> &sndSending()
{
    static QSet<QString> ids;
    return ids;
}
Outcome sndUploadAll(const Snapshot &snapshot);
}

bool isSending(const QString &cId)
{
    const QMutexLocker locker(&sndSendingLock());
    return sndSending().contains(cId);
}

Outcome uploadAction(const Snapshot &snapshot)
{
    {
        const QMutexLocker locker(&sndSendingLock());
        // The cId stays in the set exactly while sndUploadAll runs, whichever outcome it returns.
        sndSending().insert(snapshot.cId);
    }
    const Outcome outcome = sndUploadAll(snapshot);
    const QMutexLocker locker(&sndSendingLock());
    sndSending().remove(snapshot.cId);
    return outcome;
}

namespace {
Outcome sndUploadAll(const Snapshot &snapshot)
{
    const QList<ContributionTask> tasks = ComplainsStore::tasksOf(snapshot.cId);
    if (tasks.isEmpty())
        return Outcome::UploadFailed;
    QStringList paths;
    for (const ContributionTask &task : tasks) {
        // A state whose leading number is not 0 marks a row that already went up. Its recorded
        // server path is reused without uploading it again.
        if (TextNumbers::leadingInt(task.uploadstate.value_or(QString())) != 0) {
            paths << task.serverfileUrl.value_or(QString());
            continue;
        }
        const auto path = upLoading(task);
        if (!path)
            continue;
        // The path is written to the store at once, before the remaining files are tried.
        ComplainsStore::markTaskUploaded(task._id, *path);
        paths << *path;
    }
    // One failed upload leaves the list short, so nothing is submitted. A tip-off with no rows has
    // already failed above.
    if (paths.size() != tasks.size())
        return Outcome::UploadFailed;
    return submit(snapshot, paths);
}

}

}
