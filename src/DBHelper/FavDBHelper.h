#pragma once

#include "DBHelper/FavItem.h"
#include "DBHelper/MMDBHelper.h"

#include <QList>

// The older news favourites table `NewsFavTab`.
class FavDBHelper : public MMDBHelper
{
public:
    int getFavItemCount();
    bool getFavItemByNewsId(const QString &newsid);
    // In table order.
    QList<FavItem> getFavItems();
    bool removeFavItems();
    bool removeFavItemByNewsID(const QString &newsid);
    // Inserts the article, or, when an entry with this title exists, sets the title of the
    // entries with this newsid.
    bool setNewsID(const QString &newsid, const QString &title, const QString &other,
                   const QString &smallPicUrl, const QString &linkUrl);
};
