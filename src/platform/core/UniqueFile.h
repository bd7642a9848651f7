#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Files that must never take the place of another one, such as pictures under made-up names.
namespace UniqueFile {
// Writes `data` in `folder` under the first name from `nextName` that no file has yet. The name
// is claimed by an exclusive create, then filled through a temporary file renamed over it, so a
// reader never sees half a file. The path written, or an empty text when the folder is missing,
// `attempts` names were all taken, or the write failed (the claimed name is then given back).
QString write(const QString &folder, const std::function<QString()> &nextName, const QByteArray &data,
              int attempts = 32);
}
