/*
 * Opens the file lazily under the mutex and reopens it when the file's documents-folder path
 * changes. close drops the handle, so the next use opens it again.
 */
#include "DBHelper/SqliteConnection.h"

#include "platform/core/DataFolders.h"

SqliteHandle *SqliteConnection::openLocked()
{
    const QString path = DataFolders::documentsFile(m_fileName);
    if (m_db && m_db->path() != path)
        m_db.reset();
    if (!m_db)
        m_db = SqliteHandle::open(path, true);
    return m_db.get();
}

bool SqliteConnection::ensureOpen()
{
    std::lock_guard lock(m_mutex);
    return openLocked() != nullptr;
}

void SqliteConnection::close()
{
    std::lock_guard lock(m_mutex);
    m_db.reset();
}
