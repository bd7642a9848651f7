#pragma once

#include <QColor>
#include <QString>

// The upload cache folders and hex colour texts.
class FileExistUtil
{
public:
    // Creates "upload" and "ImageCaches" in the caches folder unless they already stand.
    static void checkComplainsImageCache();

    // "#rrggbb" or "0Xrrggbb" (blanks around and letter case ignored) → that opaque colour;
    // anything else → the clear colour. A pair that does not start with a hex digit reads 0.
    static QColor colorWithHexString(const QString &hex);

    // A name that stays inside the folder it is joined to: not empty, no "/" and no "..".
    static bool isPlainFileName(const QString &name);
    // Writes `data` to `path` through a temporary file renamed into place.
    static bool writeFileAtomically(const QString &path, const QByteArray &data);
};
