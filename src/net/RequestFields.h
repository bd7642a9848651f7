#pragma once

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>

// Form fields that several requests take from the preferences and the device, read at call time.
namespace RequestFields {

// Preference `UID`, or "" when nobody is signed in.
QString userId();
// The vendor identifier as text, or "" when the platform has none.
QString deviceId();
// The stored place words `country`, `province`, `city`, `thoroughfare`, `subThoroughfare`,
// each only when stored, nothing between them; "" when none is stored.
QString placeText();
// `xindex` / `yindex` from the stored longitude and latitude, each only when stored.
void putPosition(QVariantMap &form);
// Puts `value` under `key` only when it is set.
void putWhenSet(QVariantMap &form, const QString &key, const std::optional<QString> &value);
void putWhenSet(QVariantMap &form,
                std::initializer_list<std::pair<const char *, const std::optional<QString> &>> fields);

}
