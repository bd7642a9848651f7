/*
 * Implements Base64 encoding through Qt and a hand-written lenient decoder driven by a lazily
 * built reverse table. It also holds the phone checks by regular expression. DES-ECB runs through
 * OpenSSL: desCipher fetches the cipher once from a private library context. desCrypt then builds
 * an 8-byte key, runs one init, update and final pass, and frees the cipher context whatever the
 * result.
 */
#include "utils/CommonFunc.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qint8 kInvalid = -1;

// Filled once per process; a function-local static makes the first fill safe across threads.
const std::array<qint8, 256> &reverseTable()
{
    static const std::array<qint8, 256> table = [] {
        std::array<qint8, 256> t;
        // Every byte outside the 64-character alphabet maps to kInvalid, so the decoder rejects it
        // with one lookup.
        t.fill(kInvalid);
        for (int i = 0; i < 64; ++i)
            t[uchar(kAlphabet[i])] = qint8(i);
        return t;
    }();
    return table;
}

bool isSkipped(char16_t c)
{
    return c == u'=' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// DES lives in OpenSSL's legacy provider; it is loaded into a private library context so the
// rest of the process (TLS of the HTTP client) keeps the default set of algorithms.
EVP_CIPHER *desCipher()
{
    // Made once per process. If loading fails, the result is null, and every later call sees that
    // same null.
    static EVP_CIPHER *cipher = [] () -> EVP_CIPHER * {
        OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
        if (!ctx || !OSSL_PROVIDER_load(ctx, "legacy") || !OSSL_PROVIDER_load(ctx, "default"))
            return nullptr;
        return EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    }();
    return cipher;
}

std::optional<QByteArray> desCrypt(const QByteArray &data, const QString &key, bool encrypt)
{
    EVP_CIPHER *cipher = desCipher();
    if (!cipher)
        return std::nullopt;
    // Zero-initialised, so keys shorter than 8 bytes end in zero bytes and longer ones are cut to
    // 8.
    std::array<unsigned char, 8> keyBytes{};
    const QByteArray utf8 = key.toUtf8();
    std::copy_n(utf8.constData(), std::min<qsizetype>(utf8.size(), 8), keyBytes.begin());

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return std::nullopt;
    // One extra 8-byte block of room holds the padding block that encryption appends.
    QByteArray out(data.size() + 8, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    const bool ok = EVP_CipherInit_ex2(ctx, cipher, keyBytes.data(), nullptr, encrypt ? 1 : 0, nullptr) == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &written,
                            reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    // Shrinks to what update and final wrote together; on decryption this drops the padding.
    out.resize(written + last);
    return out;
}

}

QString CommonFunc::base64StringFromText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return base64EncodedStringFrom(text.toUtf8());
}

std::optional<QString> CommonFunc::textFromBase64String(const QString &base64)
{
    // Empty input gives an empty text rather than nothing.
    if (base64.isEmpty())
        return QString();
    const auto data = dataWithBase64EncodedString(base64);
    if (!data)
        return std::nullopt;
    // A stateless decoder checks the whole buffer, and any invalid UTF-8 sequence sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString CommonFunc::base64EncodedStringFrom(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> CommonFunc::dataWithBase64EncodedString(const QString &base64)
{
    const auto &table = reverseTable();
    QByteArray out;
    out.reserve(base64.size() * 3 / 4 + 3);
    quint32 group = 0;
    int inGroup = 0;
    for (const QChar qc : base64) {
        const char16_t c = qc.unicode();
        // Checked before the lookup, so the 256-entry table is never indexed out of range.
        if (c > 0x7f)
            return std::nullopt;
        if (isSkipped(c))
            continue;
        const qint8 value = table[c];
        if (value == kInvalid)
            return std::nullopt;
        // Each character adds 6 bits; four give 24 bits, which are emitted as three bytes from
        // high to low.
        group = (group << 6) | quint32(value);
        if (++inGroup == 4) {
            out.append(char(group >> 16));
            out.append(char(group >> 8));
            out.append(char(group));
            group = 0;
            inGroup = 0;
        }
    }
    // Two leftovers hold 12 bits, one byte after dropping 4; "QQ" gives 16<<6|16 = 1040, and
    // 1040>>4 = 65. Three leftovers hold 18 bits, two bytes after dropping 2. One holds only 6
    // bits, too few for a byte.
    switch (inGroup) {
    case 1:
        return std::nullopt;
    case 2:
        out.append(char(group >> 4));
        break;
    case 3:
        out.append(char(group >> 10));
        out.append(char(group >> 2));
        break;
    default:
        break;
    }
    return out;
}

bool CommonFunc::validateMobile(const QString &mobile)
{
    // Eleven digits in all: a 1, a second digit from 1 to 8, any third digit, then eight more
    // digits.
    static const QRegularExpression kMobile(QRegularExpression::anchoredPattern(QStringLiteral(
        "^1(1[0-9]|2[0-9]|3[0-9]|4[0-9]|5[0-9]|6[0-9]|7[0-9]|8[0-9])\\d{8}$")));
    // Landline: a 0, then 10, a 2 with one digit, or any three digits, then 7 or 8 digits.
    static const QRegularExpression kLandline(
        QRegularExpression::anchoredPattern(QStringLiteral("^0(10|2[0-9]|\\d{3})\\d{7,8}$")));
    return kMobile.match(mobile).hasMatch() || kLandline.match(mobile).hasMatch();
}

std::optional<QByteArray> CommonFunc::DESEncrypt(const QByteArray &data, const QString &key)
{
    return desCrypt(data, key, true);
}

std::optional<QByteArray> CommonFunc::DESDecrypt(const QByteArray &data, const QString &key)
{
    return desCrypt(data, key, false);
}
