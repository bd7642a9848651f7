/*
 * Keeps uploaded pictures in DemoContent's state as base64 text per file name, under
 * "uploads.files". receivePiece checks the query, asks uploadPieceRefused whether the picture was
 * marked by refusePicture, writes the piece into the file's bytes at its offset, and registers a
 * path that serves the current bytes. refusePicture stores the leading bytes and clears the
 * remembered verdicts, so it takes effect for attempts that start afterwards. file() reads the
 * stored bytes back.
 */
#include "server/UploadStore.h"

#include "server/DemoContent.h"

#include <QJsonObject>

namespace UploadStore {

namespace {
// Compared with the "token" query item only when needsToken is true.
const QString kToken = QStringLiteral("rudoMintGap");
const QString kRefusedPicture = QStringLiteral("uploads.refusePicture");
const QString kRefusedNames = QStringLiteral("uploads.refusedNames");
const QString kFiles = QStringLiteral("uploads.files");

// Whether the refused picture is this piece's: known from the piece at offset 0, which starts
// every attempt, and remembered for the later pieces of its name.
bool uploadPieceRefused(DemoContent &content, const QString &fileName, qsizetype start, const QByteArray &body)
{
    // Missing or empty state decodes to no bytes, which turns refusal off.
    const QByteArray leading = QByteArray::fromBase64(content.state(kRefusedPicture).toString().toLatin1());
    if (leading.isEmpty())
        return false;
    QJsonObject names = content.state(kRefusedNames).toObject();
    // A later piece starts mid-file and cannot be matched against the leading bytes, so it follows
    // the verdict stored for its name at offset 0. A name with no verdict passes.
    if (start != 0)
        return names.contains(fileName);
    // Every offset-0 piece decides again, so a name reused for a different picture loses its
    // earlier refusal.
    const bool refused = body.startsWith(leading);
    if (refused)
        names.insert(fileName, true);
    else
        names.remove(fileName);
    content.setState(kRefusedNames, names);
    return refused;
}

// numeric chooses status 1/0 as a number, otherwise "1"/"0" as text. The detail goes under
// "imgPath" when stored and under "message" when refused.
StandInReply statusReply(bool numeric, bool stored, const QString &detail)
{
    QJsonObject reply;
    if (numeric)
        reply.insert(QStringLiteral("status"), stored ? 1 : 0);
    else
        reply.insert(QStringLiteral("status"), stored ? QStringLiteral("1") : QStringLiteral("0"));
    reply.insert(stored ? QStringLiteral("imgPath") : QStringLiteral("message"), detail);
    return StandInReply::json(reply);
}
}

QString storedPath(const QString &folder, const QString &fileName)
{
    // Folder "baoliao" with file "abc" gives "/uploadfile/baoliao/abc.jpg"; the extension is
    // always .jpg.
    return QStringLiteral("/uploadfile/%1/%2.jpg").arg(folder, fileName);
}

void refusePicture(DemoContent &content, const QByteArray &leading)
{
    content.setState(kRefusedPicture, QString::fromLatin1(leading.toBase64()));
    // Clears the verdicts remembered for the previous picture.
    content.setState(kRefusedNames, QJsonObject());
}

QByteArray file(const DemoContent &content, const QString &fileName)
{
    // An unknown name decodes to empty bytes.
    return QByteArray::fromBase64(content.state(kFiles).toObject().value(fileName).toString().toLatin1());
}

StandInReply receivePiece(StandInServer &server, DemoContent &content, const RecordedRequest &request,
                          const QString &folder, bool numericStatus, bool needsToken)
{
    const QString fileName = request.queryItems.value(QStringLiteral("FileName"));
    bool startOk = false;
    const qsizetype start = request.queryItems.value(QStringLiteral("start")).toLongLong(&startOk);
    // Refuses a wrong token where one is needed, an empty name, a non-numeric or negative offset,
    // an offset above 64 MiB, or an empty body.
    if ((needsToken && request.queryItems.value(QStringLiteral("token")) != kToken) || fileName.isEmpty() || !startOk || start < 0
        || start > 64 * 1024 * 1024 || request.body.isEmpty())
        return statusReply(numericStatus, false, QStringLiteral("参数错误"));
    if (uploadPieceRefused(content, fileName, start, request.body))
        return statusReply(numericStatus, false, QStringLiteral("上传失败,请重试"));

    QJsonObject files = content.state(kFiles).toObject();
    // A piece at offset 0 starts the file afresh: a new attempt under the same name.
    QByteArray bytes = start == 0 ? QByteArray() : QByteArray::fromBase64(files.value(fileName).toString().toLatin1());
    // A piece that lands past the end grows the file with zero bytes. With 100 bytes stored, a
    // 50-byte piece at 200 gives 250 bytes, and bytes 100–199 are zero.
    if (bytes.size() < start + request.body.size())
        bytes.resize(start + request.body.size(), '\0');
    // Overwrites in place, so a resent piece replaces the earlier bytes at that offset.
    bytes.replace(start, request.body.size(), request.body);
    files.insert(fileName, QString::fromLatin1(bytes.toBase64()));
    content.setState(kFiles, files);

    const QString path = storedPath(folder, fileName);
    // Registered on every accepted piece. The handler reads the state when the picture is
    // requested, so it serves the latest bytes.
    server.onPath(path, [&content, fileName](const RecordedRequest &) {
        return StandInReply::raw(file(content, fileName), "image/jpeg");
    });
    return statusReply(numericStatus, true, path);
}

}
