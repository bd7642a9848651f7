/*
 * Caches the items of a topic page in qel.sqlite, one row per item. Each row repeats the topic's
 * head fields (picture, description, share title and address) under its class id. Reads take the
 * lowest ids first, so the earliest saved rows for a class id come back. Saving only appends, so
 * an earlier copy stays until deleteTopicListByZtid removes that class id's rows.
 */
#include "DBHelper/TopicListDao.h"

#include "DBHelper/DaoConnection.h"
#include "DBHelper/QelRows.h"

using namespace QelRows;

DaoConnection &TopicListDao::connection()
{
    // The function-local static builds the connection and its create statement once, on the first
    // call, and every method shares it.
    static DaoConnection c(kFile, {QStringLiteral(
        "CREATE TABLE IF NOT EXISTS qel_topic_list (id integer primary key autoincrement, "
        "newsitem blob NOT NULL, classidstr text NOT NULL, picurl text NOT NULL, topicdesc text NOT NULL, "
        "sharetitle text NOT NULL, shareurl text NOT NULL)")});
    return c;
}

void TopicListDao::saveTopicList(const QJsonArray &items, const std::optional<QString> &classId,
                                 const std::optional<QString> &picurl, const std::optional<QString> &desc,
                                 const std::optional<QString> &shareurl, const std::optional<QString> &sharetitle)
{
    connection().with([&](SQLite::Database &db) {
        insertEach(db, "INSERT INTO qel_topic_list (newsitem, classidstr, picurl, topicdesc, sharetitle, shareurl) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                   items, [&](SQLite::Statement &st, const QJsonValue &item) {
                       // Each item goes into the newsitem blob as JSON text. The same head values
                       // are bound for every item of the call.
                       bindArchive(st, 1, item);
                       bindText(st, 2, classId);
                       bindText(st, 3, picurl);
                       bindText(st, 4, desc);
                       bindText(st, 5, sharetitle);
                       bindText(st, 6, shareurl);
                   });
    });
}

QJsonArray TopicListDao::getTopicListByTopicid(const std::optional<QString> &topicId)
{
    return connection().with([&](SQLite::Database &db) {
        // ORDER BY id keeps insertion order, and LIMIT 10 caps the result. For example, two saves
        // of 8 items each return the first 10 of the 16 rows.
        SQLite::Statement st(db, "SELECT newsitem FROM qel_topic_list WHERE classidstr = ? ORDER BY id LIMIT 10");
        // An absent topicId binds NULL, and `classidstr = NULL` matches no row, so the result is
        // empty.
        bindText(st, 1, topicId);
        return readArchives(st, "newsitem");
    });
}

std::optional<TopicModel> TopicListDao::getTopicModelByTopicid(const std::optional<QString> &topicId)
{
    return connection().with([&](SQLite::Database &db) -> std::optional<TopicModel> {
        SQLite::Statement st(db, "SELECT picurl, topicdesc, sharetitle, shareurl FROM qel_topic_list "
                                 "WHERE classidstr = ? ORDER BY id LIMIT 1");
        bindText(st, 1, topicId);
        if (!st.executeStep())
            return std::nullopt;
        TopicModel head;
        // classID is copied from the argument, not read from the row; the query does not select
        // classidstr.
        head.classID = topicId;
        head.picurl = readText(st, "picurl");
        head.topicdesc = readText(st, "topicdesc");
        head.sharetitle = readText(st, "sharetitle");
        head.shareurl = readText(st, "shareurl");
        return head;
    });
}

void TopicListDao::deleteTopicListByZtid(const std::optional<QString> &topicId)
{
    connection().with([&](SQLite::Database &db) {
        SQLite::Statement st(db, "DELETE FROM qel_topic_list WHERE classidstr = ?");
        bindText(st, 1, topicId);
        st.exec();
    });
}
