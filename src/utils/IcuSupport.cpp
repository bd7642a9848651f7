/*
 * Bridges Qt strings, locales, zones and instants to ICU, builds calendars, and formats or parses
 * dates. format() and parse() both get their ICU formatter from formatter(), which keeps one per
 * thread for each pattern, zone and locale, so repeated calls reuse it.
 */
#include "utils/IcuSupport.h"

#include <map>

namespace IcuSupport {

icu::UnicodeString toIcu(const QString &text)
{
    // UTF-16 units pass one-to-one, so the Qt size is the ICU length.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale locale(const QLocale &qlocale, const char *keywords)
{
    // A QLocale name such as "zh_CN" with keywords "calendar=chinese" becomes
    // "zh_CN@calendar=chinese".
    QByteArray id = qlocale.name().toLatin1();
    if (keywords)
        id += QByteArray("@") + keywords;
    return icu::Locale(id.constData());
}

std::unique_ptr<icu::TimeZone> zone(const QTimeZone &qzone)
{
    // An invalid zone becomes UTC.
    const QByteArray id = qzone.isValid() ? qzone.id() : QByteArray("UTC");
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData())));
}

UDate toUDate(const QDateTime &date) { return UDate(date.toMSecsSinceEpoch()); }

QDateTime fromUDate(UDate date) { return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC); }

std::unique_ptr<icu::Calendar> calendar(const QDateTime &date, const QTimeZone &qzone, const icu::Locale &loc)
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone, hence release(); if it fails, the root locale is
    // tried.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(zone(qzone).release(), loc, status));
    if (U_FAILURE(status) || !cal) {
        // The status is reset because ICU calls return at once when they are handed a failure
        // status.
        status = U_ZERO_ERROR;
        cal.reset(icu::Calendar::createInstance(zone(qzone).release(), icu::Locale::getRoot(), status));
    }
    status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    return cal;
}

namespace {

icu::SimpleDateFormat *formatter(const QString &pattern, const QTimeZone &qzone, const icu::Locale &loc)
{
    // The key joins pattern, zone id and locale name with a control character that patterns do not
    // hold, so the parts cannot run together.
    thread_local std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const QString key = pattern + u'\x1f' + QString::fromLatin1(qzone.id()) + u'\x1f'
        + QString::fromLatin1(loc.getName());
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    // Past 64 entries the whole cache is dropped, which bounds its size.
    if (cache.size() > 64)
        cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), loc, status);
    // A failed pattern is not cached, so each later call tries it again and gets null.
    if (U_FAILURE(status))
        return nullptr;
    f->adoptTimeZone(zone(qzone).release());
    // Strict parsing rejects fields out of range, such as month 13.
    f->setLenient(false);
    return cache.emplace(key, std::move(f)).first->second.get();
}

}

QString format(const QDateTime &date, const QString &pattern, const QTimeZone &qzone, const icu::Locale &loc)
{
    icu::SimpleDateFormat *f = formatter(pattern, qzone, loc);
    if (!f || !date.isValid())
        return QString();
    icu::UnicodeString out;
    f->format(toUDate(date), out);
    return fromIcu(out);
}

std::optional<QDateTime> parse(const QString &text, const QString &pattern, const QTimeZone &qzone,
                               const icu::Locale &loc)
{
    icu::SimpleDateFormat *f = formatter(pattern, qzone, loc);
    if (!f || text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition pos(0);
    const UDate parsed = f->parse(input, pos);
    // The match must use up the whole input: an 11-unit text whose parse stops at index 10 gives
    // nothing.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length())
        return std::nullopt;
    return fromUDate(parsed);
}

}
