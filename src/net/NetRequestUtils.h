#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

// The one form post of the app. BLOCKING: returns when the reply is complete, the connection
// failed, or 10 s passed without data moving. Call it on the global queue (Dispatch::global)
// and take the result to the main thread.
class NetRequestUtils
{
public:
    // Posts `form` (texts or numbers, sent as their text form) URL-encoded in UTF-8 to `url` and
    // returns the reply parsed as JSON whatever the HTTP status, or nothing on any failure.
    static std::optional<QJsonValue> requestServerByPost(const QString &url, const QVariantMap &form);

    // Whether the group's portal host is reachable now. Never blocks.
    static bool isConnectionAvailable();

    // The URL-encoded body of a form (UTF-8, every reserved character escaped).
    static QByteArray encodeForm(const QVariantMap &form);
    // The text form of a form value: texts as they are, numbers as decimal text.
    static QString formValueText(const QVariant &value);
};
