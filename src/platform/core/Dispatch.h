#pragma once

#include <QObject>

#include <functional>

// The app's queues.
// - `global` runs short work that only computes (mapping a reply, decoding a picture, building a
//   page, a quick store write) on Qt's global thread pool. Qt paints large areas and converts
//   images on that same pool while the main thread waits for it, so nothing queued there may wait
//   on the network, on another thread or on a lock held across an exchange.
// - `network` runs server exchanges (and the mapping and store work that goes with their reply)
//   on the network layer's own pool, sized for waiting rather than for processors and never
//   sharing a thread with the global pool.
// - `main` runs a block on the main thread (queued), `mainAfter` runs it there after a delay
//   through the current Scheduler.
// A block handed a context object is skipped when that object is gone by then. Hand a context
// only on the main thread: from a worker the object may be deleted meanwhile, so a block posted
// from there checks its own QPointer instead.
namespace Dispatch {
// Where a block was queued: as a defaulted argument it names the caller's file, line and function.
struct QueuedAt
{
    constexpr QueuedAt(const char *file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                       const char *function = __builtin_FUNCTION())
        : file(file), line(line), function(function)
    {
    }
    const char *file;
    unsigned line;
    const char *function;
};

void global(std::function<void()> work, QueuedAt queuedAt = {});
void network(std::function<void()> work, QueuedAt queuedAt = {});
void main(std::function<void()> block, QObject *context = nullptr);
void mainAfter(int delayMs, std::function<void()> block, QObject *context = nullptr);
bool isMainThread();

// How many server exchanges may wait at once before more queue up behind them.
constexpr int kNetworkThreads = 64;

// Whether the calling thread is one of Qt's global pool.
bool onGlobalPool();
// Debug and test builds (QIYU_THREAD_CHECKS): stops the program when called on a thread of the
// global pool, naming `what` and the place that queued the work. Called by every blocking
// server exchange.
void requireOffGlobalPool(const char *what);

// Tests: wait for both pools to go idle and deliver the queued main-thread blocks.
void drain();
}
