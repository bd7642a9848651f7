#pragma once

#include <QString>

// Per-installation stand-ins for the phone's vendor and advertising identifiers: upper-case UUID
// texts made once and kept in an owner-only file of the data folder, apart from the preferences
// that sign-out clears.
namespace DeviceIdentifiers {
QString vendorId();
QString advertisingId();
// A named identifier kept the same way (the app's own device UUID).
QString persistentId(const QString &name);
// Device model and system version reported to partner pages and the user agent.
QString deviceModel();
QString systemVersion();
}
