#pragma once

#include <QString>

// A kept news article of the older favourites table. Only the first five fields are stored.
struct FavItem
{
    QString url;
    QString title;
    QString other;
    QString newsid;
    QString imgUrl;
    QString date;
    QString classid;
    QString isPic;
    QString type;
    QString zt;
    bool operator==(const FavItem &) const = default;
};
