#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// The app's lasting database connections. Each one registers here so that they can all be
// closed at once (clearing the cache deletes the database files); a closed connection opens
// again on its next use, so nothing needs to be restarted afterwards.
class StoreConnection
{
public:
    StoreConnection();
    virtual ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    // Closes the connection; waits for an operation running on it to finish.
    virtual void close() = 0;
};

namespace Stores {
// How long a connection waits for another one to release the file before giving up.
constexpr int kBusyTimeoutMs = 5000;

void closeAll();

// Closes every store, then deletes the named database files of the documents folder together
// with their journal and write-ahead-log companions (a stale log would otherwise be replayed
// into the next, new file).
void removeDatabaseFiles(const QStringList &fileNames);

// Connection settings shared by every store: the write-ahead log lets readers go on while a
// writer commits, and every commit waits for the disk, so a committed write (a favourite, a
// stored tip-off) stays through a power loss. `writer`: the connection may switch the file's
// journal mode.
void configure(sqlite3 *db, bool writer);
}
