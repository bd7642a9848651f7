/*
 * Claims a fresh name in a folder with an exclusive create, then fills it through QSaveFile so the
 * content appears in one rename.
 */
#include "platform/core/UniqueFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace UniqueFile {

QString write(const QString &folder, const std::function<QString()> &nextName, const QByteArray &data, int attempts)
{
    if (!QFileInfo(folder).isDir())
        return {};
    for (int i = 0; i < attempts; ++i) {
        const QString name = nextName();
        // Names that would leave the folder or name the folder itself are skipped, and they still
        // use up an attempt.
        if (name.isEmpty() || name.contains(u'/') || name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        const QString path = folder + u'/' + name;
        QFile claim(path);
        // NewOnly fails when the name exists, so an existing file is never opened; the next name
        // is tried.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        claim.close();
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit())
            return path;
        // A failed write gives up at once rather than trying another name.
        QFile::remove(path);
        return {};
    }
    return {};
}

}
