#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

// How long a process stood ready to run and waited for a processor, from looks at its threads
// (the system's figures: time run, time waited in a run queue, whether it is ready to run now, the
// processor it is on). The system adds a wait to a thread's figure only once the wait is over: a
// thread found ready to run that has not run since the last look has waited all along, however
// long that lasts. On a virtual machine the host may take a processor from it while a thread runs
// there ("steal"): the thread stands as if it waited, though its own figures say it ran; what the
// host took of the processor a thread was on counts as waited too, where the thread ran or stood
// ready meanwhile.
class ThreadWaits
{
public:
    struct Thread
    {
        qint64 runNs = 0;   // time on a processor, all told
        qint64 readyMs = 0; // time waited in a run queue, all told (waits that are over)
        bool runnable = false;
        int processor = -1; // the one it runs on or last ran on (-1: not told)
    };

    // The threads as they are now, `passedMs` after the last look: the most any of them waited
    // meanwhile (at most `passedMs`), with what the host took of each processor, all told in ms
    // by its number (`stolenMs()`, or none).
    qint64 look(const QHash<qint64, Thread> &threads, qint64 passedMs, const QList<qint64> &stolen = stolenMs());
    // What its threads ran between the last two looks, all told (ms); a thread new at the last
    // look counts all it ran, one gone meanwhile none of its last moments.
    qint64 ranMs() const { return m_ranNs / 1000000; }

    // What a look's wait excuses of a process that may run on `processors` and ran `ranMs` (all
    // its threads together) in the `passedMs`: no more than the time it did not have all of them.
    // Its threads queueing behind each other are its own doing: eight that spin on one processor
    // wait seven eighths of the time each, and are excused nothing.
    static qint64 excusedMs(qint64 waitedMs, qint64 passedMs, qint64 ranMs, int processors);
    // The processors the threads numbered may run on, all told (each thread's own affinity, as
    // the system keeps it to those online); at least 1.
    static int processorsOf(const QList<qint64> &threads);

    // What one thread waited between two looks `passedMs` apart (`before` null: it is new), the
    // host having taken `stolenMs` of its processor meanwhile: at most `passedMs`.
    static qint64 waitedMs(const Thread *before, const Thread &now, qint64 passedMs, qint64 stolenMs);
    // What the host took between two looks at `stolenMs()` of the processors a thread was on at
    // them (the more of the two where it moved; none where a processor was not told at both).
    static qint64 stolenBetween(const QList<qint64> &before, const QList<qint64> &now, const Thread *was, const Thread &is);

    // Each thread of process `pid` now, by its number (none when the process is gone).
    static QHash<qint64, Thread> threadsOf(qint64 pid);
    // What the machine's host took of each processor so far, in ms, by its number (-1 for one
    // offline; none on a machine of its own, or where it does not say).
    static QList<qint64> stolenMs();

private:
    QHash<qint64, Thread> m_last;
    QList<qint64> m_lastStolen;
    qint64 m_ranNs = 0;
};
