#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The moment and the place every date text is computed against: the device's time zone and
// locale and the current time, or fixed ones in tests. The helpers below are pure functions of
// their arguments, so they may be called from any thread.
struct DateContext
{
    QDateTime now;
    QTimeZone zone;
    QLocale locale;

    static DateContext system();
};

// Formats, parsing and calendar components (the shared calendar of the device).
namespace DateHelper {

inline QString dateFormatString() { return QStringLiteral("yyyy-MM-dd"); }
inline QString timeFormatString() { return QStringLiteral("HH:mm:ss"); }
inline QString timestampFormatString() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
inline QString dbFormatString() { return timestampFormatString(); }

// Date patterns are the usual calendar patterns ("yyyy-MM-dd", "MM月dd日", "EEE", "h:mm a").
QString stringWithFormat(const QDateTime &date, const QString &format, const DateContext &ctx = DateContext::system());
QString string(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString stringFromDate(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString stringFromDate(const QDateTime &date, const QString &format, const DateContext &ctx = DateContext::system());
std::optional<QDateTime> dateFromString(const QString &text, const DateContext &ctx = DateContext::system());
std::optional<QDateTime> dateFromString(const QString &text, const QString &format,
                                        const DateContext &ctx = DateContext::system());

enum class Style { None, Short, Medium, Long, Full };
QString stringWithDateStyle(const QDateTime &date, Style dateStyle, Style timeStyle,
                            const DateContext &ctx = DateContext::system());
// English-style display: a time today, a weekday within the last week, else month and day (and
// the year when it is an earlier year); "at"/"on" prefixes when asked.
QString stringForDisplayFromDate(const QDateTime &date, bool prefixed = false, bool alwaysDisplayTime = false,
                                 const DateContext &ctx = DateContext::system());

// Calendar difference in days from the date to now.
qint64 daysAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
// Seconds from now back to the date's midnight, in whole days cut toward zero: any moment of
// today gives 0, of yesterday 1, and of tomorrow 0 as well.
qint64 daysAgoAgainstMidnight(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString stringDaysAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString stringDaysAgoAgainstMidnight(const QDateTime &date, bool againstMidnight,
                                     const DateContext &ctx = DateContext::system());

int hour(const QDateTime &date, const DateContext &ctx = DateContext::system());
int minute(const QDateTime &date, const DateContext &ctx = DateContext::system());
int year(const QDateTime &date, const DateContext &ctx = DateContext::system());
// 1 is Sunday.
int weekday(const QDateTime &date, const DateContext &ctx = DateContext::system());
int weekNumber(const QDateTime &date, const DateContext &ctx = DateContext::system());
qint64 utcTimeStamp(const QDateTime &date);

QDateTime beginningOfDay(const QDateTime &date, const DateContext &ctx = DateContext::system());
QDateTime beginningOfWeek(const QDateTime &date, const DateContext &ctx = DateContext::system());
QDateTime endOfWeek(const QDateTime &date, const DateContext &ctx = DateContext::system());

}

// Relative texts and day labels.
namespace DateCommon {

bool isSameDay(const QDateTime &a, const QDateTime &b, const DateContext &ctx = DateContext::system());
qint64 secondsAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
qint64 minutesAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
qint64 hoursAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
qint64 monthsAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());
qint64 yearsAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());

// "刚刚", "16秒前", "5分钟前", "3小时前", from 24 hours on the day as "MM月dd日"; a date after
// now is "刚刚". Counts elapsed time, not calendar days.
QString stringTimesAgo(const QDateTime &date, const DateContext &ctx = DateContext::system());

QString string_yyyy_MM_dd_EEE(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString stringTimeDisplay(const QDateTime &date, const DateContext &ctx = DateContext::system());
QString string_yyyy_MM_dd(const QDateTime &date, const DateContext &ctx = DateContext::system());
// A period word (凌晨, 上午, 中午, 下午, 晚上) and the twelve-hour time.
QString string_a_HH_mm(const QDateTime &date, const DateContext &ctx = DateContext::system());
// "yyyy-MM-dd" text → "今天", "明天", "后天", "昨天", "前天", "MM月dd日" this year, else
// "yyyy年MM月dd日"; "" when the text does not parse.
QString convertStr_yyyy_MM_ddToDisplay(const QString &text, const DateContext &ctx = DateContext::system());
// Calendar difference in days from today's midnight to the date.
qint64 leftDayCount(const QDateTime &date, const DateContext &ctx = DateContext::system());

}

// Gregorian calendar arithmetic, weeks starting on Monday.
namespace DateConvenience {

int year(const QDateTime &date, const DateContext &ctx = DateContext::system());
int month(const QDateTime &date, const DateContext &ctx = DateContext::system());
int day(const QDateTime &date, const DateContext &ctx = DateContext::system());
// 1 for Monday ... 7 for Sunday, of the first day of the date's month.
int firstWeekDayInMonth(const QDateTime &date, const DateContext &ctx = DateContext::system());
QDateTime offsetYear(const QDateTime &date, int years, const DateContext &ctx = DateContext::system());
QDateTime offsetMonth(const QDateTime &date, int months, const DateContext &ctx = DateContext::system());
QDateTime offsetHours(const QDateTime &date, int hours, const DateContext &ctx = DateContext::system());
QDateTime offsetDay(const QDateTime &date, int days, const DateContext &ctx = DateContext::system());
int numDaysInMonth(const QDateTime &date, const DateContext &ctx = DateContext::system());
QDateTime dateStartOfDay(const QDateTime &date, const DateContext &ctx = DateContext::system());
// Midnight of this week's Monday, and of the Sunday six days later.
QDateTime dateStartOfWeek(const DateContext &ctx = DateContext::system());
QDateTime dateEndOfWeek(const DateContext &ctx = DateContext::system());

}
