/*
 * Opens the database lazily while the caller holds the lock, reusing the cached one only while the
 * documents path is unchanged. On a new path it reopens, configures and runs the create
 * statements, and any failure leaves nothing cached, so the next call tries again.
 */
#include "DBHelper/DaoConnection.h"

#include "platform/core/DataFolders.h"
#include "platform/core/OwnerOnly.h"

SQLite::Database *DaoConnection::openLocked()
{
    const QString path = DataFolders::documentsFile(m_fileName);
    if (m_db && m_openPath != path)
        m_db.reset();
    if (m_db)
        return m_db.get();
    OwnerOnly::prepareFile(path);
    try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     Stores::kBusyTimeoutMs);
        Stores::configure(db->getHandle(), true);
        for (const QString &sql : m_create)
            db->exec(sql.toStdString());
        // This is stored only after every create statement succeeded, so a half-prepared file is
        // opened again on the next call.
        m_db = std::move(db);
        m_openPath = path;
    } catch (const std::exception &) {
        return nullptr;
    }
    return m_db.get();
}

void DaoConnection::close()
{
    std::lock_guard lock(m_mutex);
    m_db.reset();
    m_openPath.clear();
}
