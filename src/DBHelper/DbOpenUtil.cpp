#include "DBHelper/DbOpenUtil.h"

#include "DBHelper/Stores.h"
#include "platform/core/DataFolders.h"

#include <QDir>

std::unique_ptr<SQLite::Database> DbOpenUtil::openDB()
{
    const QString folder = DataFolders::root() + QStringLiteral("/Documentation");
    if (!QDir().mkpath(folder))
        return nullptr;
    try {
        return std::make_unique<SQLite::Database>((folder + QStringLiteral("/qel.sqlite")).toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, Stores::kBusyTimeoutMs);
    } catch (const std::exception &) {
        return nullptr;
    }
}
