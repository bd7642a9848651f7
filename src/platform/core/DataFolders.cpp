#include "platform/core/DataFolders.h"

#include "platform/core/OwnerOnly.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_root;
}

QString DataFolders::root()
{
    QMutexLocker lock(&g_mutex);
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
