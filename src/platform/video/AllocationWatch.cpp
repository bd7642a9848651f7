/*
 * One flag for the whole process; it only ever goes from false to true.
 */
#include "platform/video/AllocationWatch.h"

#include <atomic>

namespace {
std::atomic<bool> g_refused{false};
}

namespace AllocationWatch {

bool refused() { return g_refused.load(std::memory_order_relaxed); }

void noteRefused() { g_refused.store(true, std::memory_order_relaxed); }

}
