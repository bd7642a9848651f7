/*
 * Checks the date formatting and arithmetic helpers against a fixed clock. Every call receives a
 * DateContext holding the current moment, the zone and the locale, so results do not depend on the
 * machine's clock or settings. at builds wall-clock moments, in Shanghai time by default. context
 * wraps a moment with a locale and zone, defaulting to Chinese in Shanghai. The cases cover
 * relative texts, day counts, day words for near dates, period words before times, English display
 * forms, parsing, calendar components, week and month arithmetic, and lunar names.
 */
#include "utils/DateHelpers.h"
#include "utils/UtilCheck.h"

#include <gtest/gtest.h>

namespace {

// Asia/Shanghai keeps UTC+8 with no daylight saving, so hour arithmetic in these cases is exact.
const QTimeZone kShanghai("Asia/Shanghai");

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, const QTimeZone &zone = kShanghai)
{
    // The fields are read in the given zone; another zone keeps the fields and changes the
    // instant.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone);
}

DateContext context(const QDateTime &now, const char *locale = "zh_CN", const QTimeZone &zone = kShanghai)
{
    // The locale name is parsed by QLocale; now is the reference moment for every relative result.
    return DateContext{now, zone, QLocale(QString::fromLatin1(locale))};
}

TEST(StringTimesAgo, Thresholds)
{
    // 08:00 on a Friday morning: ten hours back is yesterday evening.
    const DateContext ctx = context(at(2024, 3, 15, 8, 0, 0));
    // Up to 15 seconds reads as just now, 16 to 59 as seconds, then whole minutes (119 seconds is
    // still one), whole hours up to a second short of 24 hours, and month and day from exactly 24
    // hours. Seventy days back from 03-15 is 01-05 (15 + 29 + 26), still without a year. Moments
    // in the future also read as just now.
    struct Case { qint64 secondsBack; const char *text; };
    const Case cases[] = {
        {0, "刚刚"},
        {15, "刚刚"},
        {16, "16秒前"},
        {59, "59秒前"},
        {60, "1分钟前"},
        {119, "1分钟前"},
        {59 * 60 + 59, "59分钟前"},
        {60 * 60, "1小时前"},
        {10 * 3600, "10小时前"},
        {23 * 3600 + 59 * 60, "23小时前"},
        {24 * 3600 - 1, "23小时前"},
        {24 * 3600, "03月14日"},
        {70 * 24 * 3600, "01月05日"},
        {-60, "刚刚"},
        {-1, "刚刚"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secondsBack);
        EXPECT_EQ(DateCommon::stringTimesAgo(ctx.now.addSecs(-c.secondsBack), ctx), QString::fromUtf8(c.text));
    }
}

TEST(StringTimesAgo, DayIsTakenInTheGivenTimeZone)
{
    // 07:00 in Shanghai is still the previous day in UTC.
    const QDateTime now = at(2024, 3, 15, 7, 0, 0);
    const QDateTime date = now.addSecs(-30 * 3600); // 03-14 01:00 in Shanghai, 03-13 17:00 UTC
    EXPECT_EQ(DateCommon::stringTimesAgo(date, context(now)), QStringLiteral("03月14日"));
    // The day comes from the context's zone: in UTC the same instant falls on 03-13.
    EXPECT_EQ(DateCommon::stringTimesAgo(date, context(now, "zh_CN", QTimeZone::utc())), QStringLiteral("03月13日"));
    // The same moment handed over in another zone reads the same.
    EXPECT_EQ(DateCommon::stringTimesAgo(date.toUTC(), context(now)), QStringLiteral("03月14日"));
}

TEST(DayCounts, AgainstMidnight)
{
    const DateContext ctx = context(at(2024, 3, 15, 10, 30));
    struct Case { QDateTime date; qint64 days; const char *label; };
    // Counts go by calendar day in the zone: 00:00 and 23:59 today give zero, and 23:59 yesterday
    // gives one. A date tomorrow also gives zero. The day after gives -1, and its label uses that
    // number unchanged.
    const Case cases[] = {
        {at(2024, 3, 15, 0, 0), 0, "今天"},
        {at(2024, 3, 15, 23, 59), 0, "今天"},
        {at(2024, 3, 14, 23, 59), 1, "昨天"},
        {at(2024, 3, 14, 0, 0), 1, "昨天"},
        {at(2024, 3, 12, 12, 0), 3, "3天前"},
        {at(2024, 3, 16, 9, 0), 0, "今天"},  // tomorrow counts as today too
        {at(2024, 3, 17, 9, 0), -1, "-1天前"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateHelper::daysAgoAgainstMidnight(c.date, ctx), c.days);
        EXPECT_EQ(DateHelper::stringDaysAgo(c.date, ctx), QString::fromUtf8(c.label));
    }
    // The plain calendar difference counts whole days from the moment itself.
    EXPECT_EQ(DateHelper::daysAgo(at(2024, 3, 14, 11, 0), ctx), 0);
    // Now is 10:30, so 03-14 10:00 is 24.5 hours back and makes one full day; 11:00 was 23.5 hours
    // back and gave zero.
    EXPECT_EQ(DateHelper::daysAgo(at(2024, 3, 14, 10, 0), ctx), 1);
    // With the flag false, this form labels the 23.5-hour-old moment as today, whereas
    // stringDaysAgo calls 03-14 yesterday.
    EXPECT_EQ(DateHelper::stringDaysAgoAgainstMidnight(at(2024, 3, 14, 11, 0), false, ctx), QStringLiteral("今天"));
}

TEST(ConvertDayText, Table)
{
    const DateContext ctx = context(at(2024, 3, 15, 10, 30));
    struct Case { const char *in; const char *out; };
    // Two days on either side get day words, further dates in this year show month and day, and
    // other years show the full date. Empty text, non-dates, month 13 and a trailing time all give
    // an empty result.
    const Case cases[] = {
        {"2024-03-15", "今天"},   {"2024-03-16", "明天"},   {"2024-03-17", "后天"},
        {"2024-03-14", "昨天"},   {"2024-03-13", "前天"},   {"2024-03-20", "03月20日"},
        {"2024-03-12", "03月12日"}, {"2023-12-31", "2023年12月31日"}, {"2025-01-01", "2025年01月01日"},
        {"", ""},                 {"abc", ""},              {"2024-13-01", ""},
        {"2024-03-15 10:00", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DateCommon::convertStr_yyyy_MM_ddToDisplay(QString::fromUtf8(c.in), ctx), QString::fromUtf8(c.out));
    }
    // New Year's Eve: tomorrow is in another year and is written out in full.
    const DateContext eve = context(at(2024, 12, 31, 20, 0));
    EXPECT_EQ(DateCommon::convertStr_yyyy_MM_ddToDisplay(QStringLiteral("2025-01-01"), eve), QStringLiteral("2025年01月01日"));
}

TEST(DayLabels, PeriodWordsAndDisplays)
{
    const DateContext ctx = context(at(2024, 3, 15, 10, 30));
    struct Case { int hour, minute; const char *text; };
    // Period words change at 03:00, 12:00, 13:00 and 18:00, and the hour is on a 12-hour clock, so
    // 00:05 shows as 12:05 and 12:30 keeps 12.
    const Case cases[] = {
        {0, 5, "凌晨 12:05"}, {2, 59, "凌晨 02:59"}, {3, 0, "上午 03:00"}, {11, 59, "上午 11:59"},
        {12, 30, "中午 12:30"}, {13, 5, "下午 01:05"}, {17, 59, "下午 05:59"}, {18, 0, "晚上 06:00"},
        {23, 10, "晚上 11:10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateCommon::string_a_HH_mm(at(2024, 3, 10, c.hour, c.minute), ctx), QString::fromUtf8(c.text));
    }
    // Today and yesterday get a day word before the period and time; older dates fall back to a
    // hyphenated month-day.
    EXPECT_EQ(DateCommon::stringTimeDisplay(at(2024, 3, 15, 8, 0), ctx), QStringLiteral("今天 上午 08:00"));
    EXPECT_EQ(DateCommon::stringTimeDisplay(at(2024, 3, 14, 20, 0), ctx), QStringLiteral("昨天 晚上 08:00"));
    EXPECT_EQ(DateCommon::stringTimeDisplay(at(2024, 3, 1, 13, 0), ctx), QStringLiteral("03-01 下午 01:00"));
    // The weekday follows the date, and today or yesterday adds a day word in full-width brackets;
    // 03-01 gets only the weekday.
    EXPECT_EQ(DateCommon::string_yyyy_MM_dd_EEE(at(2024, 3, 15, 8, 0), ctx), QStringLiteral("2024-03-15 周五（今天）"));
    EXPECT_EQ(DateCommon::string_yyyy_MM_dd_EEE(at(2024, 3, 14, 8, 0), ctx), QStringLiteral("2024-03-14 周四（昨天）"));
    EXPECT_EQ(DateCommon::string_yyyy_MM_dd_EEE(at(2024, 3, 1, 8, 0), ctx), QStringLiteral("2024-03-01 周五"));
}

TEST(DisplayFromDate, EnglishForms)
{
    // Today shows only the time, three days back shows the weekday, earlier this year shows month
    // and day, and another year adds the year. prefixed adds at or on, and withTime appends the
    // time to dated forms.
    const DateContext ctx = context(at(2024, 3, 15, 10, 30), "en_US");
    struct Case { QDateTime date; bool prefixed, withTime; const char *text; };
    const Case cases[] = {
        {at(2024, 3, 15, 9, 5), false, false, "9:05 AM"},
        {at(2024, 3, 15, 9, 5), true, true, "at 9:05 AM"},
        {at(2024, 3, 12, 14, 0), false, false, "Tuesday"},
        {at(2024, 3, 12, 14, 0), true, true, "on Tuesday 2:00 PM"},
        {at(2024, 2, 24, 14, 0), false, false, "Feb 24"},
        {at(2024, 2, 24, 14, 0), true, false, "on Feb 24"},
        {at(2023, 3, 1, 14, 0), false, false, "Mar 1, 2023"},
        {at(2023, 3, 1, 14, 0), false, true, "Mar 1, 2023 2:00 PM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // ICU may put a narrow no-break space before AM/PM.
        QString text = DateHelper::stringForDisplayFromDate(c.date, c.prefixed, c.withTime, ctx);
        text.replace(QChar(0x202f), u' ');
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST(DateFormats, ParseFormatAndComponents)
{
    const DateContext ctx = context(at(2024, 3, 15, 10, 30));
    // A leap day at 23:05:09 tests both the calendar check and seconds in the default format.
    const QDateTime date = at(2024, 2, 29, 23, 5, 9);
    EXPECT_EQ(DateHelper::string(date, ctx), "2024-02-29 23:05:09");
    EXPECT_EQ(DateHelper::stringFromDate(date, DateHelper::timeFormatString(), ctx), "23:05:09");
    EXPECT_EQ(DateHelper::dateFromString(QStringLiteral("2024-02-29 23:05:09"), ctx), date);
    // 2023 has no 29 February, so parsing fails; a date-only string fails against the default
    // format and parses only when the date format is passed.
    EXPECT_FALSE(DateHelper::dateFromString(QStringLiteral("2023-02-29 23:05:09"), ctx));
    EXPECT_FALSE(DateHelper::dateFromString(QStringLiteral("2024-02-29"), ctx));
    EXPECT_EQ(DateHelper::dateFromString(QStringLiteral("2024-02-29"), DateHelper::dateFormatString(), ctx),
              at(2024, 2, 29));

    EXPECT_EQ(DateHelper::hour(date, ctx), 23);
    EXPECT_EQ(DateHelper::minute(date, ctx), 5);
    EXPECT_EQ(DateHelper::year(date, ctx), 2024);
    EXPECT_EQ(DateHelper::weekday(date, ctx), 5);                  // Thursday, Sunday being 1
    EXPECT_EQ(DateHelper::weekday(at(2024, 3, 17), ctx), 1);
    // 08:00:01 in Shanghai is 00:00:01 UTC, one second after the epoch.
    EXPECT_EQ(DateHelper::utcTimeStamp(at(1970, 1, 1, 8, 0, 1)), 1);
    EXPECT_EQ(DateHelper::beginningOfDay(date, ctx), at(2024, 2, 29));
    // From Thursday 02-29, endOfWeek lands on Saturday 03-02 and keeps the time of day;
    // beginningOfWeek gives Sunday 02-25 at midnight.
    EXPECT_EQ(DateHelper::endOfWeek(date, ctx), at(2024, 3, 2, 23, 5, 9));
    EXPECT_EQ(DateHelper::beginningOfWeek(date, context(ctx.now, "en_US")), at(2024, 2, 25));
    // Against 03-15 10:30, 01-15 10:31 is a minute short of two months and counts one, and 10:30
    // exactly counts two; yearsAgo likewise counts a full year as one.
    EXPECT_EQ(DateCommon::monthsAgo(at(2024, 1, 15, 10, 31), ctx), 1);
    EXPECT_EQ(DateCommon::monthsAgo(at(2024, 1, 15, 10, 30), ctx), 2);
    EXPECT_EQ(DateCommon::yearsAgo(at(2023, 3, 15, 10, 30), ctx), 1);
    EXPECT_TRUE(DateCommon::isSameDay(at(2024, 3, 15, 0, 1), at(2024, 3, 15, 23, 59), ctx));
    // 07:00 and the evening before are one day in UTC, two in Shanghai.
    EXPECT_FALSE(DateCommon::isSameDay(at(2024, 3, 15, 7, 0), at(2024, 3, 14, 23, 30), ctx));
    EXPECT_TRUE(DateCommon::isSameDay(at(2024, 3, 15, 7, 0), at(2024, 3, 14, 23, 30),
                                      context(ctx.now, "zh_CN", QTimeZone::utc())));
    // 03-20 09:00 is 4 days and 22.5 hours away, yet the count is 5, so this goes by calendar
    // days.
    EXPECT_EQ(DateCommon::leftDayCount(at(2024, 3, 20, 9, 0), ctx), 5);
    // Only non-emptiness is checked for the styled form.
    EXPECT_FALSE(DateHelper::stringWithDateStyle(date, DateHelper::Style::Medium, DateHelper::Style::Short, ctx).isEmpty());
}

TEST(DateConvenience, WeeksFromMonday)
{
    const DateContext ctx = context(at(2024, 3, 15, 10, 30)); // a Friday
    // Numbered Monday 1 to Sunday 7, unlike DateHelper::weekday, where Sunday is 1.
    EXPECT_EQ(DateConvenience::firstWeekDayInMonth(ctx.now, ctx), 5);                // 2024-03-01 is a Friday
    EXPECT_EQ(DateConvenience::firstWeekDayInMonth(at(2024, 9, 10), ctx), 7);        // 2024-09-01 is a Sunday
    // Weeks run Monday to Sunday: Friday 03-15 gives 03-11 to 03-17, and Sunday evening 03-17
    // still belongs to the week starting 03-11.
    EXPECT_EQ(DateConvenience::dateStartOfWeek(ctx), at(2024, 3, 11));
    EXPECT_EQ(DateConvenience::dateEndOfWeek(ctx), at(2024, 3, 17));
    EXPECT_EQ(DateConvenience::dateStartOfWeek(context(at(2024, 3, 17, 22, 0))), at(2024, 3, 11));
    EXPECT_EQ(DateConvenience::numDaysInMonth(at(2024, 2, 10), ctx), 29);
    // Month and year offsets clamp to the month's end: 01-31 plus a month is 02-29, and 02-29 plus
    // a year is 2025-02-28. offsetHours crosses midnight, and fifteen days back from 03-15 lands
    // on the leap day.
    EXPECT_EQ(DateConvenience::offsetMonth(at(2024, 1, 31), 1, ctx), at(2024, 2, 29));
    EXPECT_EQ(DateConvenience::offsetYear(at(2024, 2, 29), 1, ctx), at(2025, 2, 28));
    EXPECT_EQ(DateConvenience::offsetHours(at(2024, 3, 15, 23), 2, ctx), at(2024, 3, 16, 1));
    EXPECT_EQ(DateConvenience::offsetDay(at(2024, 3, 15), -15, ctx), at(2024, 2, 29));
    EXPECT_EQ(DateConvenience::dateStartOfDay(at(2024, 3, 15, 10, 30), ctx), at(2024, 3, 15));
}

TEST(LunarDate, MonthAndDayNames)
{
    struct Case { QDateTime date; const char *text; };
    // Dates around the 2024 lunar new year and inside the 2023 leap month, taken at noon so the
    // Shanghai day is unambiguous.
    const Case cases[] = {
        {at(2024, 2, 10, 12), "正月 初一"},
        {at(2024, 2, 19, 12), "正月 初十"},
        {at(2024, 2, 9, 12), "腊月 三十"},
        {at(2023, 4, 1, 12), "闰二月 十一"},
        {at(2023, 8, 1, 12), "六月 十五"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UtilCheck::LunarForSolar(c.date, kShanghai), QString::fromUtf8(c.text));
    }
    // An invalid QDateTime gives an empty string.
    EXPECT_EQ(UtilCheck::LunarForSolar(QDateTime(), kShanghai), QString());
}

}
