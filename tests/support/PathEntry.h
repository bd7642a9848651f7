#pragma once
// What is at a path itself (a link is not followed): its kind, inode, a link's target and a
// plain file's bytes, to show that something there was neither used nor removed nor replaced.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <ostream>
#include <sys/stat.h>

struct PathEntry
{
    mode_t kind = 0;
    ino_t inode = 0;
    QString target;
    QByteArray bytes;
    bool operator==(const PathEntry &) const = default;
};

inline void PrintTo(const PathEntry &entry, std::ostream *out)
{
    *out << "kind " << std::oct << entry.kind << std::dec << ", inode " << entry.inode << ", target \""
         << entry.target.toStdString() << "\", " << entry.bytes.size() << " bytes";
}

inline PathEntry entryAt(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    QByteArray bytes;
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    return {mode_t(st.st_mode & S_IFMT), st.st_ino, QFileInfo(path).symLinkTarget(), bytes};
}
