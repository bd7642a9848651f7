#pragma once

#include <cstdint>
#include <ctime>

// The system's monotonic clock (CLOCK_MONOTONIC), the one time the app, its sound thread and the
// video process all read: it never jumps with the wall clock and stands still while the machine
// sleeps. Plain C++, for both sides of the wire.
namespace MonotonicClock {
inline int64_t nowUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
inline int64_t nowMs() { return nowUs() / 1000; }
}
