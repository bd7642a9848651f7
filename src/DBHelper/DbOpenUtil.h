#pragma once

#include <SQLiteCpp/Database.h>

#include <memory>

// An older way to open qel.sqlite, in the "Documentation" folder of the data folder (not the
// documents folder the data-access classes use). Nothing in the app calls it.
class DbOpenUtil
{
public:
    // A new connection, or nothing when the file cannot be opened.
    static std::unique_ptr<SQLite::Database> openDB();
};
