#include "platform/core/ThreadWaits.h"

#include <QDir>
#include <QFile>

#include <algorithm>

qint64 ThreadWaits::look(const QHash<qint64, Thread> &threads, qint64 passedMs)
{
    qint64 waited = 0;
    for (auto thread = threads.begin(); thread != threads.end(); ++thread) {
        const auto last = m_last.constFind(thread.key());
        qint64 ms = thread->readyMs - (last == m_last.constEnd() ? 0 : last->readyMs);
        if (thread->runnable && last != m_last.constEnd() && thread->runNs == last->runNs)
            ms = passedMs;
        waited = std::max(waited, ms);
    }
    m_last = threads;
    return std::clamp<qint64>(waited, 0, std::max<qint64>(0, passedMs));
}

QHash<qint64, ThreadWaits::Thread> ThreadWaits::threadsOf(qint64 pid)
{
    QHash<qint64, Thread> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // schedstat: time on a processor, time waiting in its run queue (ns), time slices.
        QFile schedstat(tasks + u'/' + tid + QStringLiteral("/schedstat"));
        // stat: its number, (its name), its state.
        QFile stat(tasks + u'/' + tid + QStringLiteral("/stat"));
        if (!schedstat.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = schedstat.read(128).simplified().split(' ');
        const QByteArray state = stat.read(512);
        const qsizetype named = state.lastIndexOf(')');
        if (fields.size() < 2 || named < 0)
            continue; // gone meanwhile
        threads.insert(tid.toLongLong(), {fields.value(0).toLongLong(), fields.value(1).toLongLong() / 1000000,
                                          state.mid(named + 2, 1) == "R"});
    }
    return threads;
}
