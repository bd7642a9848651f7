#pragma once

#include "DBHelper/DaoConnection.h"

#include <optional>

// Markers of the advert rows the reader closed, in one table of qelAdvert.sqlite on its own
// connection: one row per advert item id and column id.
class AdvertMarkers
{
public:
    explicit AdvertMarkers(const char *table);

    // Stores the pair unless it is stored already.
    void save(const std::optional<QString> &itemId, const std::optional<QString> &classId);
    bool exists(const std::optional<QString> &itemId, const std::optional<QString> &classId);
    void remove(const std::optional<QString> &classId, const std::optional<QString> &itemId);

private:
    QString m_table;
    DaoConnection m_connection;
};

// The advert-marker data-access classes. The table is created on the class's first use.
template <const char *Table>
class AdvertMarkerDao
{
public:
    static void saveAdvertNewsList(const std::optional<QString> &itemId, const std::optional<QString> &classId)
    {
        markers().save(itemId, classId);
    }
    static bool isExistsAdvertNewsItem(const std::optional<QString> &itemId, const std::optional<QString> &classId)
    {
        return markers().exists(itemId, classId);
    }
    // Column id first, then the item id.
    static void deleteNewsListByClassid(const std::optional<QString> &classId, const std::optional<QString> &itemId)
    {
        markers().remove(classId, itemId);
    }

private:
    static AdvertMarkers &markers()
    {
        static AdvertMarkers m(Table);
        return m;
    }
};

inline constexpr char kIndexAdvertTable[] = "qel_advert_news_list";
inline constexpr char kColumnAdvertTable[] = "qel_advert_columnnews_list";

// Adverts closed in the news lists.
using IndexAdvertNewsDao = AdvertMarkerDao<kIndexAdvertTable>;
// The same for single-column pages; nothing uses it.
using ColumnAdvertNewsDao = AdvertMarkerDao<kColumnAdvertTable>;
