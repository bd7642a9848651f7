#pragma once

#include <QString>

#include <functional>

// Whether the group's portal host can be reached now. The probe never does DNS or connects:
// a loopback host (the local stand-in server) is reachable, QIYU_OFFLINE=1 forces "offline",
// otherwise the machine must have a default route. Tests can install their own probe.
namespace Reachability {
bool isReachable();
void setProbe(std::function<bool()> probe); // empty restores the default
bool defaultProbe(const QString &host);
}
