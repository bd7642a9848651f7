#pragma once
// ThreadSanitizer builds: Qt's own queues (posted events, its thread pools) hand work from one
// thread to another through locks of Qt's that the sanitizer cannot see (Qt is not built with
// it), so each hand-off the app makes through them goes through a lock the sanitizer sees as well:
// the sending thread holds it while it posts, and the receiving one takes it as the work starts,
// so that what the sender did before (the work's copy included) is seen as done before. The lock
// is held for the moment of a post. In every other build a channel is nothing.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QIYU_THREAD_HANDOFF_TOLD 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QIYU_THREAD_HANDOFF_TOLD 1
#endif

#ifdef QIYU_THREAD_HANDOFF_TOLD
#include <mutex>
#endif

namespace ThreadHandoff {

// One kind of hand-off: `sending()` is kept while the work is posted; the work calls `received()`
// first.
class Channel
{
public:
#ifdef QIYU_THREAD_HANDOFF_TOLD
    [[nodiscard]] std::unique_lock<std::mutex> sending() { return std::unique_lock(m_lock); }
    void received() { std::lock_guard taken(m_lock); }

private:
    std::mutex m_lock;
#else
    [[nodiscard]] int sending() { return 0; }
    void received() {}
#endif
};

}
