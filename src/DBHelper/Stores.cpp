#include "DBHelper/Stores.h"

#include <mutex>
#include <vector>

namespace {
struct Registry
{
    std::mutex mutex;
    std::vector<StoreConnection *> connections;
};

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
    for (StoreConnection *c : r.connections)
        c->close();
}
