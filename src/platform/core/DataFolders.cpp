/*
 * Resolves the app's data root once, from QIYU_DATA_DIR, the platform app-data location or a
 * home-folder fallback. It hands out the root and its Documents and Caches subfolders, passing
 * each to OwnerOnly::makeFolder on every call. The root is shared under a mutex, so setRoot()
 * changes what later calls return. whyUnusable() only inspects a folder.
 */
#include "platform/core/DataFolders.h"

#include "platform/core/OwnerOnly.h"

#include <QDir>
#include <QMutex>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex g_mutex;
QString g_root;
}

QString DataFolders::root()
{
    QMutexLocker lock(&g_mutex);
    // Resolved only while empty, so a root from setRoot() or an earlier call stays, and setting an
    // empty path makes the next call resolve again.
    if (g_root.isEmpty()) {
        const QByteArray env = qgetenv("QIYU_DATA_DIR");
        g_root = env.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            : QString::fromLocal8Bit(env);
        if (g_root.isEmpty())
            g_root = QDir::homePath() + QStringLiteral("/.local/share/qiyu");
    }
    OwnerOnly::makeFolder(g_root);
    return g_root;
}

QString DataFolders::whyUnusable(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    // An empty path reports ENOENT, since stat was never called and errno would say nothing.
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno));
    if (!S_ISDIR(st.st_mode))
        return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    // As this process's user (root's bypass included), reading, writing and entering.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

void DataFolders::setRoot(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_root = path;
}

QString DataFolders::documents()
{
    const QString p = root() + QStringLiteral("/Documents");
    OwnerOnly::makeFolder(p);
    return p;
}

QString DataFolders::caches()
{
    const QString p = root() + QStringLiteral("/Caches");
    OwnerOnly::makeFolder(p);
    return p;
}
