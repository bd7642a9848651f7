#include "platform/video/ProcessSeal.h"

#include "platform/watch/ThreadBound.h"

#include <seccomp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif

#ifdef QIYU_SANITIZED
// The sanitizer's runtime, where the program carries one: told before the seal, so that it keeps
// the process's memory map it could no longer read.
extern "C" void __sanitizer_sandbox_on_notify(void *arguments) __attribute__((weak));
#endif

namespace {

// The process can no longer list or stop its own threads the way a leak check does.
std::atomic<bool> g_confined{false};

// Landlock's rights by the ABI that brought them (the system's header may be older than the
// kernel, so they are named here).
constexpr uint64_t kFsAbi1 = (1ULL << 13) - 1; // execute … make a symbolic link
constexpr uint64_t kFsRefer = 1ULL << 13;      // ABI 2
constexpr uint64_t kFsTruncate = 1ULL << 14;   // ABI 3
constexpr uint64_t kFsIoctlDev = 1ULL << 15;   // ABI 5
constexpr uint64_t kNetBindTcp = 1ULL << 0;    // ABI 4
constexpr uint64_t kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0; // ABI 6
constexpr uint64_t kScopeSignal = 1ULL << 1;

// The kernel's ruleset description as of ABI 6; older kernels are given the part they know.
struct RulesetAttributes
{
    uint64_t handledFs = 0;
    uint64_t handledNet = 0;
    uint64_t scoped = 0;
};

// The seal's filter is a list of what the process may do; every other call ends it (SIGSYS, with
// a line naming the call on its error output, which the app logs). The list holds what decoding
// and playing need, as measured on every path the program takes (tests/platform/video), each
// call with its reason and, where a call can do more than that, its arguments checked as the
// kernel reads them (an int argument by its low 32 bits). A call that a later change needs is
// one line here.
enum class Limit {
    None,
    NoAddress,     // to the socket it holds, never to an address
    Thread,        // clone: a thread of this process, with exactly the C library's flags (no pidfd,
                   // no new parent, no vfork, no namespace), each start let through by the app;
                   // the word the kernel clears and wakes (shared) as the thread ends never on the
                   // memory shared with the app
    Private,       // mmap: private memory of its own (anonymous: no file, not even a private
                   // copy of the slots' memory file; no MAP_SHARED of any kind), never
                   // executable, never growing down (a mapping that grows past the data limit),
                   // never of the system's huge pages (a pool every program shares, which the data
                   // limit does not count) nor locked in (taken from what the system can page out)
    NotExecutable, // never made executable
    ToItself,      // tgkill: this process, and only the signals abort() and the seal's handler
                   // send (not a queue of realtime signals, which would take the user's quota)
    TerminalQuery, // ioctl: only asks whether a descriptor is a terminal (TCGETS)
    NameOnly,      // prctl: only names the calling thread (PR_SET_NAME)
    LockOps,       // futex: private waits and wakes (and their bitset forms), as locks and
                   // condition variables use them; shared, only the wait of a join (on a thread's
                   // number, which the kernel clears and wakes as shared) and the plain wait and
                   // wake of the C++ runtime's guard of a static's first use, and never on the
                   // memory shared with the app; no priority inheritance, no requeue (which
                   // write a thread's number into the word)
    OwnClocks,     // clock_gettime: the system's clocks and its own time, never another process's
    NotSigsys,     // rt_sigaction: any signal but SIGSYS, whose handler is the seal's (the first
                   // filter ends a call on SIGSYS)
    GiveBack,      // madvise: only memory given back (MADV_DONTNEED); no holes punched in shared
                   // memory, no pages merged with other programs', paged out or kept over a fork
};

struct Allowed
{
    const char *name;
    Limit limit;
    const char *why;
};

constexpr Allowed kAllowed[] = {
    // Its work with the app.
    {"poll", Limit::None, "the player's one wait: the app's socket, the decoder's word, the next picture's time"},
    {"recvfrom", Limit::None, "the app's messages, on the socket it was handed"},
    {"sendto", Limit::NoAddress, "its messages to the app, on that socket; that its threads stand, on the threads' socket"},
    {"pread64", Limit::None, "the video's copy; its memory figures, from a file opened before the seal"},
    {"read", Limit::None, "the decoder's word that something is ready (an eventfd made before the seal)"},
    {"write", Limit::None, "the decoder's word; the seal's own last line on the error output (the handed memory "
                           "cannot grow by it: the app sealed it)"},
    // Its threads, as many as the app lets start.
    {"clone", Limit::Thread, "the decoder's threads, FFmpeg's and its own"},
    {"futex", Limit::LockOps, "locks, condition variables and joins between its threads; one thread waiting while "
                              "another makes a C++ static (the C++ runtime's guard)"},
    {"rseq", Limit::None, "a new thread registers its restartable sequences (the C library)"},
    {"exit", Limit::None, "a thread ends"},
    {"exit_group", Limit::None, "the process ends: the video's end, a failure, the app gone"},
    // Its memory: its own, never shared after the seal nor executable.
    {"mmap", Limit::Private, "memory for frames and pictures, thread stacks"},
    {"munmap", Limit::None, "memory given back"},
    {"mprotect", Limit::NotExecutable, "a thread's stack and the allocator's heaps made usable"},
    {"madvise", Limit::GiveBack, "freed memory given back to the system (the allocator, an ended thread's stack)"},
    {"brk", Limit::None, "the allocator's main heap"},
    // Its signals: to itself alone.
    {"rt_sigprocmask", Limit::None, "a new thread starts with signals blocked (the C library); abort() unblocks SIGABRT"},
    {"rt_sigaction", Limit::NotSigsys, "the C library sets its threads' signal handler with the first thread; abort() "
                                       "puts SIGABRT's default back"},
    {"rt_sigreturn", Limit::None, "a signal handler returns (the kernel's part of every handled signal)"},
    {"restart_syscall", Limit::None, "a wait stopped by a signal (SIGSTOP, SIGCONT) goes on"},
    {"getpid", Limit::None, "abort() names its own process to signal it"},
    {"gettid", Limit::None, "abort() and the seal's handler name the thread to signal"},
    {"tgkill", Limit::ToItself, "abort() and the seal's handler signal this process"},
    {"clock_gettime", Limit::OwnClocks, "the steady clock, where the kernel's fast path (vDSO) cannot read it"},
#ifdef QIYU_SANITIZED
    // The sanitizers' runtime, in their builds only.
    {"sigaltstack", Limit::None, "the sanitizer gives each thread a stack of its own for its signal handlers"},
    {"sched_getaffinity", Limit::None, "the sanitizer reads a new thread's attributes (the C library asks which processors it may run on)"},
    {"pipe2", Limit::None, "the sanitizer tries whether memory can be read by writing it into a pipe of its own"},
    {"close", Limit::None, "… and closes that pipe"},
    {"ioctl", Limit::TerminalQuery, "the sanitizer asks whether its report goes to a terminal (for colours)"},
    {"sched_yield", Limit::None, "the sanitizer's runtime lets the processor go while another thread holds its own "
                                 "lock (its allocator's, under decoding threads that allocate at once)"},
    {"gettimeofday", Limit::None, "the sanitizer's runtime reads the time with the system call itself (not through the "
                                  "kernel's fast path), as ThreadSanitizer does at every thread's start"},
    {"nanosleep", Limit::None, "the sanitizer's runtime waits a moment while another thread holds its own lock"},
#endif
};

// Calls a library makes on a normal path and copes without: answered with an error instead of
// ending the process.
struct Answered
{
    const char *name;
    int error; // 0: success, the call not made
    Limit limit;
    const char *why;
};

constexpr Answered kAnswered[] = {
    {"openat", EACCES, Limit::None, "the C library's allocator reads a kernel setting (overcommit) when it gives "
                                    "memory back, and does without it; nothing opens"},
    {"clone3", ENOSYS, Limit::None, "the C library starts threads with clone3 first and, told it does not exist, "
                                    "with clone, whose flags the filter can read (clone3's lie in memory)"},
    {"set_robust_list", ENOSYS, Limit::None, "a new thread would tell the kernel where its robust locks are (the C "
                                             "library, which goes on without): as a thread ends, the kernel marks and "
                                             "wakes (shared) each word that list names, wherever it points, the "
                                             "memory shared with the app too. The first thread's list goes at the "
                                             "seal, so no thread has one"},
    {"mremap", ENOMEM, Limit::None, "the C library's realloc of a large block, which then copies it into a new one: "
                                    "no mapping grows or moves, the slots' least of all"},
    {"prctl", 0, Limit::NameOnly, "a decoder names its threads (dav1d's AV1 threads; FFmpeg's decoding threads) and "
                                  "goes on whatever comes of it: each keeps the name it has, so none takes the app's"},
#ifdef QIYU_SANITIZED
    {"open", EACCES, Limit::None, "the sanitizer opens its modules' files to name the functions in a report, and "
                                  "does without (modules and offsets instead)"},
    {"stat", EACCES, Limit::None, "the sanitizer looks for its symbolizer program, which it could not start, and "
                                  "does without"},
#endif
};

// The process's own number, and the names of the system calls by their number, taken before the
// seal: the handler below may not allocate, and libseccomp's lookup does.
pid_t g_pid = 0;
// The socket the app keeps the threads' bound on, once the listener is handed over.
int g_threads = -1;
// The memory it shares with the app, as the pages it maps: the last one whole, also past what
// was asked for (a futex word there is keyed by the same memory file's page).
struct
{
    uint64_t start = 0;
    uint64_t bytes = 0;
} g_shared;
constexpr int kNamedCalls = 512;
char g_callNames[kNamedCalls][32];

void nameCalls()
{
    for (int call = 0; call < kNamedCalls; ++call) {
        char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
        std::strncpy(g_callNames[call], name ? name : "", sizeof g_callNames[call] - 1);
        std::free(name);
    }
}

// The filter's SIGSYS: says which call it was and ends the process by the same signal, as the
// kernel would have. Async-signal-safe: no allocation, no formatting of the C library's.
void endedBySeal(int, siginfo_t *info, void *)
{
    char line[160];
    size_t at = 0;
    const auto add = [&](const char *text) {
        while (*text && at < sizeof line - 1)
            line[at++] = *text++;
    };
    const int call = info->si_syscall;
    char digits[12];
    int count = 0;
    for (unsigned left = unsigned(call < 0 ? -call : call); count == 0 || left > 0; left /= 10)
        digits[count++] = char('0' + left % 10);
    add("system call ");
    if (call < 0)
        add("-");
    while (count > 0 && at < sizeof line - 1)
        line[at++] = digits[--count];
    if (call >= 0 && call < kNamedCalls && g_callNames[call][0]) {
        add(" (");
        add(g_callNames[call]);
        add(")");
    }
    add(" is off its list: the seal ends the process\n");
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, at);
    // The handler went with its call (SA_RESETHAND) and the signal is not blocked (SA_NODEFER).
    ::syscall(SYS_tgkill, g_pid, ::syscall(SYS_gettid), SIGSYS);
    ::_exit(128 + SIGSYS);
}

// The system call's number here; negative when this architecture has no such call.
int number(const char *name) { return seccomp_syscall_resolve_name(name); }

// An int argument as the kernel reads it: its low 32 bits, whatever the register's upper half holds.
scmp_arg_cmp low32(unsigned arg, uint32_t value) { return scmp_arg_cmp{arg, SCMP_CMP_MASKED_EQ, 0xffffffffULL, value}; }

// Which of clone's arguments is the word the kernel clears as the thread ends (the order of its
// last three differs between architectures).
#if defined(__x86_64__)
constexpr unsigned kCloneChildTid = 3;
#elif defined(__aarch64__)
constexpr unsigned kCloneChildTid = 4;
#else
#error "clone's arguments are not known on this architecture"
#endif

// What the C library's pthread_create gives clone.
constexpr uint32_t kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM | CLONE_SIGHAND | CLONE_THREAD
                                  | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;

// The argument checks of a limit: each rule a list of comparisons, all of which must hold; the
// call is allowed where any rule holds (none: always).
using Rule = std::vector<scmp_arg_cmp>;
std::vector<Rule> rules(Limit limit)
{
    constexpr uint64_t mapType = 0x0f; // MAP_SHARED, MAP_PRIVATE, MAP_SHARED_VALIDATE
    switch (limit) {
    case Limit::None:
    case Limit::NotSigsys:
        return {};
    case Limit::NoAddress:
        return {{SCMP_A4(SCMP_CMP_EQ, 0)}};
    case Limit::Thread:
        // The kernel reads clone's flags by their low 32 bits; the word to clear as the thread ends
        // (its pointer read whole) lies below the shared memory or above it.
        if (!g_shared.bytes)
            return {{low32(0, kThreadFlags)}};
        return {{low32(0, kThreadFlags), scmp_arg_cmp{kCloneChildTid, SCMP_CMP_LT, g_shared.start, 0}},
                {low32(0, kThreadFlags), scmp_arg_cmp{kCloneChildTid, SCMP_CMP_GE, g_shared.start + g_shared.bytes, 0}}};
    case Limit::Private:
        // mmap's protection and flags are read whole.
        return {{SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0),
                 SCMP_A3(SCMP_CMP_MASKED_EQ, mapType | MAP_GROWSDOWN | MAP_ANONYMOUS | MAP_HUGETLB | MAP_LOCKED,
                         MAP_PRIVATE | MAP_ANONYMOUS)}};
    case Limit::NotExecutable:
        return {{SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)}};
    case Limit::ToItself:
        return {{low32(0, uint32_t(g_pid)), low32(2, SIGABRT)}, {low32(0, uint32_t(g_pid)), low32(2, SIGSYS)}};
    case Limit::TerminalQuery:
        return {{low32(1, TCGETS)}};
    case Limit::NameOnly:
        return {{low32(0, PR_SET_NAME)}};
    case Limit::LockOps: {
        std::vector<Rule> ops;
        for (const uint32_t op : {FUTEX_WAIT, FUTEX_WAKE, FUTEX_WAIT_BITSET, FUTEX_WAKE_BITSET})
            for (const uint32_t clock : {0, FUTEX_CLOCK_REALTIME})
                ops.push_back({low32(1, op | FUTEX_PRIVATE_FLAG | clock)});
        // Shared, anywhere but the memory it shares with the app (a futex word's address is read
        // whole).
        for (const uint32_t op : {FUTEX_WAIT_BITSET | FUTEX_CLOCK_REALTIME, FUTEX_WAIT, FUTEX_WAKE}) {
            if (!g_shared.bytes) {
                ops.push_back({low32(1, op)});
                continue;
            }
            ops.push_back({low32(1, op), SCMP_A0(SCMP_CMP_LT, g_shared.start)});
            ops.push_back({low32(1, op), SCMP_A0(SCMP_CMP_GE, g_shared.start + g_shared.bytes)});
        }
        return ops;
    }
    case Limit::OwnClocks:
        // The clocks 0 to 7 (CLOCK_BOOTTIME); another process's or thread's processor clock has
        // a negative number.
        return {{SCMP_A0(SCMP_CMP_MASKED_EQ, 0xffffffffULL & ~uint64_t(CLOCK_BOOTTIME), 0)}};
    case Limit::GiveBack:
#ifdef QIYU_SANITIZED
        // The sanitizers' runtime also sets huge pages for the shadow of memory it maps, and leaves
        // that shadow out of core files.
        return {{low32(2, MADV_DONTNEED)}, {low32(2, MADV_HUGEPAGE)}, {low32(2, MADV_NOHUGEPAGE)}, {low32(2, MADV_DONTDUMP)}};
#else
        return {{low32(2, MADV_DONTNEED)}};
#endif
    }
    return {};
}

// Adds a rule; a call this architecture lacks is left out.
std::string add(scmp_filter_ctx filter, const char *name, uint32_t action, unsigned count = 0, const scmp_arg_cmp *conditions = nullptr)
{
    const int call = number(name);
    if (call == __NR_SCMP_ERROR)
        return {};
    const int failed = seccomp_rule_add_array(filter, action, call, count, conditions);
    if (failed == 0 || call < 0)
        return {};
    return std::string("the filter cannot take ") + name + ": " + std::strerror(-failed);
}

// Adds a call's rules (none: the call whatever its arguments) with `action`.
std::string addAll(scmp_filter_ctx filter, const char *name, uint32_t action, Limit limit)
{
    std::vector<Rule> each = rules(limit);
    if (each.empty())
        each.emplace_back();
    for (const Rule &rule : each)
        if (std::string failed = add(filter, name, action, unsigned(rule.size()), rule.data()); !failed.empty())
            return failed;
    return {};
}

// Every thread, and another architecture's system calls (32-bit calls from a 64-bit process,
// x32) end the process at once.
std::string everyThread(scmp_filter_ctx filter)
{
    if (seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        return "the filter cannot apply to every thread";
    seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    return {};
}

// The first filter, the app's part: every start of a thread goes to the app, whose listener is
// handed over on `threads` and closed here; SIGSYS's handler stays the seal's. Everything else it
// lets the second filter judge.
std::string loadThreadsFilter(int threads)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return "no seccomp filter can be made";
    std::string failed = everyThread(filter);
    const scmp_arg_cmp sigsys = low32(0, SIGSYS);
    if (failed.empty())
        failed = addAll(filter, "clone", SCMP_ACT_NOTIFY, Limit::Thread);
    if (failed.empty())
        failed = add(filter, "rt_sigaction", SCMP_ACT_TRAP, 1, &sigsys);
    if (failed.empty())
        if (const int load = seccomp_load(filter); load != 0)
            failed = std::string("the threads' filter does not load: ") + std::strerror(-load);
    const int listener = failed.empty() ? seccomp_notify_fd(filter) : -1;
    seccomp_release(filter);
    if (!failed.empty())
        return failed;
    if (listener < 0)
        return "the threads' filter has no listener";
    // Handed over, and gone from here, before a byte of the video is read.
    char word[sizeof ThreadBound::ListenerWord - 1];
    std::memcpy(word, ThreadBound::ListenerWord, sizeof word);
    iovec part{word, sizeof word};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *handed = CMSG_FIRSTHDR(&message);
    handed->cmsg_level = SOL_SOCKET;
    handed->cmsg_type = SCM_RIGHTS;
    handed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(handed), &listener, sizeof listener);
    const bool sent = ::sendmsg(threads, &message, MSG_NOSIGNAL) == ssize_t(sizeof word);
    const int saved = errno;
    ::close(listener);
    if (!sent)
        return std::string("the threads' listener cannot be handed to the app: ") + std::strerror(saved);
    g_threads = threads;
    return {};
}

// The seal's list into a filter whose default ends the process, loaded on every thread.
std::string loadList()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
    if (!filter)
        return "no seccomp filter can be made";
    std::string failed = everyThread(filter);
    for (const Allowed &a : kAllowed)
        if (failed.empty())
            failed = addAll(filter, a.name, SCMP_ACT_ALLOW, a.limit);
    for (const Answered &a : kAnswered)
        if (failed.empty())
            failed = addAll(filter, a.name, SCMP_ACT_ERRNO(uint32_t(a.error)), a.limit);
    // The first thread's robust list, which the C library set as the process started, goes, and
    // later threads register none: nothing a list could point at is marked or woken as a thread
    // ends.
    if (failed.empty())
        ::syscall(SYS_set_robust_list, nullptr, sizeof(robust_list_head));
    if (failed.empty())
        if (const int load = seccomp_load(filter); load != 0)
            failed = std::string("the filter does not load: ") + std::strerror(-load);
    seccomp_release(filter);
    return failed;
}

}

namespace ProcessSeal {

bool dropPrivileges()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const int saved = errno;
    // Capabilities (a process started by root has them all): out of the bounding set while it
    // may still drop them, then out of every set it holds.
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    for (int capability = 0; capability <= 63; ++capability)
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno == EINVAL)
            break;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
    errno = saved;
    return true;
}

int lowerPriority()
{
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, 0);
    if (inherited == -1 && errno != 0)
        return INT_MAX;
    const int lowered = std::min(inherited + LoweredBy, 19);
    // A thread's priority is its own: every thread there is goes down (there should be one).
    bool lowEnough = ::setpriority(PRIO_PROCESS, 0, lowered) == 0;
    if (DIR *tasks = ::opendir("/proc/self/task")) {
        while (const dirent *task = ::readdir(tasks)) {
            const int tid = std::atoi(task->d_name);
            if (tid > 0)
                lowEnough = ::setpriority(PRIO_PROCESS, id_t(tid), lowered) == 0 && lowEnough;
        }
        ::closedir(tasks);
    }
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    return lowEnough && errno == 0 ? now : INT_MAX;
}

int closeFileSystem()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi <= 0)
        return 0;
    const int used = std::min(int(abi), ProcessSeal::KnownLandlockAbi);
    RulesetAttributes attributes;
    size_t size = sizeof attributes.handledFs;
    attributes.handledFs = kFsAbi1;
    if (used >= 2)
        attributes.handledFs |= kFsRefer;
    if (used >= 3)
        attributes.handledFs |= kFsTruncate;
    if (used >= 4) {
        attributes.handledNet = kNetBindTcp | kNetConnectTcp;
        size = offsetof(RulesetAttributes, scoped);
    }
    if (used >= 5)
        attributes.handledFs |= kFsIoctlDev;
    if (used >= 6) {
        attributes.scoped = kScopeAbstractUnix | kScopeSignal;
        size = sizeof attributes;
    }
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0)
        return 0;
    // Not a single rule: everything handled is refused.
    const long restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0);
    const int saved = errno;
    ::close(ruleset);
    errno = saved;
    if (restricted != 0)
        return 0;
    g_confined = true;
    return used;
}

std::string loadFilter(const Handed &handed, TrapHandler handler)
{
    g_pid = ::getpid();
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t start = uint64_t(reinterpret_cast<uintptr_t>(handed.shared));
    g_shared.start = start / page * page;
    g_shared.bytes = handed.shared ? (start + uint64_t(handed.sharedBytes) + page - 1) / page * page - g_shared.start : 0;
    nameCalls();
    struct sigaction ended{};
    ended.sa_sigaction = handler ? handler : endedBySeal;
    ended.sa_flags = SA_SIGINFO | SA_NODEFER | (handler ? 0 : SA_RESETHAND);
    sigemptyset(&ended.sa_mask);
    if (::sigaction(SIGSYS, &ended, nullptr) != 0)
        return "the seal's handler cannot be installed";
    if (std::string failed = loadThreadsFilter(handed.threads); !failed.empty())
        return failed;
    return loadList();
}

// The process runs in the app's session: the terminal that started the app, where there was one,
// would be its controlling terminal too. It lets go of it (a process that does not lead its
// session loses only its own tie), so that no hang-up or job control of that terminal reaches it
// and the terminal is not one it could open.
static void letGoOfTheTerminal()
{
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return; // none
    ::ioctl(terminal, TIOCNOTTY);
    ::close(terminal);
}

std::string closeThreads()
{
    if (g_threads < 0)
        return "not sealed";
    if (::sendto(g_threads, ThreadBound::StandWord, sizeof ThreadBound::StandWord - 1, MSG_NOSIGNAL, nullptr, 0) < 0)
        return std::string("the app cannot be told: ") + std::strerror(errno);
    return {};
}

bool limitMemory(uint64_t dataBytes, uint64_t handedBytes)
{
    const rlimit data{rlim_t(dataBytes), rlim_t(dataBytes)};
    if (::setrlimit(RLIMIT_DATA, &data) != 0)
        return false;
#ifndef QIYU_SANITIZED
    const rlim_t most = rlim_t(dataBytes + handedBytes + AddressRoomBytes);
    const rlimit address{most, most};
    if (::setrlimit(RLIMIT_AS, &address) != 0)
        return false;
#else
    (void)handedBytes;
#endif
    return true;
}

Result apply(const Handed &handed, TrapHandler handler)
{
    Result result;
#ifdef QIYU_SANITIZED
    // The sanitizer's runtime reads the process's memory map when it reports; afterwards it can
    // no longer open it.
    if (__sanitizer_sandbox_on_notify)
        __sanitizer_sandbox_on_notify(nullptr);
#endif
    letGoOfTheTerminal();
    result.noNewPrivs = dropPrivileges();
    if (!result.noNewPrivs) {
        result.failure = std::string("no_new_privs cannot be set: ") + std::strerror(errno);
        return result;
    }
    result.nice = lowerPriority();
    if (result.nice > 19)
        result.note += "its priority could not be lowered; ";
    result.landlockAbi = closeFileSystem();
    if (result.landlockAbi == 0)
        result.note += std::string("the file system is closed by the filter alone (Landlock: ") + std::strerror(errno) + "); ";
    result.failure = loadFilter(handed, handler);
    result.filter = result.failure.empty();
    result.sealed = result.noNewPrivs && result.filter;
    g_confined = g_confined || result.filter;
    return result;
}

}

#ifdef QIYU_SANITIZED
// The leak check at exit lists the process's threads in /proc and stops them through a tracing
// task of its own, which the seal refuses: once sealed, the process ends without it (it would
// report the seal's refusal as a fatal error, not leaks).
extern "C" __attribute__((used, visibility("default"))) int __lsan_is_turned_off()
{
    return g_confined ? 1 : 0;
}
#endif
