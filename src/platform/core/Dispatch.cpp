#include "platform/core/Dispatch.h"

#include "platform/core/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace Dispatch {

namespace {
// Counts the blocks handed to the pool, so that a drain can tell whether a round started more.
std::atomic<quint64> g_started{0};
}

void global(std::function<void()> work)
{
    ++g_started;
    QThreadPool::globalInstance()->start(std::move(work));
}

void main(std::function<void()> block, QObject *context)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(app, [hasContext, guard, block = std::move(block)] {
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

void drain()
{
    // A round ends the drain only when it started no background block: a block started by the
    // round's main-thread work may already have finished, with its answer posted but not yet run.
    for (int i = 0; i < 200; ++i) {
        const quint64 before = g_started.load();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && g_started.load() == before)
            break;
    }
}

}
