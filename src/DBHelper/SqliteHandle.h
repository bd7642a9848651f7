#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// One connection through SQLite's C interface, with every value bound as a parameter.
// Failures are answered, never thrown: a statement that cannot be prepared or fails while
// stepping reports false.
class SqliteHandle
{
public:
    using Value = std::variant<std::monostate, QString, qint64>; // monostate binds NULL

    // One result row; columns by position in the SELECT list.
    class Row
    {
    public:
        explicit Row(sqlite3_stmt *st) : m_st(st) {}
        // The column as text; nothing for NULL.
        std::optional<QString> text(int column) const;
        qint64 integer(int column) const;

    private:
        sqlite3_stmt *m_st;
    };

    // Opens the file; `create` allows making a new one. Nothing when it cannot be opened.
    static std::unique_ptr<SqliteHandle> open(const QString &path, bool create);
    ~SqliteHandle();
    SqliteHandle(const SqliteHandle &) = delete;
    SqliteHandle &operator=(const SqliteHandle &) = delete;

    const QString &path() const { return m_path; }

    // Runs one statement with its parameters, handing each result row to `onRow`.
    bool run(const char *sql, std::initializer_list<Value> params = {},
             const std::function<void(const Row &)> &onRow = {});
    // Whether the last failed statement gave up waiting for another connection.
    bool lastFailureWasBusy() const;

private:
    SqliteHandle(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}
    sqlite3 *m_db;
    QString m_path;
};
