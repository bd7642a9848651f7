#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>

// Turns a reply body into JSON. The text is decoded in the charset the Content-Type names (GBK
// and the other Chinese charsets through iconv); with no charset named, a body that is valid
// UTF-8 is read as UTF-8 and anything else as ISO-8859-1; an unknown charset reads as
// ISO-8859-1. Lone surrogate escapes parse as U+FFFD. A top-level list or bare value is
// returned as parsed; a body that is not JSON gives nothing.
namespace ReplyDecoder {
QString decodeText(const QByteArray &body, const QByteArray &contentType);
std::optional<QJsonValue> parseJson(const QString &text);
// Qt's reader keeps an unpaired surrogate escape as is; the app wants U+FFFD in its place.
QString replaceLoneSurrogateEscapes(const QString &text);
std::optional<QJsonValue> decode(const QByteArray &body, const QByteArray &contentType);
QByteArray charsetOf(const QByteArray &contentType);
}
