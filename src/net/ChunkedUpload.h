#pragma once

#include "net/HttpTransport.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The wire side of the picture upload: an encoded picture goes up in pieces of 102,400 bytes,
// each its own octet-stream POST naming the file and the piece's offset in the query; the
// server joins the pieces by name and offset and names the stored picture in its replies.
namespace ChunkedUpload {

constexpr qsizetype kPieceSize = 102400;
// The platform's default request time-out, applied to each piece as a whole.
constexpr int kPieceTimeoutMs = 60000;

struct Piece
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Piece &) const = default;
};

// The pieces of an encoding of `size` bytes; none for an empty one.
QList<Piece> pieces(qsizetype size);

// Address of one piece: the board script for board submissions, the content script for
// photo posts. The file name is percent-encoded.
QString pieceUrl(bool photoPost, const QString &fileName, qsizetype start);

HttpRequest pieceRequest(const QString &url, const QByteArray &bytes);

// What one piece's reply says about the stored picture. The body is read as UTF-8 and wrapped
// in brackets, so one object and several comma-separated objects both read as a list. The
// last element whose `status` reads "1" and that carries `imgPath` gives the answer (a JSON
// null included); nothing when no element does or the body does not read.
std::optional<QJsonValue> reportedPath(const QByteArray &body);

// A remembered path that names a stored picture (not JSON null), as text.
std::optional<QString> storedPathText(const std::optional<QJsonValue> &path);

}
