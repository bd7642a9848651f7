/*
 * Builds the pieces of a chunked picture upload and reads the server's replies. A caller splits
 * the encoded bytes with pieces, then for each piece builds its address with pieceUrl and its POST
 * with pieceRequest. Each reply body goes through reportedPath, and storedPathText turns the path
 * that was kept into text. Nothing here sends data or keeps state between calls; the settings come
 * from AppConfig each time an address is built.
 */
#include "net/ChunkedUpload.h"

#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

namespace ChunkedUpload {

QList<Piece> pieces(qsizetype size)
{
    QList<Piece> out;
    // For example, 250,000 bytes give {0, 102400}, {102400, 102400} and {204800, 45600}. A size of
    // zero or less gives no pieces.
    for (qsizetype start = 0; start < size; start += kPieceSize)
        out.append({start, std::min(kPieceSize, size - start)});
    return out;
}

QString pieceUrl(bool photoPost, const QString &fileName, qsizetype start)
{
    const AppConfig &config = AppConfig::instance();
    const QString token = QString::fromLatin1(QUrl::toPercentEncoding(config.boardToken()));
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    // The first arg fills %1 and %2 with the script address and version. The markers %3 to %6 are
    // left in place for the second call.
    const QString query = photoPost
        ? QStringLiteral("%1?action=set_cenying_upload&version=%2&token=%3&op=uppic&FileName=%4&start=%5&type=%6")
              .arg(config.contentScriptUrl(), config.contentVersion())
        : QStringLiteral("%1?act=qel&version=%2&token=%3&op=uppic&FileName=%4&start=%5&type=%6")
              .arg(config.boardScriptUrl(), config.boardVersion());
    // The multi-argument arg replaces the lowest markers left (%3 to %6) in one pass, so the
    // percent signs in the encoded token and name are not read as markers.
    return query.arg(token, name, QString::number(start), QStringLiteral("1"));
}

HttpRequest pieceRequest(const QString &url, const QByteArray &bytes)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = bytes;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    // The piece's whole exchange, and its connection, are each bounded by kPieceTimeoutMs.
    request.idleTimeoutMs = 0;
    request.totalTimeoutMs = kPieceTimeoutMs;
    request.connectTimeoutMs = kPieceTimeoutMs;
    return request;
}

std::optional<QJsonValue> reportedPath(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // Invalid UTF-8 or an empty body is refused before any JSON is read.
    if (utf8.hasError() || text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + text + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    std::optional<QJsonValue> path;
    // Later matches overwrite earlier ones. For
    // "{\"status\":1,\"imgPath\":\"a\"},{\"status\":1,\"imgPath\":\"b\"}" the answer is "b"; an
    // element with another status leaves the answer as it was.
    for (const QJsonValue &element : doc.array()) {
        const JsonView v(element);
        if (v.isObject() && v["status"].text() == QLatin1String("1") && v.contains(QStringLiteral("imgPath")))
            path = element.toObject().value(QStringLiteral("imgPath"));
    }
    return path;
}

std::optional<QString> storedPathText(const std::optional<QJsonValue> &path)
{
    // Absent, JSON null and undefined all mean no stored picture.
    if (!path || path->isNull() || path->isUndefined())
        return std::nullopt;
    return JsonView(*path).text();
}

}
