#pragma once

#include "net/models/PoliticsItem.h"

#include <QJsonValue>
#include <QList>

#include <optional>

class DaoConnection;

// The reader's favourites and likes of public-affairs board items, kept on this device. An
// item is known by its id together with its kind (`isNews`).
class PoliticsDetailDao
{
public:
    using Text = std::optional<QString>;

    // With a detail (the `data` of the item's reply) the row takes the detail's `id`, `title`,
    // `category` and `location`; a detail without `id` is not stored. Without one (a null value)
    // the row holds the item id and kind only. The title, picture, category and location
    // arguments are not used.
    static void saveCollectPoliticsDetail(const QJsonValue &detail, const Text &newsId, const Text &newsType,
                                          const Text &title, const Text &pic, const Text &catName,
                                          const Text &location);
    // The favourite as an item with `id`, `title` and `isNews`.
    static std::optional<PoliticsItem> getCollectPoliticsDetailByNewsid(const Text &newsId, const Text &newsType);
    // Every favourite, newest first, with `id`, `title`, `isNews`, `cat_name` and `location`.
    static QList<PoliticsItem> getAllCollectPoliticsDetail();
    static void deleteCollectPoliticsDetailByNewsId(const Text &newsId, const Text &newsType);

    static void savePoliticsZan(const Text &newsId, const Text &newsType);
    // Whether a like is recorded for this id under this kind.
    static bool isPoliticsZan(const Text &newsId, const Text &newsType);

private:
    static DaoConnection &connection();
};
