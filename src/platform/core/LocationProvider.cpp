/*
 * The built-in provider reads QIYU_PLACE afresh on every call, so a changed variable shows at the
 * next one, and it stays enabled only while that text parses. current() hands out the installed
 * provider or else a function-local built-in one. Every answer, the fake's included, goes through
 * answerLater to Dispatch::main with `context`.
 */
#include "platform/core/LocationProvider.h"

#include "platform/core/Dispatch.h"

#include <QStringList>

namespace {
LocationProvider *g_currentLocationProvider = nullptr;

std::optional<Placemark> configuredPlace()
{
    return LocationProvider::parse(QString::fromUtf8(qgetenv("QIYU_PLACE")));
}

void answerLater(QObject *context, const LocationProvider::Done &done, const std::optional<Placemark> &place)
{
    // Answers come back later, as a location service's do, never inside the call.
    Dispatch::main([done, place] { done(place); }, context);
}
}

LocationProvider &LocationProvider::current()
{
    static LocationProvider builtIn;
    return g_currentLocationProvider ? *g_currentLocationProvider : builtIn;
}

void LocationProvider::setCurrent(LocationProvider *provider) { g_currentLocationProvider = provider; }

bool LocationProvider::servicesEnabled() const { return configuredPlace().has_value(); }

void LocationProvider::locate(QObject *context, Done done) { answerLater(context, done, configuredPlace()); }

std::optional<Placemark> LocationProvider::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 3 || parts.at(2).trimmed().isEmpty())
        return std::nullopt;
    Placemark p;
    p.country = parts.value(0);
    p.administrativeArea = parts.value(1);
    p.locality = parts.value(2);
    p.thoroughfare = parts.value(3);
    p.subLocality = parts.value(4);
    p.subThoroughfare = parts.value(5);
    p.latitude = parts.value(6).toDouble();
    p.longitude = parts.value(7).toDouble();
    return p;
}

void FakeLocationProvider::locate(QObject *context, Done done)
{
    ++locateCalls;
    answerLater(context, done, place);
}
