#include "DBHelper/SqliteHandle.h"

#include "DBHelper/Stores.h"
#include "platform/core/OwnerOnly.h"

#include <sqlite3.h>

std::unique_ptr<SqliteHandle> SqliteHandle::open(const QString &path, bool create)
{
    if (create)
        OwnerOnly::prepareFile(path);
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here; closing a
    // null handle does nothing.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, Stores::kBusyTimeoutMs);
    Stores::configure(db, create);
    return std::unique_ptr<SqliteHandle>(new SqliteHandle(db, path));
}

SqliteHandle::~SqliteHandle()
{
    sqlite3_close(m_db);
}

bool SqliteHandle::run(const char *sql, std::initializer_list<Value> params,
                       const std::function<void(const Row &)> &onRow)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    int index = 1;
    for (const Value &v : params) {
        if (const auto *text = std::get_if<QString>(&v)) {
            const QByteArray utf8 = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed at the end
            // of this branch.
            sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto *number = std::get_if<qint64>(&v)) {
            sqlite3_bind_int64(st, index, *number);
        } else {
            sqlite3_bind_null(st, index);
        }
        ++index;
    }
    int rc;
    // Stepping stops at the first code other than SQLITE_ROW, and only SQLITE_DONE counts as
    // success. An error part-way therefore returns false after the earlier rows were already
    // handed to onRow.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The Row only borrows st, so it is valid just inside this onRow call, before the next
        // step.
        if (onRow)
            onRow(Row(st));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

std::optional<QString> SqliteHandle::Row::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
    if (!p)
        return std::nullopt;
    return QString::fromUtf8(p, sqlite3_column_bytes(m_st, column));
}

qint64 SqliteHandle::Row::integer(int column) const
{
    return sqlite3_column_int64(m_st, column);
}

bool SqliteHandle::lastFailureWasBusy() const
{
    // Masking with 0xff turns an extended code into its primary code; for example,
    // SQLITE_BUSY_SNAPSHOT becomes SQLITE_BUSY.
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}
