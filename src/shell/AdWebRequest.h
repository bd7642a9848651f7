#pragma once

#include "shell/AdItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Fetches the next launch advert and the start-up switches, and keeps them for the next advert
// screen: the switches in their preference keys, the advert as the preference `AdImage` and its
// picture as `download.png` in the documents folder.
class AdWebRequest
{
public:
    static AdWebRequest &sharedManager();

    // Blocking; run on the network pool. A request that gets no reply changes nothing; the
    // record and its picture change together, or neither does.
    void getAdInfoAndImageToLocal();
    // Downloads the picture at `url` into `download.png` (replaced whole, and only by a 2xx
    // reply that is a picture) and answers the file's path; nothing when that failed.
    std::optional<QString> getImageByUrl(const QString &url);
    // "iphone4" for a screen at most 480 pt high, else "iphone6".
    static QString getPhoneType();

    static QString storedPicturePath();
    static std::optional<AdItem> storedItem();

private:
    AdWebRequest() = default;
    // The bytes of a 2xx reply that is a picture; nothing otherwise.
    static std::optional<QByteArray> downloadPicture(const QString &url);
    // Stores the record and its picture together, or neither.
    static bool storeAdvert(const AdItem &item, const QByteArray &picture);
};
