#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Small text checks of the forms, and a few calculations kept for older screens.
class UtilCheck
{
public:
    // Every character a digit 0-9; true for the empty text.
    static bool IsAllNum(const QString &text);
    static bool IsvalidateEmail(const QString &email);
    // Whether any character takes three bytes in UTF-8 (the CJK range among others).
    static bool IsExistsChinese(const QString &text);
    // Lunar month and day of a date in `zone`, e.g. "正月 初十", a leap month as "闰二月 十一".
    static QString LunarForSolar(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Distance in metres on a sphere of radius 6,378,137 m (spherical law of cosines).
    static double LantitudeLongitudeDist(double lon1, double lat1, double lon2, double lat2);
    // Great-circle distance in metres on a sphere of diameter 12,742,008 m (haversine).
    static double distanceBetweenOrderBy(double lat1, double lat2, double lng1, double lng2);
};
