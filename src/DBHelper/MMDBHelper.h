#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// An older storage layer straight over SQLite: one database file of the documents folder,
// `lanting.sqlite`, opened on one handle that the whole process shares, with a second documents
// file attached as "resdb". Subclass operations each open the file, do their work and close it
// again; they are serialised by a process-wide lock. Every value goes in as a bound parameter.
class MMDBHelper
{
public:
    static constexpr const char *kFileName = "lanting.sqlite";
    static constexpr const char *kResFileName = "lanting_res.sqlite";

    // A prepared statement, finalised when it goes out of scope.
    class Statement
    {
    public:
        Statement() = default;
        explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
        Statement(Statement &&other) noexcept;
        Statement &operator=(Statement &&other) noexcept;
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        ~Statement();

        bool isValid() const { return m_stmt != nullptr; }
        // Steps once; true when a row came back.
        bool step();
        // The last step gave a row.
        bool hasRow() const { return m_hasRow; }
        // Column text of the current row; a NULL reads as a null text.
        QString text(int column) const;
        qint64 integer(int column) const;
        sqlite3_stmt *handle() const { return m_stmt; }

    private:
        sqlite3_stmt *m_stmt = nullptr;
        bool m_hasRow = false;
    };

    MMDBHelper() = default;
    virtual ~MMDBHelper();
    MMDBHelper(const MMDBHelper &) = delete;
    MMDBHelper &operator=(const MMDBHelper &) = delete;

    static QString databasePath();
    static QString resDatabasePath();
    // Creates `lanting.sqlite` with its tables when the file does not exist yet.
    static bool copyFileDatabase();
    // Removes `lanting.sqlite`; refused while the database is open.
    static bool deleteFileDatabase();
    // The open and close lines of every subclass operation so far (kept in memory only).
    static QStringList logList();

    // Opens the shared handle (creating the file and any missing table) and attaches "resdb".
    // Refused when the shared handle is open already.
    bool openDB();
    // Detaches "resdb" and closes the shared handle; closed already counts as success.
    bool closeDB();
    bool isOpen() const { return m_db != nullptr; }

    // Prepares `sql` on the shared handle; an invalid statement when it does not prepare.
    Statement executeStmt(const QString &sql);
    // Prepares `sql`, binds `parameters` as texts to ?1, ?2, ... and steps once.
    Statement executeStmtByParameter(const QString &sql, const QStringList &parameters);
    bool executeNonQuery(const QString &sql);
    // Runs `sql` with bound `parameters` in a transaction of its own; false (rolled back) when
    // it does not prepare or its step fails.
    bool executeNonQueryByParameter(const QString &sql, const QStringList &parameters);
    // Runs the statements in one transaction, rolling all back at the first failure.
    bool executeTranscation(const QStringList &sqls);
    void attachResDatabase() {}

protected:
    // Runs `work` with the database open, logging the open and close against the caller's
    // position. False (and `work` not run) when the database does not open.
    bool withDatabase(const std::function<void()> &work,
                      const char *whereFile = __builtin_FILE(), int whereLine = __builtin_LINE());

private:
    sqlite3 *m_db = nullptr;
};
