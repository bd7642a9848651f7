#pragma once

#include "platform/core/Scheduler.h"

#include <QString>

#include <functional>

// Whether the group's portal host can be reached now. The probe never does DNS or connects:
// a loopback host (the local stand-in server) is reachable, QIYU_OFFLINE=1 forces "offline",
// otherwise the machine must have a default route. Tests can install their own probe.
namespace Reachability {
bool isReachable();
void setProbe(std::function<bool()> probe); // empty restores the default
bool defaultProbe(const QString &host);

// How often a watch reads the probe. The default probe only reads /proc/net/route.
constexpr int WatchMs = 3000;
// Calls `back` on the main thread whenever the host reads reachable after it read unreachable,
// read every WatchMs on the current scheduler (the first reading is taken now), until `context`
// goes or the task is cancelled.
Scheduler::TaskId watchReturn(QObject *context, std::function<void()> back);
}
