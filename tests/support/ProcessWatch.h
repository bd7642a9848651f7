#pragma once
// Looking at processes a test started, from outside (header only).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>

namespace ProcessWatch {

// How long a test waits for what must come: long enough for a machine kept busy by other work;
// a test that passes never waits it out.
constexpr int PatienceMs = 30000;

// The process has ended: gone, or dead and not yet reaped.
inline bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// The process was ended: it has, or its kill is pending (it goes as soon as the system gets to it).
inline bool killedOrEnded(qint64 pid)
{
    if (ended(pid))
        return true;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            bool ok = false;
            const quint64 pending = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (pending & (quint64(1) << (SIGKILL - 1))))
                return true;
        }
    }
    return false;
}

// Waits until `pid` gives the number of a program that is being started, delivering only the
// posted events meanwhile (where its start is told): nothing the program says, nor its end, is
// heard yet. 0 when it did not start.
inline qint64 startedPid(const std::function<qint64()> &pid, int ms = PatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (pid() == 0 && clock.elapsed() <= ms) {
        QCoreApplication::sendPostedEvents();
        QTest::qSleep(1);
    }
    return pid();
}

// Waits for `done`, the event loop running meanwhile.
inline bool waitUntil(const std::function<bool()> &done, int ms = PatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

}
