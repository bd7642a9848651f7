#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// XML property lists (dictionaries of texts, numbers, booleans, lists and dictionaries).
namespace PropertyList {
// Nothing when the file is missing or is not a dictionary property list.
std::optional<QVariantMap> read(const QString &path);
enum class Access { Default, OwnerOnly };
// Written atomically (a temporary file renamed into place). OwnerOnly files (the signed-in
// user's record) are readable and writable by the owner alone from the moment they exist.
bool write(const QString &path, const QVariantMap &map, Access access = Access::Default);
QByteArray toXml(const QVariantMap &map);
std::optional<QVariantMap> fromXml(const QByteArray &xml);
}
