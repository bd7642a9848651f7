/*
 * Turns reply bytes into one JSON value in three steps: charsetOf picks the charset from the
 * Content-Type, decodeText turns the bytes into text, and parseJson swaps lone surrogate escapes
 * before handing the text to Qt's reader. decode chains the three; each function keeps no state
 * and can also be called alone.
 */
#include "net/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace ReplyDecoder {
namespace {

// The decoded text is thrown away; the decoder is run only to learn whether any byte sequence was
// invalid.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    Q_UNUSED(s);
    return !dec.hasError();
}

std::optional<QString> viaIconv(const QByteArray &body, const QByteArray &charset)
{
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == iconv_t(-1))
        return std::nullopt;
    // Four output bytes per input byte plus some slack, so the output buffer is sized from the
    // body alone.
    std::vector<char> out(size_t(body.size()) * 4 + 16);
    char *in = const_cast<char *>(body.constData());
    size_t inLeft = size_t(body.size());
    char *o = out.data();
    size_t outLeft = out.size();
    QByteArray result;
    while (inLeft > 0) {
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        if (rc != size_t(-1))
            break;
        // On an invalid or cut-off sequence, what was converted so far is kept, the buffer is
        // reset and one input byte is skipped: a stray byte inside a GBK body gives one
        // replacement character, and conversion goes on at the next byte. Any other error ends the
        // loop with what was converted.
        if (errno == EILSEQ || errno == EINVAL) {
            // An undecodable byte: keep going with a replacement character.
            result.append(out.data(), o - out.data());
            result.append("\xEF\xBF\xBD");
            o = out.data();
            outLeft = out.size();
            ++in;
            --inLeft;
        } else {
            break;
        }
    }
    result.append(out.data(), o - out.data());
    iconv_close(cd);
    return QString::fromUtf8(result);
}
}

// Takes the first `charset=` parameter in any case, strips its quotes and lowercases it:
// `text/html; Charset="GBK"` gives `gbk`; with no such parameter the result is empty.
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray cs = p.mid(8).trimmed();
            if (cs.size() >= 2 && (cs.startsWith('"') || cs.startsWith('\'')))
                cs = cs.mid(1, cs.size() - 2);
            return cs.toLower();
        }
    }
    return {};
}

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray cs = charsetOf(contentType);
    // UTF-8 is taken only when every sequence is valid, so a Latin-1 body with accented bytes is
    // not turned into replacement characters.
    if (cs.isEmpty())
        return isValidUtf8(body) ? QString::fromUtf8(body) : QString::fromLatin1(body);
    if (cs == "utf-8" || cs == "utf8")
        return QString::fromUtf8(body);
    if (cs == "iso-8859-1" || cs == "latin1" || cs == "iso8859-1" || cs == "us-ascii")
        return QString::fromLatin1(body);
    if (auto s = viaIconv(body, cs))
        return *s;
    return QString::fromLatin1(body);
}

namespace {
int hexValue(QStringView s)
{
    bool ok = false;
    const int v = s.toString().toInt(&ok, 16);
    return ok ? v : -1;
}
}

QString replaceLoneSurrogateEscapes(const QString &text)
{
    if (!text.contains(QStringLiteral("\\u"), Qt::CaseInsensitive))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // A backslash is consumed together with the character after it, so an escaped backslash
    // followed by `u` is copied as it stands and not read as an escape.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next != u'u' || i + 6 > n) {
            out += c;
            out += next;
            ++i;
            continue;
        }
        const int unit = hexValue(QStringView(text).mid(i + 2, 4));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate must be followed by a low surrogate escape.
            const bool paired = i + 12 <= n && text.at(i + 6) == u'\\' && text.at(i + 7) == u'u'
                && [&] { const int low = hexValue(QStringView(text).mid(i + 8, 4)); return low >= 0xDC00 && low <= 0xDFFF; }();
            if (paired) {
                out += QStringView(text).mid(i, 12);
                i += 11;
            } else {
                out += QStringLiteral("\\uFFFD");
                i += 5;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            out += QStringLiteral("\\uFFFD");
            i += 5;
        } else {
            out += QStringView(text).mid(i, 6);
            i += 5;
        }
    }
    return out;
}

std::optional<QJsonValue> parseJson(const QString &input)
{
    const QString text = replaceLoneSurrogateEscapes(input);
    // Wrapping the text in a list lets Qt's reader take a bare value at the top level too.
    const QByteArray wrapped = "[" + text.toUtf8() + "]";
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray a = doc.array();
    // The text `1, 2` parses inside the brackets as two elements, and an empty text as none; both
    // are refused.
    if (a.size() != 1)
        return std::nullopt;
    return a.at(0);
}

std::optional<QJsonValue> decode(const QByteArray &body, const QByteArray &contentType)
{
    if (body.trimmed().isEmpty())
        return std::nullopt;
    return parseJson(decodeText(body, contentType));
}

}
