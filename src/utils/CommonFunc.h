#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Base64 texts and the phone-number checks of the forms.
class CommonFunc
{
public:
    // "" for an empty text, else the Base64 of its UTF-8 bytes.
    static QString base64StringFromText(const QString &text);
    // "" for an empty text; nothing when the text does not decode or the bytes are not UTF-8.
    static std::optional<QString> textFromBase64String(const QString &base64);

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    static QString base64EncodedStringFrom(const QByteArray &data);
    // Lenient decoder: ASCII only, white space and "=" are skipped wherever they stand, any other
    // character outside the alphabet fails, and so does a lone character left over at the end.
    static std::optional<QByteArray> dataWithBase64EncodedString(const QString &base64);

    // Mobile number, else landline number (whole-text match).
    static bool validateMobile(const QString &mobile);

    // Single DES, ECB mode, PKCS#7 padding, keyed with the first 8 UTF-8 bytes of `key` (a
    // shorter key is padded with zero bytes). Weak; kept only for data that already uses it, not
    // for anything new. Nothing on failure.
    static std::optional<QByteArray> DESEncrypt(const QByteArray &data, const QString &key);
    static std::optional<QByteArray> DESDecrypt(const QByteArray &data, const QString &key);
};
