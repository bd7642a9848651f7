/*
 * Makes the Documentation folder under the data root, prepares qel.sqlite in it and opens it
 * read-write, creating it if absent; a folder that cannot be made or an open that throws gives
 * null.
 */
#include "DBHelper/DbOpenUtil.h"

#include "DBHelper/Stores.h"
#include "platform/core/DataFolders.h"
#include "platform/core/OwnerOnly.h"

std::unique_ptr<SQLite::Database> DbOpenUtil::openDB()
{
    const QString folder = DataFolders::root() + QStringLiteral("/Documentation");
    if (!OwnerOnly::makeFolder(folder))
        return nullptr;
    const QString path = folder + QStringLiteral("/qel.sqlite");
    OwnerOnly::prepareFile(path);
    try {
        return std::make_unique<SQLite::Database>(path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, Stores::kBusyTimeoutMs);
    } catch (const std::exception &) {
        return nullptr;
    }
}
