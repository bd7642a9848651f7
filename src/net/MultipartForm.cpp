/*
 * Builds a multipart/form-data body in memory: each text field, then each file read whole, becomes
 * one part opened by a boundary line, and a closing boundary ends the body. The boundary from
 * newBoundary is both what contentType names and what body separates parts with, so callers must
 * pass the same value to each.
 */
#include "net/MultipartForm.h"

#include "net/NetRequestUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace MultipartForm {

namespace {
// Part headers must not be broken out of by a quote or a line break in a name.
QByteArray headerSafe(const QString &text)
{
    QByteArray out = text.toUtf8();
    // A name such as a"b followed by a line break becomes a%22b%0A, so the Content-Disposition
    // line keeps its quotes and stays one line.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}
}

// Id128 gives 32 hex digits without braces or dashes.
QByteArray newBoundary() { return "----qiyu" + QUuid::createUuid().toString(QUuid::Id128).toLatin1(); }

QByteArray contentType(const QByteArray &boundary) { return "multipart/form-data; boundary=" + boundary; }

std::optional<QByteArray> body(const QVariantMap &form, const QVariantMap &files, const QByteArray &boundary)
{
    QByteArray out;
    for (auto it = form.begin(); it != form.end(); ++it) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(it.key())
            + "\"\r\n\r\n" + NetRequestUtils::formValueText(it.value()).toUtf8() + "\r\n";
    }
    // The type is chosen from the file name's extension alone.
    static const QMimeDatabase mimes;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = it.value().toString();
        QFile file(path);
        // One file that cannot be opened voids the whole body; the parts built so far are dropped.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(it.key())
            + "\"; filename=\"" + headerSafe(QFileInfo(path).fileName()) + "\"\r\nContent-Type: "
            + mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8() + "\r\n\r\n"
            + file.readAll() + "\r\n";
    }
    // The final delimiter carries two trailing dashes.
    out += "--" + boundary + "--\r\n";
    return out;
}

}
