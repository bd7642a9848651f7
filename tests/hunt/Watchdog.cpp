#include "Watchdog.h"

#include "platform/watch/ThreadWaits.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include <execinfo.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUNT_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HUNT_HAS_ASAN 1
#endif
#ifdef HUNT_HAS_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

qint64 huntNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<bool> g_sanitizerReporting{false};
pthread_t g_mainThread;
pid_t g_mainTid = 0;

// The main thread's scheduler state ('R' running or waiting for a core, 'S'/'D' blocked) and the
// processor time it has used, in ms.
struct HuntThreadSample
{
    char state = '?';
    qint64 cpuMs = 0;
};

HuntThreadSample sampleMainThread()
{
    HuntThreadSample out;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(g_mainTid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return out;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The name field can hold spaces; the fields after it follow its closing parenthesis.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return out;
    unsigned long long utime = 0, stime = 0;
    char state = '?';
    if (std::sscanf(p + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime) == 3) {
        out.state = state;
        out.cpuMs = qint64((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
    }
    return out;
}
// Where the main thread is in the kernel: asleep in a futex (on a lock or a condition that another
// thread of the program holds), in another call (a sleep of its own, a read), or running again (it
// woke since its state was read: no longer blocked).
enum class MainThreadIn { Futex, OtherCall, Running };
MainThreadIn mainThreadIn()
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(g_mainTid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return MainThreadIn::OtherCall;
    char first[32] = {};
    const bool read = std::fscanf(f, "%31s", first) == 1;
    std::fclose(f);
    if (read && std::strcmp(first, "running") == 0)
        return MainThreadIn::Running;
    return read && std::strtol(first, nullptr, 10) == SYS_futex ? MainThreadIn::Futex : MainThreadIn::OtherCall;
}

std::mutex g_stepsMutex;
std::deque<QByteArray> g_lastSteps;
constexpr size_t kKeptSteps = 30;

// Runs on the main thread, wherever it is stuck.
void printMainStack(int)
{
    static const char head[] = "\n=== main thread stack at the hang ===\n";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
#ifdef HUNT_HAS_ASAN
    __sanitizer_print_stack_trace();
#else
    std::array<void *, 64> frames;
    const int n = backtrace(frames.data(), int(frames.size()));
    backtrace_symbols_fd(frames.data(), n, STDERR_FILENO);
#endif
}

}

// A sanitizer that found a fault takes a while to write its report (the symbolizer runs); the
// report ends the process, so the watchdog stands aside meanwhile.
extern "C" void __asan_on_error() { g_sanitizerReporting = true; }
extern "C" void __ubsan_on_report() { g_sanitizerReporting = true; }

Watchdog::Watchdog(int limitMs) : m_limitMs(limitMs), m_lastBeatMs(huntNowMs())
{
    g_mainThread = pthread_self();
    g_mainTid = pid_t(gettid());
    struct sigaction action = {};
    action.sa_handler = printMainStack;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    m_thread = std::thread([this] { watch(); });
}

Watchdog::~Watchdog()
{
    m_stop = true;
    m_thread.join();
}

void Watchdog::beat() { m_lastBeatMs = huntNowMs(); }

void Watchdog::noteStep(const QString &line)
{
    std::lock_guard lock(g_stepsMutex);
    g_lastSteps.push_back(line.toUtf8());
    if (g_lastSteps.size() > kKeptSteps)
        g_lastSteps.pop_front();
}

void Watchdog::watch()
{
    // A main thread that waits for a core on a loaded machine is not hung: it counts as hung when
    // it is blocked (sleeping without answering its timer), when it has been busy for the whole
    // limit, or after ten times the limit in any case. Nor is one that awaits another thread of
    // the program (a lock the page engine's own threads hold as it closes, say) while the
    // program's threads wait for a processor: it counts as hung once it has waited longer than
    // the limit beyond what they waited, or after ten times the limit.
    qint64 seenBeat = m_lastBeatMs;
    qint64 cpuAtBeat = sampleMainThread().cpuMs;
    ThreadWaits waits;
    waits.look(ThreadWaits::threadsOf(getpid()), 0);
    qint64 lookedAt = huntNowMs();
    qint64 waitedSinceBeat = 0; // the most a thread of the program waited for a processor, look by look
    qint64 excusedMs = 0;       // the longest silence a busy machine explained since the last beat
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 lookNow = huntNowMs();
        waitedSinceBeat += waits.look(ThreadWaits::threadsOf(getpid()), lookNow - lookedAt);
        lookedAt = lookNow;
        // While the hunt itself waits for a helper of its own (never the program's doing), the
        // main thread counts as answering.
        if (m_lookingAway)
            m_lastBeatMs = huntNowMs();
        const qint64 beatAt = m_lastBeatMs;
        if (beatAt != seenBeat) {
            if (excusedMs > 0)
                std::fprintf(stderr, "hunt: the main thread awaited another thread for %lld ms while the program's threads waited "
                                     "%lld ms for a processor (a busy machine)\n",
                             static_cast<long long>(excusedMs), static_cast<long long>(waitedSinceBeat));
            seenBeat = beatAt;
            cpuAtBeat = sampleMainThread().cpuMs;
            waitedSinceBeat = 0;
            excusedMs = 0;
        }
        const qint64 silent = huntNowMs() - beatAt;
        const qint64 limit = m_armed ? m_limitMs : 10 * m_limitMs;
        if (silent <= limit || g_sanitizerReporting)
            continue;
        const HuntThreadSample now = sampleMainThread();
        const qint64 busy = now.cpuMs - cpuAtBeat;
        const bool blocked = now.state == 'S' || now.state == 'D';
        if (!blocked && busy < limit * 3 / 4 && silent <= 10 * m_limitMs)
            continue;
        if (blocked) {
            const MainThreadIn in = mainThreadIn();
            // Woken since its state was read (the thread it awaited let go): it answers soon, or
            // the next look finds it busy.
            if (in == MainThreadIn::Running && silent <= 10 * m_limitMs)
                continue;
            if (in == MainThreadIn::Futex && silent - waitedSinceBeat <= limit && silent <= 10 * m_limitMs) {
                excusedMs = silent;
                continue;
            }
        }
        std::fprintf(stderr, "\nHANG: the main thread has not answered for %lld ms (%s, %lld ms of processor time; the program's threads "
                             "waited %lld ms for a processor meanwhile)\n",
                     static_cast<long long>(silent), blocked ? "blocked" : "busy", static_cast<long long>(busy),
                     static_cast<long long>(waitedSinceBeat));
        {
            std::unique_lock lock(g_stepsMutex, std::try_to_lock);
            if (lock.owns_lock()) {
                std::fprintf(stderr, "=== last steps of the walk ===\n");
                for (const QByteArray &line : g_lastSteps)
                    std::fprintf(stderr, "  %s\n", line.constData());
            }
        }
        std::fflush(stderr);
        pthread_kill(g_mainThread, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(8000)); // the symbolizer is slow on a large program
        std::fflush(stderr);
        _exit(HangExitCode);
    }
}
