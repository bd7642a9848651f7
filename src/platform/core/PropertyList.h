#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// XML property lists (dictionaries of texts, numbers, booleans, lists and dictionaries).
namespace PropertyList {
// Nothing when the file is missing or is not a dictionary property list.
std::optional<QVariantMap> read(const QString &path);
// Written atomically (a temporary file renamed into place), readable and writable by the owner
// alone from the moment the file exists: the lists of the data folder hold the signed-in user's
// record among others.
bool write(const QString &path, const QVariantMap &map);
QByteArray toXml(const QVariantMap &map);
std::optional<QVariantMap> fromXml(const QByteArray &xml);
}
