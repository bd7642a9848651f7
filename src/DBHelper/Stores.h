#pragma once

#include <QString>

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
}
