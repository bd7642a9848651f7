#pragma once

#include <QObject>

#include <functional>

// The app's queues: `global` runs work on the thread pool, `main` runs a block on the main
// thread (queued), `mainAfter` runs it there after a delay through the current Scheduler.
// A block handed a context object is skipped when that object is gone by then. Hand a context
// only on the main thread: from a worker the object may be deleted meanwhile, so a block posted
// from there checks its own QPointer instead.
namespace Dispatch {
void global(std::function<void()> work);
void main(std::function<void()> block, QObject *context = nullptr);
void mainAfter(int delayMs, std::function<void()> block, QObject *context = nullptr);
bool isMainThread();
// Tests: wait for the pool to go idle and deliver the queued main-thread blocks.
void drain();
}
