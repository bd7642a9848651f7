#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The launch advert stored for the next start.
struct AdItem
{
    std::optional<QString> imgUrl;     // local path of the downloaded picture
    std::optional<QString> adtype;     // 0 picture, 1 panorama
    std::optional<QString> movedirect; // the panorama's direction
    std::optional<QString> pubtime;
    std::optional<QString> webUrl;     // the advert's link
    std::optional<QString> adId;
    std::optional<QString> banner;     // non-zero: the picture sits above the slogan strip
    std::optional<QString> title;      // the screen-size title of the chosen element
    std::optional<QString> imageUrl;   // the picture's address

    // The stored form: the keys in the order above, ending before the first missing value.
    QVariantMap encodedItem() const;
    static AdItem fromStored(const QVariantMap &stored);
};
