/*
 * Reads and writes NewsFavTab, whose columns are id, url, title, other, newsid and imgUrl in that
 * order. Each method runs its SQL inside withDatabase, which opens the shared handle, runs the
 * lambda under a process-wide lock and closes the handle again. Results are captured by reference,
 * so when the database does not open a method returns its starting value (0, false or an empty
 * list).
 */
#include "DBHelper/FavDBHelper.h"

int FavDBHelper::getFavItemCount()
{
    int count = 0;
    withDatabase([&] {
        Statement statement = executeStmt(QStringLiteral("select count(*) from NewsFavTab"));
        // No row, as after a statement that failed to prepare, leaves the count at 0.
        if (statement.step())
            count = int(statement.integer(0));
    });
    return count;
}

bool FavDBHelper::getFavItemByNewsId(const QString &newsid)
{
    bool found = false;
    withDatabase([&] {
        // executeStmtByParameter has already stepped once, so hasRow tells whether any row
        // matched.
        found = executeStmtByParameter(QStringLiteral("select * from NewsFavTab where newsid=?"), {newsid}).hasRow();
    });
    return found;
}

QList<FavItem> FavDBHelper::getFavItems()
{
    QList<FavItem> items;
    withDatabase([&] {
        Statement statement = executeStmt(QStringLiteral("select * from NewsFavTab"));
        while (statement.step()) {
            FavItem item;
            // Column 0 is the id, so the stored fields start at column 1.
            item.url = statement.text(1);
            item.title = statement.text(2);
            item.other = statement.text(3);
            item.newsid = statement.text(4);
            item.imgUrl = statement.text(5);
            items.append(item);
        }
    });
    return items;
}

bool FavDBHelper::removeFavItems()
{
    bool ok = false;
    withDatabase([&] { ok = executeNonQuery(QStringLiteral("delete from NewsFavTab")); });
    return ok;
}

bool FavDBHelper::removeFavItemByNewsID(const QString &newsid)
{
    bool ok = false;
    withDatabase([&] {
        ok = executeNonQueryByParameter(QStringLiteral("delete from NewsFavTab where newsid=?"), {newsid});
    });
    return ok;
}

bool FavDBHelper::setNewsID(const QString &newsid, const QString &title, const QString &other,
                            const QString &smallPicUrl, const QString &linkUrl)
{
    bool ok = false;
    withDatabase([&] {
        // The lookup statement is a temporary, finalised at the end of this line before the write
        // opens its own transaction.
        const bool exists =
            executeStmtByParameter(QStringLiteral("select * from NewsFavTab where title=?"), {title}).hasRow();
        if (exists) {
            ok = executeNonQueryByParameter(QStringLiteral("update NewsFavTab set title = ? where newsid = ?"),
                                            {title, newsid});
        } else {
            ok = executeNonQueryByParameter(
                QStringLiteral("insert into NewsFavTab(url,title,other,newsid,imgUrl) VALUES (?,?,?,?,?)"),
                {linkUrl, title, other, newsid, smallPicUrl});
        }
    });
    return ok;
}
