#pragma once

#include <QString>
#include <QUrl>

// What the script bridge tells partner pages about the reader.
//
// The user record: {"uid","username","token","code","deviceid","status"} with "status":"1" and
// the signed-in user's preference values, or empty uid, username and token with "status":"0".
// `code` proves the device to the group's pages: the short MD5 of the configured prefix, the
// vendor identifier and the configured suffix (empty when neither is configured); `deviceid` is
// the vendor identifier in upper case.
//
// The location record: {"cityname","latitude","longitude","status"}, the coordinates with six
// decimals, "status":"1" when the latitude is not 0.
//
// Only the group's own pages (AppConfig::trustedPages: scheme and exact host, no subdomains)
// learn anything: any other page gets the "status":"0" forms with every value empty.
class PageUserInfo
{
public:
    static bool isTrustedPage(const QUrl &page);
    // The preference key "UserName" holds a value.
    static bool isSignedIn();
    static QString code();
    static QString userJson(const QUrl &page);
    static QString locationJson(const QUrl &page, double latitude, double longitude);
};
