// Submission drafts of an older tip-off screen (tipoff): only the first seven columns are
// ever written.
#include "DBHelper/DBUtils.h"

#include "net/models/TipOff.h"

namespace {

constexpr const char *kCreateTipOff =
    "CREATE TABLE IF NOT EXISTS tipoff (_id integer primary key autoincrement, tipoff_title varchar(100), "
    "tipoff_area varchar(50), tipoff_type varchar(60), tipoff_content TEXT, tipoff_name varchar(60), "
    "tipoff_mobile varchar(20), tipoff_imageData TEXT, tipoff_imagePath varchar(400), "
    "tipoff_imageUrl varchar(400), tipoff_divisionHead varchar(50), defaults1 varchar(50), "
    "defaults2 varchar(50), defaults3 varchar(50), defaults4 varchar(50), defaults5 varchar(50), "
    "inserttime DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')))";

}

void DBUtils::addSingleTipOff(const TipOff &tipOff)
{
    m_connection.with([&](SqliteHandle &db) {
        // The create runs on every call, so whichever tip-off method is called first makes the
        // table.
        if (!db.run(kCreateTipOff))
            return;
        // Seven columns are written and tipoff_imageData is given an empty QString; the image
        // path, image url, division and defaults columns stay NULL.
        db.run("INSERT INTO tipoff (tipoff_title, tipoff_area, tipoff_type, tipoff_content, tipoff_name, "
               "tipoff_mobile, tipoff_imageData) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {storedText(tipOff.title), storedText(tipOff.area), storedText(tipOff.type),
                storedText(tipOff.content), storedText(tipOff.name), storedText(tipOff.mobile), QString()});
    });
}

QList<std::shared_ptr<TipOff>> DBUtils::getAllTipOffFromDB()
{
    return m_connection.with([](SqliteHandle &db) {
        QList<std::shared_ptr<TipOff>> out;
        if (!db.run(kCreateTipOff))
            return out;
        // Rows come back in insertion order, and _id is read as text into ID, the value
        // deleteSingleTipOffById takes back.
        db.run("SELECT _id, tipoff_title, tipoff_area, tipoff_type, tipoff_content, tipoff_name, tipoff_mobile "
               "FROM tipoff ORDER BY _id",
               {}, [&](const SqliteHandle::Row &row) {
                   auto t = std::make_shared<TipOff>();
                   t->ID = row.text(0);
                   t->title = row.text(1);
                   t->area = row.text(2);
                   t->type = row.text(3);
                   t->content = row.text(4);
                   t->name = row.text(5);
                   t->mobile = row.text(6);
                   out.append(t);
               });
        return out;
    });
}

bool DBUtils::deleteSingleTipOffById(const std::optional<QString> &rowId)
{
    // An unset id answers false without touching the database.
    if (!rowId)
        return false;
    return m_connection.with([&](SqliteHandle &db) {
        if (!db.run(kCreateTipOff))
            return false;
        // Answers true once the create succeeded, whether or not a row had that id; the delete's
        // own result is not checked.
        db.run("DELETE FROM tipoff WHERE _id = ?", {*rowId});
        return true;
    });
}

void DBUtils::clearAllTipOff()
{
    m_connection.with([](SqliteHandle &db) {
        // Empties the table but keeps it; with AUTOINCREMENT, new _id values continue past the
        // highest one ever used.
        if (db.run(kCreateTipOff))
            db.run("DELETE FROM tipoff");
    });
}
