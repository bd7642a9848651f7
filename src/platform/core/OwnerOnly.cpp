#include "platform/core/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnly {

namespace {

// Closes an existing folder to the group and others, through a descriptor so that a link put in
// its place meanwhile changes nothing. Only the owner's own folders, and not a shared one (sticky,
// like /tmp), which others rely on.
void tightenFolder(const QByteArray &native)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & S_ISVTX)
        && (st.st_mode & 077))
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

}

bool makeFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (::mkdir(native.constData(), 0700) == 0)
            return true;
    }
    if (errno == EEXIST)
        tightenFolder(native);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool prepareFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST)
        return false;
    // Made before files were owner-only: tightened through a descriptor, so a link put in its
    // place meanwhile changes nothing.
    fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (plain && (st.st_mode & 077))
        plain = ::fchmod(fd, st.st_mode & 0700) == 0;
    ::close(fd);
    return plain;
}

bool restrictOpenFile(QFileDevice &file)
{
    const int fd = file.handle();
    if (fd < 0)
        return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
}

void restrictNewFiles()
{
    ::umask(077);
}

}
