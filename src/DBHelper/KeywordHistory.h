#pragma once

#include "DBHelper/DaoConnection.h"
#include "net/models/KeywordItem.h"

#include <QList>

#include <optional>

// The keywords of one search mode, in one table of qel.sqlite on its own connection. Callers
// store a keyword only when it is not there yet, so a keyword keeps the place of its first search.
class KeywordHistory
{
public:
    explicit KeywordHistory(const char *table);

    void add(const KeywordItem &item);
    // The first row holding exactly this keyword.
    std::optional<KeywordItem> find(const std::optional<QString> &keyword);
    // The 5 most recently added keywords, newest first.
    QList<KeywordItem> newest();
    void clear();

private:
    QString m_table;
    DaoConnection m_connection;
};

// The search-history data-access classes.
template <const char *Table>
class KeywordHistoryDao
{
public:
    static void addKeywordItem(const KeywordItem &item) { history().add(item); }
    static std::optional<KeywordItem> getKeywordItemByObject(const std::optional<QString> &keyword)
    {
        return history().find(keyword);
    }
    static QList<KeywordItem> getAllKeywordItemFromDB() { return history().newest(); }
    static void clearAllKeywordListItem() { history().clear(); }

private:
    static KeywordHistory &history()
    {
        static KeywordHistory h(Table);
        return h;
    }
};

inline constexpr char kSearchKeywordTable[] = "search_keyword";
inline constexpr char kTipoffSearchKeywordTable[] = "search_keyword_tipoff";

// News search history.
using SearchDao = KeywordHistoryDao<kSearchKeywordTable>;
// Public-affairs board search history.
using TipoffSearchDao = KeywordHistoryDao<kTipoffSearchKeywordTable>;
