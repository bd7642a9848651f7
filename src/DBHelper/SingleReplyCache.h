#pragma once

#include "DBHelper/DaoConnection.h"

#include <QJsonValue>

#include <optional>

// A cache of one reply value in one table (`<blob column>`, `addstr`): the newest row wins.
class SingleReplyCache
{
public:
    // `moreTables`: further create statements run on the same connection.
    SingleReplyCache(const char *table, const char *blobColumn, QStringList moreTables = {});

    // Stores the value (nothing for a null one) with `addstr` empty.
    void save(const QJsonValue &value);
    // The value of the row with the highest id.
    std::optional<QJsonValue> get();
    void clear();
    // Clears the table and stores the value in one transaction: when the value cannot be stored
    // (a null one) the earlier copy stays. False then.
    bool replace(const QJsonValue &value);

    DaoConnection &connection() { return m_connection; }

private:
    QString m_table;
    QString m_blobColumn;
    DaoConnection m_connection;
};
