#pragma once

#include <QHash>
#include <QtGlobal>

// How long a process stood ready to run and waited for a processor, from looks at its threads
// (the system's figures: time run, time waited in a run queue, whether it is ready to run now).
// The system adds a wait to a thread's figure only once the wait is over: a thread found ready to
// run that has not run since the last look has waited all along, however long that lasts.
class ThreadWaits
{
public:
    struct Thread
    {
        qint64 runNs = 0;   // time on a processor, all told
        qint64 readyMs = 0; // time waited in a run queue, all told (waits that are over)
        bool runnable = false;
    };

    // The threads as they are now, `passedMs` after the last look: the most any of them waited
    // meanwhile (at most `passedMs`).
    qint64 look(const QHash<qint64, Thread> &threads, qint64 passedMs);

    // Each thread of process `pid` now, by its number (none when the process is gone).
    static QHash<qint64, Thread> threadsOf(qint64 pid);

private:
    QHash<qint64, Thread> m_last;
};
