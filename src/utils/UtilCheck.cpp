/*
 * Stateless helpers with no shared state. The checks work on single characters or a regex. The
 * lunar date comes from ICU through IcuSupport with the Chinese calendar. The two distances use
 * different spheres and formulas, so their results differ slightly for the same points.
 */
#include "utils/UtilCheck.h"

#include "utils/IcuSupport.h"

#include <QRegularExpression>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }
}

bool UtilCheck::IsAllNum(const QString &text)
{
    // Only ASCII 0-9 count; full-width or other Unicode digits make it false.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool UtilCheck::IsvalidateEmail(const QString &email)
{
    static const QRegularExpression kEmail(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return kEmail.match(email).hasMatch();
}

bool UtilCheck::IsExistsChinese(const QString &text)
{
    // toUcs4 joins surrogate pairs into one code point above 0xFFFF, which falls outside the
    // range. So characters beyond the BMP, four bytes in UTF-8, never count.
    for (const char32_t cp : text.toUcs4())
        if (cp >= 0x800 && cp <= 0xffff && !(cp >= 0xd800 && cp <= 0xdfff))
            return true;
    return false;
}

QString UtilCheck::LunarForSolar(const QDateTime &date, const QTimeZone &zone)
{
    if (!date.isValid())
        return QString();
    // Two locales: one names the month, the other writes the day number with the hanidays
    // numbering.
    const icu::Locale chinese = IcuSupport::locale(QLocale(QLocale::Chinese, QLocale::China), "calendar=chinese");
    const icu::Locale days = IcuSupport::locale(QLocale(QLocale::Chinese, QLocale::China),
                                                "calendar=chinese;numbers=hanidays");
    // ICU names the month with its "月" and a leap marker ("闰二月"); keep the bare name.
    QString month = IcuSupport::format(date, QStringLiteral("MMMM"), zone, chinese);
    // The leap marker is dropped from the text and added back later from the calendar's own leap
    // field.
    if (month.startsWith(u'闰'))
        month.remove(0, 1);
    if (month.endsWith(u'月'))
        month.chop(1);
    const QString day = IcuSupport::format(date, QStringLiteral("d"), zone, days);
    UErrorCode status = U_ZERO_ERROR;
    // The leap flag comes from the calendar field, not from the formatted text; status is checked
    // on the next line.
    const bool leap = IcuSupport::calendar(date, zone, chinese)->get(UCAL_IS_LEAP_MONTH, status) == 1;
    // Any missing part or ICU failure gives an empty string rather than half a date.
    if (month.isEmpty() || day.isEmpty() || U_FAILURE(status))
        return QString();
    // Example: month "二" in a leap month with day "十一" gives "闰二月 十一".
    if (leap)
        month = QStringLiteral("闰%1").arg(month);
    return QStringLiteral("%1月 %2").arg(month, day);
}

double UtilCheck::LantitudeLongitudeDist(double lon1, double lat1, double lon2, double lat2)
{
    // Takes longitude before latitude, unlike distanceBetweenOrderBy.
    constexpr double kRadius = 6378137.0;
    const double a = radians(lat1);
    const double b = radians(lat2);
    const double c = std::sin(a) * std::sin(b) + std::cos(a) * std::cos(b) * std::cos(radians(lon2 - lon1));
    // Rounding can push c just past 1 for identical or near-identical points, where acos would
    // give NaN. With the clamp, identical points give 0.
    return kRadius * std::acos(std::clamp(c, -1.0, 1.0));
}

double UtilCheck::distanceBetweenOrderBy(double lat1, double lat2, double lng1, double lng2)
{
    // Twice the radius used above, so the result is 2R·asin(√h).
    constexpr double kDiameter = 12742008.0;
    const double dLat = radians(lat2 - lat1);
    const double dLng = radians(lng2 - lng1);
    const double h = std::pow(std::sin(dLat / 2), 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::pow(std::sin(dLng / 2), 2);
    // min keeps the square root's argument at most 1, so asin stays within its domain for points
    // that are almost antipodal.
    return kDiameter * std::asin(std::sqrt(std::min(1.0, h)));
}
