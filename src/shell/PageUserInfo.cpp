/*
 * Builds the JSON texts the script bridge hands to partner pages: a user record and a location
 * record. Each record is written member by member in a fixed order through orderedObject, and the
 * JSON writer escapes every value. Both records first check the page against AppConfig's trusted
 * pages, and any other page gets the "status":"0" form. code() hashes the configured prefix and
 * suffix around the vendor identifier.
 */
#include "shell/PageUserInfo.h"

#include "net/SignInState.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Preferences.h"
#include "utils/ApplicationUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {
// A text as a JSON string literal, written by the JSON writer.
QString jsonString(const QString &text)
{
    // QJsonDocument cannot hold a bare string, so the text goes into a one-element array; the
    // compact form is `["..."]`, and dropping its first and last byte leaves the quoted, escaped
    // literal, e.g. a"b → ["a\"b"] → "a\"b".
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact); // ["..."]
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

// Pages read the members in this order, so they are written in it; quotes and backslashes in
// values stay inside their text.
QString orderedObject(std::initializer_list<std::pair<const char *, QString>> members)
{
    // With no members the result is "{}".
    QStringList parts;
    for (const auto &[key, value] : members)
        parts << jsonString(QString::fromLatin1(key)) + u':' + jsonString(value);
    return u'{' + parts.join(u',') + u'}';
}

QString pref(const char *key) { return Preferences::instance().string(QString::fromLatin1(key)); }
}

bool PageUserInfo::isTrustedPage(const QUrl &page) { return AppConfig::instance().isTrustedPage(page); }

bool PageUserInfo::isSignedIn() { return !SignInState::userName().isEmpty(); }

// When neither part is configured it returns an empty text and does not hash the vendor identifier
// on its own.
QString PageUserInfo::code()
{
    const QString prefix = AppConfig::instance().value(QStringLiteral("PAGE_CODE_PREFIX"));
    const QString suffix = AppConfig::instance().value(QStringLiteral("PAGE_CODE_SUFFIX"));
    if (prefix.isEmpty() && suffix.isEmpty())
        return {};
    return ApplicationUtils::md5(prefix + DeviceIdentifiers::vendorId() + suffix);
}

QString PageUserInfo::userJson(const QUrl &page)
{
    // An untrusted page gets no code and no deviceid either, not just no user.
    if (!isTrustedPage(page))
        return orderedObject({{"uid", {}}, {"username", {}}, {"token", {}}, {"code", {}}, {"deviceid", {}},
                              {"status", QStringLiteral("0")}});
    const QString deviceid = DeviceIdentifiers::vendorId().toUpper();
    // A trusted page with nobody signed in still gets code and deviceid, with status "0".
    if (!isSignedIn())
        return orderedObject({{"uid", {}}, {"username", {}}, {"token", {}}, {"code", code()}, {"deviceid", deviceid},
                              {"status", QStringLiteral("0")}});
    return orderedObject({{"uid", SignInState::userId()}, {"username", SignInState::userName()}, {"token", SignInState::token()},
                          {"code", code()}, {"deviceid", deviceid}, {"status", QStringLiteral("1")}});
}

QString PageUserInfo::locationJson(const QUrl &page, double latitude, double longitude)
{
    const bool trusted = isTrustedPage(page);
    // Zeroing both makes an untrusted page read status "0" and coordinates "0.000000"; a trusted
    // page whose latitude is exactly 0 also reads status "0".
    if (!trusted)
        latitude = longitude = 0;
    // "%f" prints six decimals, e.g. 31.2304 → "31.230400".
    return orderedObject({{"cityname", trusted ? pref("locality") : QString()},
                          {"latitude", QString::asprintf("%f", latitude)},
                          {"longitude", QString::asprintf("%f", longitude)},
                          {"status", latitude != 0 ? QStringLiteral("1") : QStringLiteral("0")}});
}
