/*
 * Decides reachability from a test-installed probe or the default probe for the configured portal
 * host. The probe is guarded by a mutex so it can be swapped from any thread. watchReturn polls
 * isReachable on the current scheduler and calls back on each change from unreachable to
 * reachable.
 */
#include "platform/core/Reachability.h"

#include "platform/core/AppConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>

#include <memory>

namespace Reachability {
namespace {
QMutex g_mutex;
std::function<bool()> g_probe;

// Reads the kernel's routing table, skipping the header line. A row counts when its destination is
// 00000000, the default route, and its flags have bit 1 set; flags 0003, for example, give 3 & 1 =
// 1.
bool hasDefaultRoute()
{
    QFile f(QStringLiteral("/proc/net/route"));
    if (!f.open(QIODevice::ReadOnly))
        return true; // cannot tell: let the request itself decide
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().simplified().split(' ');
        // Iface Destination Gateway Flags ... ; flag 0x1 = route up
        if (cols.size() > 3 && cols.at(1) == "00000000" && (cols.at(3).toInt(nullptr, 16) & 1))
            return true;
    }
    return false;
}
}

bool defaultProbe(const QString &host)
{
    // Checked first, so the override applies even to localhost.
    if (qEnvironmentVariableIntValue("QIYU_OFFLINE") == 1)
        return false;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress addr;
    if (addr.setAddress(host) && addr.isLoopback())
        return true;
    return hasDefaultRoute();
}

bool isReachable()
{
    // The probe is copied under the lock and called outside it, so a slow probe never blocks
    // setProbe, and a probe that calls setProbe cannot deadlock.
    std::function<bool()> probe;
    {
        QMutexLocker lock(&g_mutex);
        probe = g_probe;
    }
    if (probe)
        return probe();
    return defaultProbe(AppConfig::instance().portalHost());
}

void setProbe(std::function<bool()> probe)
{
    QMutexLocker lock(&g_mutex);
    g_probe = std::move(probe);
}

Scheduler::TaskId watchReturn(QObject *context, std::function<void()> back)
{
    // The shared flag carries the last reading between runs. A reading of false, then true, calls
    // back once; true after true calls nothing.
    auto was = std::make_shared<bool>(isReachable());
    return Scheduler::current().scheduleRepeating(WatchMs, context, [was, back = std::move(back)] {
        const bool now = isReachable();
        const bool cameBack = now && !*was;
        *was = now;
        if (cameBack && back)
            back();
    });
}

}
