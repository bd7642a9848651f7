/*
 * Keeps bus lines in busCollect, whose columns are id, busType and busName, and matches rows by
 * busName. Each method runs inside withDatabase, so the existence check and the write in
 * insertCollectbus happen under one lock and one open of the database.
 */
#include "DBHelper/GJCollectDBHelper.h"

bool GJCollectDBHelper::insertCollectbus(const QString &busType, const QString &busName)
{
    bool ok = false;
    withDatabase([&] {
        // The temporary lookup statement is finalised at the end of this line, before the write
        // starts its transaction.
        const bool exists =
            executeStmtByParameter(QStringLiteral("select * from busCollect where busName=?"), {busName}).hasRow();
        if (exists) {
            ok = executeNonQueryByParameter(QStringLiteral("update busCollect set busType = ? where busName = ?"),
                                            {busType, busName});
        } else {
            ok = executeNonQueryByParameter(QStringLiteral("insert into busCollect(busType,busName) VALUES (?,?)"),
                                            {busType, busName});
        }
    });
    return ok;
}

bool GJCollectDBHelper::deleteCollectbus(const QString &busName)
{
    bool ok = false;
    withDatabase([&] {
        ok = executeNonQueryByParameter(QStringLiteral("delete from busCollect where busName=?"), {busName});
    });
    return ok;
}

bool GJCollectDBHelper::checkBusInCollect(const QString &busName)
{
    bool found = false;
    withDatabase([&] {
        found = executeStmtByParameter(QStringLiteral("select * from busCollect where busName=?"), {busName}).hasRow();
    });
    return found;
}

QList<BusItem> GJCollectDBHelper::getCollect()
{
    QList<BusItem> items;
    withDatabase([&] {
        Statement statement = executeStmt(QStringLiteral("select * from busCollect"));
        while (statement.step())
            items.append(BusItem{statement.text(1), statement.text(2)});
    });
    return items;
}
