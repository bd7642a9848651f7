/*
 * Reads the user id, the device's vendor id, and the stored place and position at each call, and
 * puts optional values into request forms only when they are set.
 */
#include "net/RequestFields.h"

#include "net/SignInState.h"

#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Preferences.h"

namespace RequestFields {

QString userId() { return SignInState::userId(); }

QString deviceId() { return DeviceIdentifiers::vendorId(); }

QString placeText()
{
    const Preferences &prefs = Preferences::instance();
    QString place;
    // The words are joined in this fixed order with nothing between them: with country A and city
    // C stored and no province, the result is `AC`.
    for (const char *key : {"country", "province", "city", "thoroughfare", "subThoroughfare"}) {
        const QString name = QString::fromLatin1(key);
        if (prefs.contains(name))
            place += prefs.string(name);
    }
    return place;
}

void putPosition(QVariantMap &form)
{
    const Preferences &prefs = Preferences::instance();
    if (prefs.contains(QStringLiteral("curLongitude")))
        form.insert(QStringLiteral("xindex"), prefs.string(QStringLiteral("curLongitude")));
    if (prefs.contains(QStringLiteral("curLatitude")))
        form.insert(QStringLiteral("yindex"), prefs.string(QStringLiteral("curLatitude")));
}

void putWhenSet(QVariantMap &form, const QString &key, const std::optional<QString> &value)
{
    // A value that is set but empty is still inserted; only nullopt is left out.
    if (value)
        form.insert(key, *value);
}

void putWhenSet(QVariantMap &form,
                std::initializer_list<std::pair<const char *, const std::optional<QString> &>> fields)
{
    for (const auto &[key, value] : fields)
        putWhenSet(form, QString::fromLatin1(key), value);
}

}
