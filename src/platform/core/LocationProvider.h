#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A located place: the position and what reverse geocoding says about it.
struct Placemark
{
    QString country;
    QString administrativeArea; // the province
    QString locality;           // the city
    QString thoroughfare;
    QString subLocality;
    QString subThoroughfare;
    double latitude = 0;
    double longitude = 0;
};

// Where the device is, as a placemark. The desktop has no location service of its own, so the
// built-in provider knows a place only when one is configured (QIYU_PLACE: "country|province|
// city|thoroughfare|sub-locality|sub-thoroughfare|latitude|longitude"); tests install their own.
class LocationProvider
{
public:
    using Done = std::function<void(const std::optional<Placemark> &place)>;

    virtual ~LocationProvider() = default;

    static LocationProvider &current();
    // Installs `provider` (not owned); nullptr restores the built-in one.
    static void setCurrent(LocationProvider *provider);

    // Whether locating can be tried at all.
    virtual bool servicesEnabled() const;
    // Locates once and answers on the main thread, later; nothing for an error or no place. The
    // answer is dropped when `context` is gone by then.
    virtual void locate(QObject *context, Done done);

    // The place a "|"-separated text describes (see above); nothing when it names no city.
    static std::optional<Placemark> parse(const QString &text);
};

// A provider answering with a fixed place (or nothing), for tests and the demo.
class FakeLocationProvider : public LocationProvider
{
public:
    bool enabled = true;
    std::optional<Placemark> place;
    int locateCalls = 0;

    bool servicesEnabled() const override { return enabled; }
    void locate(QObject *context, Done done) override;
};
