#pragma once

#include "platform/core/DataFolders.h"

#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

// Reads zorv.db straight from the file, past DBUtils, to see what really is stored.
namespace ZorvFile {

// Every result row of `sql`, each column as text ("<NULL>" for NULL); empty without the file.
inline QList<QStringList> rows(const char *sql)
{
    QList<QStringList> out;
    const QString path = DataFolders::documentsFile(QStringLiteral("zorv.db"));
    if (!QFileInfo::exists(path))
        return out;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                row << (p ? QString::fromUtf8(p) : QStringLiteral("<NULL>"));
            }
            out << row;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline QStringList tables()
{
    QStringList out;
    for (const QStringList &r : rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))
        out << r.value(0);
    return out;
}

}
