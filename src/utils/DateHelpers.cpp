/*
 * Turns QDateTime values into display texts, parses timestamp texts and does calendar arithmetic,
 * all against a DateContext that holds the current moment, a time zone and a locale. The helpers
 * first move a date into the context's zone through local, so fields, midnights and patterns are
 * read in that zone and not in the date's own. Pattern formatting, parsing and calendar-field
 * differences go through IcuSupport with the context's locale, while day and week steps use QDate.
 * DateCommon and DateConvenience build their labels and offsets on the DateHelper functions, so
 * changing beginningOfDay or year changes them too.
 */
#include "utils/DateHelpers.h"

#include "utils/IcuSupport.h"

#include <unicode/datefmt.h>

DateContext DateContext::system()
{
    // Reads the clock once, so every comparison inside one call sees the same now; as the header's
    // default argument it is built again for each call that leaves ctx out.
    return DateContext{QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), QLocale::system()};
}

namespace {

// The same instant seen in the context's zone, so its date and time fields read as a clock in that
// zone would show them.
QDateTime local(const QDateTime &date, const DateContext &ctx) { return date.toTimeZone(ctx.zone); }

QString format(const QDateTime &date, const QString &pattern, const DateContext &ctx)
{
    // Patterns use ICU pattern letters in the context's locale, so "hh" is the twelve-hour hour
    // and "EEEE" the weekday name.
    return IcuSupport::format(date, pattern, ctx.zone, IcuSupport::locale(ctx.locale));
}

// Whole units of a calendar field from `from` to `to` (negative when `to` is earlier).
qint64 calendarDifference(const QDateTime &from, const QDateTime &to, UCalendarDateFields field,
                          const DateContext &ctx)
{
    // The calendar starts at `from`, and fieldDifference counts the whole units that can be added
    // without passing `to`; for days, 23:00 yesterday against 01:00 today gives 0, not 1.
    auto cal = IcuSupport::calendar(from, ctx.zone, IcuSupport::locale(ctx.locale));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t difference = cal->fieldDifference(IcuSupport::toUDate(to), field, status);
    // A failed ICU call reads as no difference instead of reporting an error.
    return U_FAILURE(status) ? 0 : difference;
}

icu::DateFormat::EStyle icuStyle(DateHelper::Style style)
{
    switch (style) {
    case DateHelper::Style::Short:
        return icu::DateFormat::kShort;
    case DateHelper::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateHelper::Style::Long:
        return icu::DateFormat::kLong;
    case DateHelper::Style::Full:
        return icu::DateFormat::kFull;
    case DateHelper::Style::None:
        break;
    }
    return icu::DateFormat::kNone;
}

}

namespace DateHelper {

QString stringWithFormat(const QDateTime &date, const QString &pattern, const DateContext &ctx)
{
    return format(date, pattern, ctx);
}

// The timestamp pattern "yyyy-MM-dd HH:mm:ss" is shared with dateFromString(text), so each reads
// the other's text back to the second.
QString string(const QDateTime &date, const DateContext &ctx) { return format(date, timestampFormatString(), ctx); }

QString stringFromDate(const QDateTime &date, const DateContext &ctx) { return string(date, ctx); }

QString stringFromDate(const QDateTime &date, const QString &pattern, const DateContext &ctx)
{
    return format(date, pattern, ctx);
}

std::optional<QDateTime> dateFromString(const QString &text, const DateContext &ctx)
{
    return dateFromString(text, timestampFormatString(), ctx);
}

std::optional<QDateTime> dateFromString(const QString &text, const QString &pattern, const DateContext &ctx)
{
    // The text is read as wall-clock time in the context's zone. A text the pattern does not match
    // gives an empty optional, and a match comes back already moved into that zone.
    const auto parsed = IcuSupport::parse(text, pattern, ctx.zone, IcuSupport::locale(ctx.locale));
    if (!parsed)
        return std::nullopt;
    return local(*parsed, ctx);
}

QString stringWithDateStyle(const QDateTime &date, Style dateStyle, Style timeStyle, const DateContext &ctx)
{
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), IcuSupport::locale(ctx.locale)));
    // If the formatter could not be built or the date is invalid, the result is an empty text.
    if (!formatter || !date.isValid())
        return QString();
    // adoptTimeZone takes ownership, so the zone is released from its unique_ptr and is not freed
    // twice.
    formatter->adoptTimeZone(IcuSupport::zone(ctx.zone).release());
    icu::UnicodeString out;
    formatter->format(IcuSupport::toUDate(date), out);
    return IcuSupport::fromIcu(out);
}

QString stringForDisplayFromDate(const QDateTime &date, bool prefixed, bool alwaysDisplayTime, const DateContext &ctx)
{
    // Any moment after today's midnight in the context's zone, including future ones, shows only
    // its time.
    if (date > beginningOfDay(ctx.now, ctx))
        return format(date, prefixed ? QStringLiteral("'at' h:mm a") : QStringLiteral("h:mm a"), ctx);
    QString pattern;
    // The limit is seven days of elapsed time, not calendar days. With now at Tuesday 10:00, the
    // previous Tuesday at 11:00 still shows its weekday, but at 09:00 it does not.
    if (date > local(ctx.now, ctx).addDays(-7))
        pattern = alwaysDisplayTime ? QStringLiteral("EEEE h:mm a") : QStringLiteral("EEEE");
    else if (year(date, ctx) < year(ctx.now, ctx))
        pattern = alwaysDisplayTime ? QStringLiteral("MMM d, yyyy h:mm a") : QStringLiteral("MMM d, yyyy");
    else
        pattern = alwaysDisplayTime ? QStringLiteral("MMM d h:mm a") : QStringLiteral("MMM d");
    // The prefix is quoted so ICU writes "on" as literal text and does not read its letters as
    // fields.
    if (prefixed)
        pattern.prepend(QStringLiteral("'on' "));
    return format(date, pattern, ctx);
}

qint64 daysAgo(const QDateTime &date, const DateContext &ctx)
{
    return calendarDifference(date, ctx.now, UCAL_DATE, ctx);
}

qint64 daysAgoAgainstMidnight(const QDateTime &date, const DateContext &ctx)
{
    // Measures from now back to the date's midnight, then truncates. Yesterday 15:00 against now
    // at 10:00 gives -122400 s, and -122400 / -86400 is 1. Tomorrow's midnight, 14 h ahead, gives
    // 50400 / -86400, which truncates to 0.
    const qint64 seconds = ctx.now.msecsTo(beginningOfDay(date, ctx)) / 1000;
    return seconds / -86400;
}

QString stringDaysAgo(const QDateTime &date, const DateContext &ctx)
{
    // Counts against midnight, so a moment late yesterday reads 昨天 even when less than a day has
    // passed.
    return stringDaysAgoAgainstMidnight(date, true, ctx);
}

QString stringDaysAgoAgainstMidnight(const QDateTime &date, bool againstMidnight, const DateContext &ctx)
{
    // The two counts can differ: yesterday 23:00 against now at 01:00 is 1 against midnight but 0
    // from daysAgo.
    const qint64 days = againstMidnight ? daysAgoAgainstMidnight(date, ctx) : daysAgo(date, ctx);
    if (days == 0)
        return QStringLiteral("今天");
    if (days == 1)
        return QStringLiteral("昨天");
    return QStringLiteral("%1天前").arg(days);
}

int hour(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).time().hour(); }

int minute(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).time().minute(); }

int year(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).date().year(); }

// Qt numbers Monday 1 to Sunday 7, and % 7 + 1 shifts that to Sunday 1 to Saturday 7. Sunday goes
// 7 → 0 → 1, and Monday goes 1 → 2.
int weekday(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).date().dayOfWeek() % 7 + 1; }

int weekNumber(const QDateTime &date, const DateContext &ctx)
{
    // Week of year follows the locale's rules for first weekday and minimal days, so one date can
    // get different numbers in different locales; the result is 0 when ICU fails.
    auto cal = IcuSupport::calendar(date, ctx.zone, IcuSupport::locale(ctx.locale));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t week = cal->get(UCAL_WEEK_OF_YEAR, status);
    return U_FAILURE(status) ? 0 : week;
}

qint64 utcTimeStamp(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // Floors instead of truncating, so instants before the epoch round down: -1500 ms gives
    // -((1500 + 999) / 1000) = -2 s, where plain division would give -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QDateTime beginningOfDay(const QDateTime &date, const DateContext &ctx)
{
    return local(date, ctx).date().startOfDay(ctx.zone);
}

QDateTime beginningOfWeek(const QDateTime &date, const DateContext &ctx)
{
    const QDate day = local(date, ctx).date();
    // Days back to the locale's first weekday, in Qt's Monday 1 to Sunday 7 numbering. A Wednesday
    // (3) in a Sunday-first locale (7) goes back (3 - 7 + 7) % 7 = 3 days.
    const int back = (day.dayOfWeek() - int(ctx.locale.firstDayOfWeek()) + 7) % 7;
    return day.addDays(-back).startOfDay(ctx.zone);
}

QDateTime endOfWeek(const QDateTime &date, const DateContext &ctx)
{
    // Moves forward to Saturday by weekday's Sunday-first numbering and keeps the date's time of
    // day. A Wednesday (4) moves 3 days, and a Saturday (7) stays where it is.
    return local(date, ctx).addDays(7 - weekday(date, ctx));
}

}

namespace DateCommon {

bool isSameDay(const QDateTime &a, const QDateTime &b, const DateContext &ctx)
{
    // Both instants are read in the context's zone, so two moments can share a day here while not
    // sharing one in UTC.
    return local(a, ctx).date() == local(b, ctx).date();
}

// Truncates toward zero. Minutes and hours divide this count again, so 119 s ago is 1 minute and
// 7199 s ago is 1 hour.
qint64 secondsAgo(const QDateTime &date, const DateContext &ctx) { return date.msecsTo(ctx.now) / 1000; }

qint64 minutesAgo(const QDateTime &date, const DateContext &ctx) { return secondsAgo(date, ctx) / 60; }

qint64 hoursAgo(const QDateTime &date, const DateContext &ctx) { return secondsAgo(date, ctx) / 3600; }

qint64 monthsAgo(const QDateTime &date, const DateContext &ctx)
{
    return calendarDifference(date, ctx.now, UCAL_MONTH, ctx);
}

qint64 yearsAgo(const QDateTime &date, const DateContext &ctx)
{
    return calendarDifference(date, ctx.now, UCAL_YEAR, ctx);
}

QString stringTimesAgo(const QDateTime &date, const DateContext &ctx)
{
    // Future dates return before any count is made, so no negative age reaches the texts below.
    if (date > ctx.now)
        return QStringLiteral("刚刚");
    const qint64 hours = hoursAgo(date, ctx);
    // From 24 elapsed hours on, the month and day replace the count. The checks run largest unit
    // first, so 90 s gives 1分钟前 and 10 s gives 刚刚.
    if (hours > 23)
        return format(date, QStringLiteral("MM月dd日"), ctx);
    if (hours >= 1)
        return QStringLiteral("%1小时前").arg(hours);
    const qint64 minutes = minutesAgo(date, ctx);
    if (minutes >= 1)
        return QStringLiteral("%1分钟前").arg(minutes);
    const qint64 seconds = secondsAgo(date, ctx);
    if (seconds < 16)
        return QStringLiteral("刚刚");
    return QStringLiteral("%1秒前").arg(seconds);
}

QString string_yyyy_MM_dd_EEE(const QDateTime &date, const DateContext &ctx)
{
    QString text = format(date, QStringLiteral("yyyy-MM-dd EEE"), ctx);
    // Only the counts 0 and 1 from daysAgoAgainstMidnight get a label; every other count keeps
    // just the date and weekday.
    const qint64 days = DateHelper::daysAgoAgainstMidnight(date, ctx);
    if (days == 0)
        text += QStringLiteral("（今天）");
    else if (days == 1)
        text += QStringLiteral("（昨天）");
    return text;
}

QString stringTimeDisplay(const QDateTime &date, const DateContext &ctx)
{
    const qint64 days = DateHelper::daysAgoAgainstMidnight(date, ctx);
    // Days beyond yesterday show only month and day, without the year.
    const QString day = days == 0 ? QStringLiteral("今天")
        : days == 1               ? QStringLiteral("昨天")
                                  : format(date, QStringLiteral("MM-dd"), ctx);
    return QStringLiteral("%1 %2").arg(day, string_a_HH_mm(date, ctx));
}

QString string_yyyy_MM_dd(const QDateTime &date, const DateContext &ctx)
{
    return format(date, DateHelper::dateFormatString(), ctx);
}

QString string_a_HH_mm(const QDateTime &date, const DateContext &ctx)
{
    const int h = DateHelper::hour(date, ctx);
    // Hours 0–2 are 凌晨, 3–11 上午, only 12 is 中午, 13–17 下午 and 18–23 晚上. "hh" then gives the
    // twelve-hour clock, so 13:05 reads 下午 01:05 and 00:30 reads 凌晨 12:30.
    const QString period = h <= 2 ? QStringLiteral("凌晨")
        : h <= 11                 ? QStringLiteral("上午")
        : h == 12                 ? QStringLiteral("中午")
        : h <= 17                 ? QStringLiteral("下午")
                                  : QStringLiteral("晚上");
    return QStringLiteral("%1 %2").arg(period, format(date, QStringLiteral("hh:mm"), ctx));
}

QString convertStr_yyyy_MM_ddToDisplay(const QString &text, const DateContext &ctx)
{
    const auto date = DateHelper::dateFromString(text, DateHelper::dateFormatString(), ctx);
    if (!date)
        return QString();
    // The year check comes first, so 1 January seen on 31 December shows its full date and not 明天.
    if (DateHelper::year(*date, ctx) != DateHelper::year(ctx.now, ctx))
        return format(*date, QStringLiteral("yyyy年MM月dd日"), ctx);
    // The word is picked by the signed day count from today's midnight, for example +1 明天 and -2
    // 前天. Any other count inside this year falls back to month and day.
    switch (leftDayCount(*date, ctx)) {
    case 0:
        return QStringLiteral("今天");
    case 1:
        return QStringLiteral("明天");
    case 2:
        return QStringLiteral("后天");
    case -1:
        return QStringLiteral("昨天");
    case -2:
        return QStringLiteral("前天");
    default:
        return format(*date, QStringLiteral("MM月dd日"), ctx);
    }
}

qint64 leftDayCount(const QDateTime &date, const DateContext &ctx)
{
    // Counting from today's midnight makes moments of a later day count the same: tomorrow 18:00
    // is one day and 18 hours after it, so the count is 1.
    return calendarDifference(DateHelper::beginningOfDay(ctx.now, ctx), date, UCAL_DATE, ctx);
}

}

namespace DateConvenience {

int year(const QDateTime &date, const DateContext &ctx) { return DateHelper::year(date, ctx); }

int month(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).date().month(); }

int day(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).date().day(); }

int firstWeekDayInMonth(const QDateTime &date, const DateContext &ctx)
{
    const QDate d = local(date, ctx).date();
    // Uses Qt's numbering, Monday 1 to Sunday 7, unlike DateHelper::weekday, which starts at
    // Sunday 1.
    return QDate(d.year(), d.month(), 1).dayOfWeek();
}

QDateTime offsetYear(const QDateTime &date, int years, const DateContext &ctx)
{
    // Qt clamps to the month's last day, so 29 February plus one year gives 28 February.
    return local(date, ctx).addYears(years);
}

QDateTime offsetMonth(const QDateTime &date, int months, const DateContext &ctx)
{
    // Also clamps, so 31 January plus one month gives the last day of February.
    return local(date, ctx).addMonths(months);
}

QDateTime offsetHours(const QDateTime &date, int hours, const DateContext &ctx)
{
    // The product is widened to 64 bits first so it cannot overflow int: 1,000,000 hours is 3.6
    // billion seconds, above int's limit.
    return local(date, ctx).addSecs(qint64(hours) * 3600);
}

QDateTime offsetDay(const QDateTime &date, int days, const DateContext &ctx)
{
    return local(date, ctx).addDays(days);
}

int numDaysInMonth(const QDateTime &date, const DateContext &ctx) { return local(date, ctx).date().daysInMonth(); }

QDateTime dateStartOfDay(const QDateTime &date, const DateContext &ctx)
{
    return DateHelper::beginningOfDay(date, ctx);
}

QDateTime dateStartOfWeek(const DateContext &ctx)
{
    const QDate today = local(ctx.now, ctx).date();
    // Always Monday, whatever the locale, unlike beginningOfWeek; a Sunday (7) goes back 6 days.
    return today.addDays(1 - today.dayOfWeek()).startOfDay(ctx.zone);
}

QDateTime dateEndOfWeek(const DateContext &ctx)
{
    const QDate today = local(ctx.now, ctx).date();
    // Midnight at the start of Sunday, not its end, so a moment later on Sunday falls after it.
    return today.addDays(7 - today.dayOfWeek()).startOfDay(ctx.zone);
}

}
