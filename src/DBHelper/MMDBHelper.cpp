/*
 * Implements the shared SQLite handle behind the older helpers. A subclass operation calls
 * withDatabase, which takes g_mutex, logs the open and runs openDB: that creates the file if
 * absent, opens it, applies kSchema and attaches resdb. The work then runs through executeStmt and
 * the execute methods on g_db, after which the handle is closed and the close is logged. g_db is
 * the handle every instance uses, while m_db only marks the instance that opened it.
 */
#include "DBHelper/MMDBHelper.h"

#include "platform/core/DataFolders.h"
#include "platform/core/OwnerOnly.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <mutex>

namespace {

// Non-null only between a successful openDB and closeDB; openDB refuses to open while it is set.
sqlite3 *g_db = nullptr;
// Gets two entries per withDatabase call, read by logList under the same lock.
QStringList g_log;
std::mutex g_mutex;

// Stands in for the tables a bundled database would have carried.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS NewsFavTab (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, title TEXT,"
    " other TEXT, newsid TEXT, imgUrl TEXT);"
    "CREATE TABLE IF NOT EXISTS busCollect (id INTEGER PRIMARY KEY AUTOINCREMENT, busType TEXT, busName TEXT);";

bool exec(sqlite3 *db, const char *sql)
{
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3 *openFile(const QString &path)
{
    // Prepares the file before SQLite opens it, so a new file is made owner-only.
    OwnerOnly::prepareFile(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

void bindTexts(sqlite3_stmt *stmt, const QStringList &parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray utf8 = parameters.at(i).toUtf8();
        // Parameter i binds to ?i+1, so {title, newsid} fills ?1 and then ?2. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, since utf8 is destroyed at the end of each loop pass.
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

}

// The source is left null, so only one object finalises the statement.
MMDBHelper::Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_hasRow(other.m_hasRow)
{
}

MMDBHelper::Statement &MMDBHelper::Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_hasRow = other.m_hasRow;
    }
    return *this;
}

MMDBHelper::Statement::~Statement() { sqlite3_finalize(m_stmt); }

bool MMDBHelper::Statement::step()
{
    // Reset on every step, so after the last row text() and integer() return empty and 0.
    m_hasRow = m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
    return m_hasRow;
}

QString MMDBHelper::Statement::text(int column) const
{
    if (!m_hasRow)
        return {};
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!chars)
        return {};
    return QString::fromUtf8(chars, sqlite3_column_bytes(m_stmt, column));
}

qint64 MMDBHelper::Statement::integer(int column) const
{
    return m_hasRow ? sqlite3_column_int64(m_stmt, column) : 0;
}

MMDBHelper::~MMDBHelper()
{
    // Closes only when this instance opened the handle.
    if (m_db)
        closeDB();
}

QString MMDBHelper::databasePath() { return DataFolders::documentsFile(QString::fromLatin1(kFileName)); }

QString MMDBHelper::resDatabasePath() { return DataFolders::documentsFile(QString::fromLatin1(kResFileName)); }

bool MMDBHelper::copyFileDatabase()
{
    if (QFileInfo::exists(databasePath()))
        return true;
    sqlite3 *db = openFile(databasePath());
    const bool ok = exec(db, kSchema);
    sqlite3_close(db);
    return ok;
}

bool MMDBHelper::deleteFileDatabase()
{
    std::lock_guard lock(g_mutex);
    if (g_db)
        return false;
    return !QFileInfo::exists(databasePath()) || QFile::remove(databasePath());
}

QStringList MMDBHelper::logList()
{
    std::lock_guard lock(g_mutex);
    return g_log;
}

bool MMDBHelper::openDB()
{
    if (g_db)
        return false;
    // Its result is ignored; openFile below creates a missing file anyway.
    copyFileDatabase();
    sqlite3_initialize();
    sqlite3 *db = openFile(databasePath());
    if (!db)
        return false;
    // A missing attached file is made here, owner-only, rather than by the attach itself.
    OwnerOnly::prepareFile(resDatabasePath());
    sqlite3_stmt *attach = nullptr;
    bool ok = exec(db, kSchema)
        && sqlite3_prepare_v2(db, "attach ? as resdb", -1, &attach, nullptr) == SQLITE_OK;
    if (ok) {
        bindTexts(attach, {resDatabasePath()});
        ok = sqlite3_step(attach) == SQLITE_DONE;
    }
    sqlite3_finalize(attach);
    // On any failure the handle is closed and g_db stays null, so the next call starts afresh.
    if (!ok) {
        sqlite3_close(db);
        return false;
    }
    g_db = m_db = db;
    return true;
}

bool MMDBHelper::closeDB()
{
    if (!g_db)
        return true;
    exec(g_db, "detach database resdb");
    // A statement still held by a caller keeps the connection alive until it is finalised,
    // rather than being finalised here under its holder.
    const bool ok = sqlite3_close_v2(g_db) == SQLITE_OK;
    g_db = m_db = nullptr;
    return ok;
}

MMDBHelper::Statement MMDBHelper::executeStmt(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (!g_db || sqlite3_prepare_v2(g_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Statement();
    }
    return Statement(stmt);
}

MMDBHelper::Statement MMDBHelper::executeStmtByParameter(const QString &sql, const QStringList &parameters)
{
    Statement statement = executeStmt(sql);
    if (statement.isValid()) {
        bindTexts(statement.handle(), parameters);
        // Stepped once, so the first row is already current; callers read it or check hasRow
        // without stepping again.
        statement.step();
    }
    return statement;
}

// Has no transaction of its own, so it runs inside the one that executeTranscation opens.
bool MMDBHelper::executeNonQuery(const QString &sql) { return exec(g_db, sql.toUtf8().constData()); }

bool MMDBHelper::executeNonQueryByParameter(const QString &sql, const QStringList &parameters)
{
    // Fails when a transaction is already open, as SQLite has no nested BEGIN.
    if (!exec(g_db, "BEGIN TRANSACTION;"))
        return false;
    bool ok = false;
    {
        Statement statement = executeStmt(sql);
        if (statement.isValid()) {
            bindTexts(statement.handle(), parameters);
            const int rc = sqlite3_step(statement.handle());
            ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        }
    }
    if (ok && exec(g_db, "COMMIT TRANSACTION;"))
        return true;
    exec(g_db, "ROLLBACK;");
    return false;
}

bool MMDBHelper::executeTranscation(const QStringList &sqls)
{
    if (!exec(g_db, "BEGIN TRANSACTION;"))
        return false;
    // For {A, B, C} with B failing, A is rolled back and C never runs.
    for (const QString &sql : sqls) {
        if (!executeNonQuery(sql)) {
            exec(g_db, "ROLLBACK;");
            return false;
        }
    }
    if (exec(g_db, "COMMIT TRANSACTION;"))
        return true;
    exec(g_db, "ROLLBACK;");
    return false;
}

bool MMDBHelper::withDatabase(const std::function<void()> &work, const char *whereFile, int whereLine)
{
    // Held across open, work and close, so operations from different threads never overlap on the
    // handle.
    std::lock_guard lock(g_mutex);
    const QByteArray file = QFileInfo(QString::fromUtf8(whereFile)).fileName().toUtf8();
    const int line = whereLine;
    g_log.append(QString::asprintf("[OPEN  DB] - LINE:%4d   FILE:%s,", line, file.constData()));
    const bool opened = openDB();
    if (opened) {
        work();
        closeDB();
    }
    g_log.append(QString::asprintf("[CLOSE DB] - LINE:%4d   FILE:%s,", line, file.constData()));
    return opened;
}
