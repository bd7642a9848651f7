// The mapping operations of DictionaryToModelParse that refresh tables of the relational cache.
// They live with the cache because the cache sits above the reply layer.
#include "net/DictionaryToModelParse.h"

#include "DBHelper/DBUtils.h"
#include "net/ReplyReading.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"

namespace {

const QString kIsAppupdate = QStringLiteral("isAppupdate");
const QString kRealClassid = QStringLiteral("realClassid");
const QString kRealFocusid = QStringLiteral("realFocusid");
const QString kCityName = QStringLiteral("cityName");

// The local-news columns of the province's cities.
bool isLocalNewsColumn(const std::optional<QString> &classid)
{
    const qint64 id = TextNumbers::leadingInt(classid.value_or(QString()));
    return id >= 2388 && id <= 2401;
}

// The server's column list, in reply order; empty unless the reply succeeded with columns.
QList<NewsColumn> serverColumns(const std::optional<QJsonValue> &reply)
{
    QList<NewsColumn> out;
    const JsonView v(reply);
    if (!v.succeeded())
        return out;
    // An entry without its column id and title is skipped; a runaway list is cut at the cap.
    const QJsonArray usable = ReplyReading::usableEntries(v["lanmu"].list(), QStringLiteral("classid"),
                                                          QStringLiteral("title"), ReplyReading::kMaxColumns);
    for (const QJsonValue &value : usable) {
        const JsonView entry(value);
        NewsColumn c;
        c.classid = entry.optionalText(QStringLiteral("classid"));
        if (*c.classid == u"2638") {
            // The board column, kept under its own id and name.
            NewsColumn board;
            board.title = QStringLiteral("岑问");
            board.classid = QStringLiteral("2408");
            board.flag = entry.optionalText(QStringLiteral("flag"));
            board.subscribe = entry.optionalText(QStringLiteral("defult"));
            board.orders = entry.integer(QStringLiteral("orders"));
            out.append(board);
            continue;
        }
        c.title = entry.optionalText(QStringLiteral("title"));
        c.defaults = entry.optionalText(QStringLiteral("defult"));
        c.flag = entry.optionalText(QStringLiteral("flag"));
        c.subscribe = entry.optionalText(QStringLiteral("defult"));
        c.foucusId = entry.optionalText(QStringLiteral("lbo"));
        c.version = v.optionalText(QStringLiteral("version"));
        out.append(c);
    }
    return out;
}

std::optional<QString> preference(const QString &key)
{
    Preferences &prefs = Preferences::instance();
    if (!prefs.contains(key))
        return std::nullopt;
    return prefs.string(key);
}

// The stored columns become the server's, all in one transaction.
bool replaceAll(const QList<NewsColumn> &columns)
{
    return DBUtils::sharedManager()->replaceNewsColumns(columns);
}

void merge(const QList<NewsColumn> &server, QList<NewsColumn> &local)
{
    for (const NewsColumn &s : server) {
        auto match = std::find_if(local.begin(), local.end(),
                                  [&](const NewsColumn &l) { return l.classid == s.classid; });
        if (match != local.end()) {
            match->title = s.title;
            match->flag = s.flag;
            DBUtils::updateNewsColumnItemAllContent(*match);
            continue;
        }
        if (s.classid != u"2388") {
            DBUtils::sharedManager()->addNewsColumnItem(s);
            continue;
        }
        // The reader moved the local-news column to another city: keep that row, in the
        // chosen city's name, unless the choice itself is gone.
        auto city = std::find_if(local.begin(), local.end(),
                                 [](const NewsColumn &l) { return isLocalNewsColumn(l.classid); });
        const auto realClassid = preference(kRealClassid);
        if (city == local.end() || !realClassid)
            continue;
        city->classid = realClassid;
        city->title = preference(kCityName);
        city->flag = QStringLiteral("1");
        city->subscribe = QStringLiteral("1");
        city->foucusId = preference(kRealFocusid);
        DBUtils::updateNewsColumnItemAllContent(*city);
    }
}

void deleteDropped(const QList<NewsColumn> &server, const QList<NewsColumn> &local)
{
    for (const NewsColumn &l : local) {
        const bool listed = std::any_of(server.begin(), server.end(),
                                        [&](const NewsColumn &s) { return s.classid == l.classid; });
        if (!listed && !isLocalNewsColumn(l.classid))
            DBUtils::deleteSingleColumnById(l.classid);
    }
}

}

bool DictionaryToModelParse::DictToModel_NewsColumnsData(const std::optional<QJsonValue> &reply)
{
    const QList<NewsColumn> server = serverColumns(reply);
    // A table that could not be read is not an empty one: filling it would double every row.
    const auto stored = DBUtils::readNewsColumnLists();
    if (!stored)
        return false;
    QList<NewsColumn> local = *stored;

    // Without columns from the server there is nothing to store or merge, and the one-time
    // reset waits for a reply that has some: resetting now would empty the column bar.
    if (server.isEmpty())
        return false;
    Preferences &prefs = Preferences::instance();
    if (local.isEmpty()) {
        // The mark says the table is this version's own, so the reset below never replaces
        // the reader's first choices.
        // Columns that could not be stored did not come for the screen that reads the table.
        if (!replaceAll(server))
            return false;
        prefs.setString(kIsAppupdate, QStringLiteral("1"));
        return true;
    }

    // A table filled by an older version, which never set the mark: the server's defaults once.
    if (!prefs.boolean(kIsAppupdate)) {
        if (!replaceAll(server))
            return false; // the older rows stand, and the reset is tried with the next reply
        prefs.setString(kIsAppupdate, QStringLiteral("1"));
        prefs.removeKeys({kRealClassid, kRealFocusid, kCityName});
        return true;
    }

    merge(server, local);
    deleteDropped(server, local);
    return true;
}
