#pragma once

#include "DBHelper/Stores.h"

#include <QString>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <memory>
#include <mutex>
#include <type_traits>

// The connection of one data-access class: opened on the class's first use with its tables
// created, used under its own lock, and opened again (tables included) after the documents
// folder moved or Stores::closeAll(). Several classes hold separate connections to one file.
class DaoConnection : public StoreConnection
{
public:
    DaoConnection(QString fileName, QStringList createStatements)
        : m_fileName(std::move(fileName)), m_create(std::move(createStatements))
    {
    }
    ~DaoConnection() override { close(); }

    // Runs `work` on the open database under the lock. A file that cannot be opened, or a
    // statement that fails (a NOT NULL column given nothing, ...), gives an empty result.
    template <class F>
    auto with(F &&work) -> std::invoke_result_t<F, SQLite::Database &>
    {
        using R = std::invoke_result_t<F, SQLite::Database &>;
        std::lock_guard lock(m_mutex);
        SQLite::Database *db = openLocked();
        if (!db)
            return R();
        try {
            return work(*db);
        } catch (const std::exception &) {
            return R();
        }
    }

    void close() override;

private:
    SQLite::Database *openLocked();

    QString m_fileName;
    QStringList m_create;
    std::mutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    QString m_openPath;
};
