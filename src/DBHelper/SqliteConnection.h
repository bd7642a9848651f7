#pragma once

#include "DBHelper/SqliteHandle.h"
#include "DBHelper/Stores.h"

#include <mutex>
#include <type_traits>

// A lasting C-interface connection to a file of the documents folder, used by one thread at a
// time. It opens on first use, and again when the documents folder moved or after
// Stores::closeAll().
class SqliteConnection : public StoreConnection
{
public:
    explicit SqliteConnection(QString fileName) : m_fileName(std::move(fileName)) {}
    ~SqliteConnection() override { close(); }

    // Runs `work` on the open connection under its lock; an empty result when the file cannot
    // be opened.
    template <class F>
    auto with(F &&work) -> std::invoke_result_t<F, SqliteHandle &>
    {
        using R = std::invoke_result_t<F, SqliteHandle &>;
        std::lock_guard lock(m_mutex);
        SqliteHandle *db = openLocked();
        if (!db)
            return R();
        return work(*db);
    }

    // Whether the connection is open, opening it first when it is not.
    bool ensureOpen();
    void close() override;

private:
    SqliteHandle *openLocked();

    QString m_fileName;
    std::mutex m_mutex;
    std::unique_ptr<SqliteHandle> m_db;
};
