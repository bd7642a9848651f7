#include "platform/core/Dispatch.h"

#include "platform/core/Scheduler.h"
#include "platform/core/ThreadHandoff.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace Dispatch {

namespace {
// Counts the blocks handed to either pool, so that a drain can tell whether a round started more.
std::atomic<quint64> g_started{0};

// Where the work now running on this pool thread was queued, for the thread check's message.
thread_local std::optional<QueuedAt> t_queuedAt;

// The network layer's pool, made on first use from any thread. Its threads are joined when the
// application object goes (their exchanges are cancelled at quit), before the process tears down
// what they use.
void waitForNetwork();
QThreadPool *networkPool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("network"));
        p->setMaxThreadCount(kNetworkThreads);
        p->setExpiryTimeout(30000);
        qAddPostRoutine(waitForNetwork);
        return p;
    }();
    return pool;
}
void waitForNetwork() { networkPool()->waitForDone(); }

void run(QThreadPool *pool, std::function<void()> work, QueuedAt queuedAt)
{
    ++g_started;
    static ThreadHandoff::Channel handoff;
    [[maybe_unused]] const auto sending = handoff.sending();
    pool->start([work = std::move(work), queuedAt] {
        handoff.received();
        t_queuedAt = queuedAt;
        work();
        t_queuedAt.reset();
    });
}
}

void global(std::function<void()> work, QueuedAt queuedAt)
{
    run(QThreadPool::globalInstance(), std::move(work), queuedAt);
}

void network(std::function<void()> work, QueuedAt queuedAt)
{
    run(networkPool(), std::move(work), queuedAt);
}

void main(std::function<void()> block, QObject *context)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    static ThreadHandoff::Channel handoff;
    [[maybe_unused]] const auto sending = handoff.sending();
    QMetaObject::invokeMethod(app, [hasContext, guard, block = std::move(block)] {
        handoff.received();
        if (hasContext && !guard)
            return;
        block();
    }, Qt::QueuedConnection);
}

void mainAfter(int delayMs, std::function<void()> block, QObject *context)
{
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    auto start = [delayMs, hasContext, guard, block = std::move(block)]() mutable {
        if (hasContext && !guard)
            return;
        Scheduler::current().schedule(delayMs, guard.data(), std::move(block));
    };
    if (isMainThread())
        start();
    else
        main(std::move(start));
}

bool isMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool onGlobalPool()
{
    return QThreadPool::globalInstance()->contains(QThread::currentThread());
}

void requireOffGlobalPool(const char *what)
{
#ifdef QIYU_THREAD_CHECKS
    if (!onGlobalPool())
        return;
    if (t_queuedAt)
        std::fprintf(stderr, "FATAL: %s on Qt's global pool, queued by %s:%u in %s. Server exchanges belong on "
                             "Dispatch::network.\n",
                     what, t_queuedAt->file, t_queuedAt->line, t_queuedAt->function);
    else
        std::fprintf(stderr, "FATAL: %s on Qt's global pool (queued there directly). Server exchanges belong on "
                             "Dispatch::network.\n", what);
#if defined(__GLIBC__)
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
#endif
    std::fflush(stderr);
    std::abort();
#else
    Q_UNUSED(what);
#endif
}

void drain()
{
    // A round ends the drain only when it started no background block: a block started by the
    // round's main-thread work may already have finished, with its answer posted but not yet run.
    for (int i = 0; i < 200; ++i) {
        const quint64 before = g_started.load();
        QThreadPool::globalInstance()->waitForDone();
        networkPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && networkPool()->activeThreadCount() == 0
            && g_started.load() == before)
            break;
    }
}

}
