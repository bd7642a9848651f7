/*
 * Keeps a process-wide list of live connections behind a mutex. Each StoreConnection adds itself
 * when it is constructed and removes itself when it is destroyed, so closeAll reaches every
 * existing one. removeDatabaseFiles relies on this to release the files before deleting them.
 */
#include "DBHelper/Stores.h"

#include "platform/core/DataFolders.h"

#include <QFile>

#include <sqlite3.h>

#include <mutex>
#include <vector>

namespace {
struct Registry
{
    std::mutex mutex;
    std::vector<StoreConnection *> connections;
};

// The function-local static is built on first use, so a connection created during static
// initialization still finds it.
Registry &registry()
{
    static Registry r;
    return r;
}
}

StoreConnection::StoreConnection()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.connections.push_back(this);
}

StoreConnection::~StoreConnection()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.connections, this);
}

void Stores::closeAll()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // The registry lock stays held across every close, so no connection can unregister while this
    // loop runs.
    for (StoreConnection *c : r.connections)
        c->close();
}

void Stores::removeDatabaseFiles(const QStringList &fileNames)
{
    closeAll();
    for (const QString &name : fileNames) {
        const QString path = DataFolders::documentsFile(name);
        // The empty suffix removes the main database file itself.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1StringView(suffix));
    }
}

void Stores::configure(sqlite3 *db, bool writer)
{
    // Only a writer switches to WAL, because the journal mode is kept in the file itself.
    if (writer)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // FULL keeps a committed write (a favourite, a stored tip-off) through a power loss.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}
