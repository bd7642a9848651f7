#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

// Bridges between Qt's date types and ICU's, for the calendar work Qt does not offer (calendar
// differences, week starts, the Chinese calendar, date patterns in the device's locale).
namespace IcuSupport {
icu::UnicodeString toIcu(const QString &text);
QString fromIcu(const icu::UnicodeString &text);
icu::Locale locale(const QLocale &locale, const char *keywords = nullptr);
std::unique_ptr<icu::TimeZone> zone(const QTimeZone &zone);
UDate toUDate(const QDateTime &date);
QDateTime fromUDate(UDate date);

// A calendar of the locale's kind in `zone`, set to `date`. Never null: falls back to Gregorian.
std::unique_ptr<icu::Calendar> calendar(const QDateTime &date, const QTimeZone &zone, const icu::Locale &locale);

// Formats / parses with an ICU date pattern ("yyyy-MM-dd", "MM月dd日", "EEEE h:mm a", ...).
// Formatters are cached per thread, so repeated use in a list costs no new formatter.
QString format(const QDateTime &date, const QString &pattern, const QTimeZone &zone, const icu::Locale &locale);
// The whole text must match the pattern strictly; nothing otherwise.
std::optional<QDateTime> parse(const QString &text, const QString &pattern, const QTimeZone &zone,
                               const icu::Locale &locale);
}
