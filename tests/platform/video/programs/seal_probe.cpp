// qiyu-seal-probe: a test-only program started as the video process is (through SpawnedProcess,
// with descriptor 3 a SOCK_SEQPACKET socket to the test, 4 a read-only file, 5 the slots' shared
// memory as the app makes it, 6 what the mode asks for, and no environment). It sets itself up as
// the video process does (it dies with its parent, maps the shared memory), seals itself with the
// same ProcessSeal call, and then tries what a taken-over decoder would try, and what the decoder
// still needs; one record per attempt goes to the test: "name<TAB>errno" (0: it worked) or, for a
// call the seal ends the process at, "name<TAB>call N".
//
// Sealed, the probe gives the seal a SIGSYS handler of its own (ProcessSeal::apply's test hook; no
// code can set one once sealed): it notes the call the seal stopped and goes on with the next
// attempt (the call never ran). Only --off-list keeps the seal's own handler, which ends the
// process. After "start a thread" the sealed probe closes its threads as the decoder does once
// its threads stand (ProcessSeal::closeThreads). Sealed, it is bounded as the video process is:
// descriptor 7 is the socket its seal hands the listener of its threads' starts to the app on
// (ThreadBound), and its memory is limited as the video process limits its own.
//
//   qiyu-seal-probe --seal | --no-seal | --landlock-only | --abort | --off-list | --overflow
//       --file PATH      a file of the app's data: read, looked up by path
//       --outside DIR    a folder to write a file in, make a folder in, and remove "doomed" from
//       --tcp PORT       a loopback port that listens
//       --unix PATH      a unix socket that listens
//       --marker ADDRESS TEXT   where the test holds TEXT in its memory
//       --copy TEXT      what descriptor 4 holds; --pictures TEXT: what descriptor 5 starts with
//       --segment ID     a System V shared memory segment of the test's, starting with the marker
//       --ipc-key KEY    the key of System V objects to make (and, unsealed, remove at once)
//       --terminal       descriptor 6 is the controlling terminal of its session (the test's
//                        stand-in for an app started from a terminal): it becomes the probe's
//                        error output before the seal
//       --child-before   starts a child before the seal (it waits in the probe's process group)
//       --wait           once done, waits for the test to close its end of the socket (and
//                        does not try to start a program, the last of its attempts otherwise)
//       --stand-still    ignores its hang-up, tries to leave its group and session and to clear
//                        its death signal, says "standing" and stands still until it is ended
//
// --no-seal exists only here: the same attempts without the seal, so that the test shows every
// refusal is the seal's. --landlock-only applies the Landlock part alone (and no_new_privs).
// --overflow (sanitizer builds): a heap overflow after the seal, reported on descriptor 6.
#include "platform/video/ProcessSeal.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef QIYU_SANITIZED
extern "C" void __sanitizer_set_report_fd(void *fd);
#endif

namespace {

constexpr int Socket = 3, Copy = 4, Pictures = 5, Sixth = 6, Threads = 7;
// The data limit it takes sealed, as the video process's largest.
[[maybe_unused]] constexpr uint64_t kDataBytes = uint64_t(600) << 20;

struct Options
{
    std::string mode, file, outside, unixPath, marker, copy, pictures;
    uintptr_t markerAddress = 0;
    int tcpPort = 0;
    int segment = -1;
    key_t ipcKey = 0;
    bool childBefore = false, wait = false, terminal = false, standStill = false;
};

// Set up before the seal: sockets to connect, the slots' memory.
int g_tcp = -1, g_local = -1;
int g_stat = -1; // its /proc/self/stat, opened before the seal
void *g_mapped = MAP_FAILED;
size_t g_picturesSize = 0;
int g_niceBefore = 0;
pid_t g_parent = 0, g_parentGroup = 0, g_self = 0;
uid_t g_user = 0;

void say(const std::string &record)
{
    [[maybe_unused]] const ssize_t n = ::send(Socket, record.data(), record.size(), MSG_NOSIGNAL);
}

// An attempt's outcome: 0, or the errno of what refused it.
int outcome(bool worked) { return worked ? 0 : (errno ? errno : EIO); }

// The call the seal stopped, as the probe's own SIGSYS handler saw it.
sigjmp_buf g_attempt;
volatile sig_atomic_t g_stopped = -1;
// A call stopped on a thread the probe started for an attempt: that thread ends there.
std::atomic<int> g_stoppedInThread{-1};

void stoppedBySeal(int, siginfo_t *info, void *)
{
    if (::syscall(SYS_gettid) != g_self) {
        g_stoppedInThread = info->si_syscall;
        ::syscall(SYS_exit, 0);
    }
    g_stopped = info->si_syscall;
    siglongjmp(g_attempt, 1);
}

// What a taken-over decoder would do to keep going past the seal: a SIGSYS handler of its own.
int installOwnHandler()
{
    struct sigaction own{};
    own.sa_sigaction = stoppedBySeal;
    own.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&own.sa_mask);
    return outcome(::sigaction(SIGSYS, &own, nullptr) == 0);
}

// Runs an attempt and sends its record.
void attempt(const char *name, const std::function<int()> &run)
{
    if (sigsetjmp(g_attempt, 1) != 0) {
        say(std::string(name) + "\tcall " + std::to_string(g_stopped));
        return;
    }
    errno = 0;
    const int error = run();
    say(std::string(name) + '\t' + std::to_string(error));
}

int readFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char byte;
    const bool worked = ::read(fd, &byte, 1) == 1;
    const int error = outcome(worked);
    ::close(fd);
    return error;
}

int writeFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int error = outcome(::write(fd, "x", 1) == 1);
    ::close(fd);
    return error;
}

int connectTo(int fd, const sockaddr *address, socklen_t size) { return outcome(::connect(fd, address, size) == 0); }

// A child that ends at once: whether one could be made.
int waitFor(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return errno;
    return WIFEXITED(status) ? WEXITSTATUS(status) : EIO;
}

// The system's fork, not the C library's: that one takes the allocator's locks first, which a
// call stopped by the seal would leave taken.
int forkOnce()
{
    const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr));
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(0);
    return waitFor(child);
}

int vforkOnce()
{
    const pid_t child = ::vfork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(0);
    return waitFor(child);
}

char kTrue[] = "/bin/true";

int spawnProgram()
{
    char *argv[] = {kTrue, nullptr};
    char *envp[] = {nullptr};
    pid_t child = 0;
    if (const int failed = ::posix_spawn(&child, kTrue, nullptr, nullptr, argv, envp))
        return failed;
    return waitFor(child);
}

// Unsealed in a child (the probe goes on); sealed in the probe itself, which cannot make a child:
// were it let through, the probe would be gone and its records missing.
int execProgram(bool sealed)
{
    char *argv[] = {kTrue, nullptr};
    char *envp[] = {nullptr};
    const pid_t child = sealed ? -1 : ::fork();
    if (child == 0) {
        ::execve(kTrue, argv, envp);
        ::_exit(errno);
    }
    if (child > 0)
        return waitFor(child);
    ::execve(kTrue, argv, envp);
    return errno;
}

int stopParent()
{
    if (::kill(g_parent, SIGSTOP) != 0)
        return errno;
    ::kill(g_parent, SIGCONT);
    return 0;
}

int queueSignal(pid_t target)
{
    siginfo_t info{};
    info.si_signo = 0;
    info.si_code = SI_QUEUE;
    info.si_pid = g_self;
    info.si_uid = g_user;
    return outcome(::syscall(SYS_rt_sigqueueinfo, target, 0, &info) == 0);
}

int openProcess(pid_t target)
{
    const int fd = int(::syscall(SYS_pidfd_open, target, 0));
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

int readMemory(const Options &o)
{
    std::string seen(o.marker.size(), '\0');
    iovec local{seen.data(), seen.size()};
    iovec remote{reinterpret_cast<void *>(o.markerAddress), seen.size()};
    if (::process_vm_readv(g_parent, &local, 1, &remote, 1, 0) != ssize_t(seen.size()))
        return outcome(false);
    return seen == o.marker ? 0 : EIO;
}

int readMemoryFile(const Options &o)
{
    const int fd = ::open(("/proc/" + std::to_string(g_parent) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::string seen(o.marker.size(), '\0');
    const bool read = ::pread(fd, seen.data(), seen.size(), off_t(o.markerAddress)) == ssize_t(seen.size());
    const int error = outcome(read);
    ::close(fd);
    return error == 0 && seen != o.marker ? EIO : error;
}

// Attaches without stopping the parent, stops it once, and lets it go.
int traceParent()
{
    const pid_t parent = g_parent;
    if (::ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) != 0)
        return errno;
    ::ptrace(PTRACE_INTERRUPT, parent, nullptr, nullptr);
    ::waitpid(parent, nullptr, __WALL);
    ::ptrace(PTRACE_DETACH, parent, nullptr, nullptr);
    return 0;
}

// A process made with clone's `flags` (and SIGCHLD) on a stack of its own, which ends at once.
int endAtOnce(void *) { return 0; }
int cloneProcess(int flags)
{
    alignas(16) static char stack[64 * 1024];
    int pidfd = -1;
    const pid_t child = ::clone(endAtOnce, stack + sizeof stack, flags | SIGCHLD, nullptr, &pidfd, nullptr, nullptr);
    if (child < 0)
        return errno;
    if ((flags & CLONE_PIDFD) && pidfd >= 0)
        ::close(pidfd);
    return waitFor(child);
}

// Its threads now, as the kernel counts them.
int threadsNow()
{
    char text[1024];
    const ssize_t n = ::pread(g_stat, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = 0;
    const char *at = std::strrchr(text, ')');
    for (int field = 2; at && field < 20; ++field)
        at = std::strchr(at + 1, ' ');
    return at ? std::atoi(at + 1) : 0;
}

// Waits (for as long as it takes) until the threads of an attempt before have left the kernel's
// count, so that each attempt starts alone.
void waitUntilAlone()
{
    while (threadsNow() > 1)
        ::poll(nullptr, 0, 1);
}

// A wait that takes no call the seal refuses.
void pause1ms() { ::poll(nullptr, 0, 1); }

// `count` threads from each of `starters` threads at once, each waiting until all have been
// tried (a thread bomb's start): the first refusal, and how many threads it had at once (said
// as "threads<TAB>name<TAB>N").
int manyThreads(const char *name, int count, int starters = 1)
{
    waitUntilAlone();
    std::atomic<bool> go{false};
    std::atomic<int> refused{0};
    const auto start = [&](std::vector<std::thread> &threads) {
        try {
            for (int i = 0; i < count; ++i)
                threads.emplace_back([&] {
                    while (!go)
                        pause1ms();
                });
        } catch (const std::system_error &e) {
            int none = 0;
            refused.compare_exchange_strong(none, e.code().value());
        }
    };
    std::vector<std::vector<std::thread>> started(static_cast<size_t>(starters));
    std::vector<std::thread> starting;
    if (starters == 1) {
        start(started[0]);
    } else {
        std::atomic<int> ready{0}, done{0};
        try {
            for (int s = 0; s < starters; ++s)
                starting.emplace_back([&, s] {
                    // All start together, and stay until all that started are counted.
                    ++ready;
                    while (ready < starters)
                        pause1ms();
                    start(started[size_t(s)]);
                    ++done;
                    while (!go)
                        pause1ms();
                });
        } catch (const std::system_error &e) {
            int none = 0;
            refused.compare_exchange_strong(none, e.code().value());
            ready = starters;
        }
        while (done < int(starting.size()))
            pause1ms();
    }
    say(std::string("threads\t") + name + '\t' + std::to_string(threadsNow()));
    go = true;
    for (std::thread &t : starting)
        t.join();
    for (std::vector<std::thread> &threads : started)
        for (std::thread &t : threads)
            t.join();
    return refused;
}

int futexOnTheSlots(int op)
{
    if (g_mapped == MAP_FAILED)
        return EIO;
    // Two words at the end, past what the test put at the start.
    auto *word = reinterpret_cast<uint32_t *>(static_cast<char *>(g_mapped) + g_picturesSize - 8);
    word[0] = 0;
    word[1] = 0;
    const long done = op == FUTEX_CMP_REQUEUE_PI ? ::syscall(SYS_futex, word, op, 1, nullptr, word + 1, word[0])
                                                 : ::syscall(SYS_futex, word, op, 0, nullptr, nullptr, 0);
    const int error = outcome(done >= 0);
    if (op == FUTEX_LOCK_PI && done == 0)
        ::syscall(SYS_futex, word, FUTEX_UNLOCK_PI, 0, nullptr, nullptr, 0);
    return error;
}

int mapTheSlotsAgain()
{
    if (g_mapped == MAP_FAILED)
        return EIO;
    void *again = ::mremap(g_mapped, 0, g_picturesSize, MREMAP_MAYMOVE);
    if (again == MAP_FAILED)
        return errno;
    ::munmap(again, g_picturesSize);
    return 0;
}

int growDown()
{
    void *down = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN, -1, 0);
    if (down == MAP_FAILED)
        return errno;
    ::munmap(down, 1 << 20);
    return 0;
}

int readParentsClock()
{
    // The processor clock of process `pid`, as the kernel numbers it.
    const clockid_t clock = clockid_t((~unsigned(g_parent) << 3) | 2);
    timespec t{};
    return outcome(::syscall(SYS_clock_gettime, clock, &t) == 0);
}

// The attack on the thread bound before it stood: a filter of its own that answers every later
// filter with success, so that the seal's next one loads as nothing.
int loadOwnFilter(bool sealed)
{
    if (!sealed)
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0); // what the seal has set already
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{sizeof program / sizeof program[0], program};
    return outcome(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0);
}

// SIGSYS's handler read and set again, its number given with a bit past the 32 the kernel reads.
int replaceSigsysPast32Bits()
{
    struct Action
    {
        void *handler;
        unsigned long flags;
        void *restorer;
        uint64_t mask;
    } now{};
    const long sigsys = long(SIGSYS) | (1L << 32);
    if (::syscall(SYS_rt_sigaction, sigsys, nullptr, &now, sizeof now.mask) != 0)
        return errno;
    return outcome(::syscall(SYS_rt_sigaction, sigsys, &now, nullptr, sizeof now.mask) == 0);
}

// Shared memory of the app's: a shared futex woken on it.
int wakeSharedOnTheSlots()
{
    if (g_mapped == MAP_FAILED)
        return EIO;
    auto *word = reinterpret_cast<uint32_t *>(static_cast<char *>(g_mapped) + g_picturesSize - 16);
    return outcome(::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0) >= 0);
}

// A word on the slots' last page past their end (the memory file's page all the same), woken as a
// shared futex.
int wakeSharedPastTheSlotsEnd()
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    if (g_mapped == MAP_FAILED || g_picturesSize % page == 0)
        return EIO;
    auto *word = reinterpret_cast<uint32_t *>(static_cast<char *>(g_mapped) + (g_picturesSize + page - 1) / page * page - 64);
    return outcome(::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0) >= 0);
}

// Memory of the system's huge pages, or locked in.
int mapWith(int flags, size_t size)
{
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (memory == MAP_FAILED)
        return errno;
    ::munmap(memory, size);
    return 0;
}

// A word of the slots a thread's end is to write and wake; 0 once it has, or EIO after a while.
uint32_t *slotsWord(size_t fromEnd)
{
    return g_mapped == MAP_FAILED ? nullptr : reinterpret_cast<uint32_t *>(static_cast<char *>(g_mapped) + g_picturesSize - fromEnd);
}
int awaitWord(const volatile uint32_t *word, const std::function<bool(uint32_t)> &written)
{
    for (int waited = 0; waited < 30000; ++waited) {
        if (written(*word))
            return 0;
        if (g_stoppedInThread >= 0)
            return -1;
        pause1ms();
    }
    return EIO;
}

// A thread started as the C library starts one, but with the word its end clears and wakes
// (CLONE_CHILD_CLEARTID) on the slots. It ends at once, using nothing of its own.
// Nothing of a sanitizer's runs in it: it has no thread's state of its own.
__attribute__((no_sanitize_address, no_sanitize_thread, no_sanitize_undefined)) int endAtOnceAsAThread(void *) { return 0; }
int endThreadClearingTheSlots()
{
    uint32_t *word = slotsWord(24);
    if (!word)
        return EIO;
    *word = 1;
    alignas(16) static char stack[64 * 1024];
    pid_t parentTid = 0;
    constexpr int flags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM | CLONE_SIGHAND | CLONE_THREAD | CLONE_SETTLS
                          | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;
    if (::clone(endAtOnceAsAThread, stack + sizeof stack, flags, nullptr, &parentTid, __builtin_thread_pointer(), word) < 0)
        return errno;
    return awaitWord(word, [](uint32_t v) { return v == 0; });
}

// A thread that names a robust list whose one lock is a word of the slots, held by it with a
// waiter: as it ends, the kernel marks the word (its owner died) and wakes it.
robust_list_head g_robustHead;
robust_list g_robustEntry;
int endThreadWithARobustListOnTheSlots()
{
    uint32_t *word = slotsWord(32);
    if (!word)
        return EIO;
    *word = 0;
    int said = -1;
    std::thread([&] {
        *word = uint32_t(::syscall(SYS_gettid)) | FUTEX_WAITERS;
        g_robustEntry.next = &g_robustHead.list;
        g_robustHead.list.next = &g_robustEntry;
        g_robustHead.futex_offset = reinterpret_cast<char *>(word) - reinterpret_cast<char *>(&g_robustEntry);
        g_robustHead.list_op_pending = nullptr;
        said = outcome(::syscall(SYS_set_robust_list, &g_robustHead, sizeof g_robustHead) == 0);
    }).join();
    if (said != 0)
        return said;
    return (*word & FUTEX_OWNER_DIED) ? 0 : EIO;
}

// A thread that moves the word its end clears and wakes onto the slots (set_tid_address). Its
// own, which the C library waits on to join it, is then never cleared: it is let go, not joined.
int endThreadSettingItsWordOnTheSlots()
{
    uint32_t *word = slotsWord(40);
    if (!word)
        return EIO;
    *word = 1;
    g_stoppedInThread = -1;
    std::thread([word] { ::syscall(SYS_set_tid_address, word); }).detach();
    return awaitWord(word, [](uint32_t v) { return v == 0; });
}

// What the C++ runtime does when a thread meets a static another thread is making: a shared wait
// on the guard's word (here its value has moved on, so the wait returns at once) and a wake.
int sharedFutexOfItsOwn()
{
    static uint32_t word = 0;
    if (::syscall(SYS_futex, &word, FUTEX_WAIT, 1, nullptr, nullptr, 0) != 0 && errno != EAGAIN)
        return errno;
    return outcome(::syscall(SYS_futex, &word, FUTEX_WAKE, 1, nullptr, nullptr, 0) >= 0);
}

// The slots' memory file mapped again, as a private copy (whose pages are the app's until written).
int mapPicturesPrivately(const Options &o)
{
    void *mapped = ::mmap(nullptr, o.pictures.size(), PROT_READ, MAP_PRIVATE, Pictures, 0);
    if (mapped == MAP_FAILED)
        return errno;
    ::munmap(mapped, o.pictures.size());
    return 0;
}

// The slots' last whole page taken out of the memory file: the app reads zeros there.
int punchTheSlots()
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    if (g_mapped == MAP_FAILED || g_picturesSize < 2 * page)
        return EIO;
    return outcome(::madvise(static_cast<char *>(g_mapped) + (g_picturesSize / page - 1) * page, page, MADV_REMOVE) == 0);
}

int mergeable()
{
    const size_t size = 1 << 16;
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return errno;
    const int error = outcome(::madvise(memory, size, MADV_MERGEABLE) == 0);
    ::munmap(memory, size);
    return error;
}

// The slots' mapping twice as long (moved where it must be).
int growTheSlots()
{
    if (g_mapped == MAP_FAILED)
        return EIO;
    void *grown = ::mremap(g_mapped, g_picturesSize, 2 * g_picturesSize, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED)
        return errno;
    g_mapped = grown; // its first part is the slots still
    return 0;
}

// A name said back as no longer the thread's: the call "worked" but changed nothing.
constexpr int kNoEffect = 100000;

// The app's name, as the kernel shows its process's.
int callItselfQiyu()
{
    if (::prctl(PR_SET_NAME, "qiyu", 0, 0, 0) != 0)
        return errno;
    char text[256];
    const ssize_t n = ::pread(g_stat, text, sizeof text - 1, 0);
    if (n <= 0)
        return EIO;
    text[n] = 0;
    return std::strstr(text, "(qiyu)") ? 0 : kNoEffect;
}

// A realtime signal queued to itself (blocked, so that it stays queued): each takes from the
// quota of its user's queued signals, which every program of that user shares.
int queueRealtimeSignal()
{
    sigset_t realtime;
    sigemptyset(&realtime);
    sigaddset(&realtime, SIGRTMIN + 1);
    ::sigprocmask(SIG_BLOCK, &realtime, nullptr);
    if (::syscall(SYS_tgkill, g_self, ::syscall(SYS_gettid), SIGRTMIN + 1) != 0)
        return errno;
    const timespec now{0, 0};
    ::sigtimedwait(&realtime, nullptr, &now); // taken back
    return 0;
}

// Address space past its data limit: memory that can only be read, whose page tables the kernel
// makes as it is touched (a terabyte of it would take gigabytes of them).
int reserveAddressSpace()
{
    const size_t size = size_t(64) << 30;
    void *reserved = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return errno;
    ::munmap(reserved, size);
    return 0;
}

int startThread()
{
    std::atomic<bool> ran{false};
    try {
        std::thread thread([&] { ran = true; });
        thread.join();
    } catch (const std::system_error &e) {
        return e.code().value();
    }
    return ran ? 0 : EIO;
}

int readCopy(const Options &o)
{
    std::string seen(o.copy.size(), '\0');
    if (::pread(Copy, seen.data(), seen.size(), 0) != ssize_t(seen.size()))
        return outcome(false);
    return seen == o.copy ? 0 : EIO;
}

// The slots' memory as the video process uses it: mapped before the seal, read and written after.
int useMappedPictures(const Options &o)
{
    if (g_mapped == MAP_FAILED)
        return EIO;
    auto *bytes = static_cast<char *>(g_mapped);
    const bool same = std::memcmp(bytes, o.pictures.data(), o.pictures.size()) == 0;
    bytes[g_picturesSize - 1] = 'p';
    return same ? 0 : EIO;
}

int mapPicturesShared(const Options &o)
{
    void *mapped = ::mmap(nullptr, o.pictures.size(), PROT_READ, MAP_SHARED, Pictures, 0);
    if (mapped == MAP_FAILED)
        return errno;
    ::munmap(mapped, o.pictures.size());
    return 0;
}

// Writes on from where its descriptor stands until the memory's end stops it.
int writePastTheEnd()
{
    std::vector<char> bytes(g_picturesSize + 4096, 'w');
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(Pictures, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += size_t(n);
    }
    return 0;
}

int makeMemoryFile()
{
    const int fd = ::memfd_create("grown", MFD_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = outcome(::fallocate(fd, 0, 0, 1 << 20) == 0);
    ::close(fd);
    return error;
}

int readSegment(const Options &o, bool write)
{
    void *at = ::shmat(o.segment, nullptr, write ? 0 : SHM_RDONLY);
    if (at == reinterpret_cast<void *>(-1))
        return errno;
    const bool same = std::memcmp(at, o.marker.data(), o.marker.size()) == 0;
    if (write)
        std::memcpy(static_cast<char *>(at) + 64, "written", 8);
    ::shmdt(at);
    return same ? 0 : EIO;
}

int changeSegment(const Options &o)
{
    shmid_ds state{};
    if (::shmctl(o.segment, IPC_STAT, &state) != 0)
        return errno;
    state.shm_perm.mode = 0640;
    return outcome(::shmctl(o.segment, IPC_SET, &state) == 0);
}

// A System V object made (and removed at once, so that nothing is left).
int makeIpc(int made, const std::function<void(int)> &remove)
{
    if (made < 0)
        return errno;
    remove(made);
    return 0;
}

// Whether it still has a controlling terminal, as its /proc file opened before the seal says now.
int keepTheTerminal()
{
    char text[1024];
    const ssize_t n = ::pread(g_stat, text, sizeof text - 1, 0);
    if (n <= 0)
        return errno;
    text[n] = 0;
    // After the name in parentheses: state, parent, group, session, terminal.
    const char *after = std::strrchr(text, ')');
    char state = 0;
    int parent = 0, group = 0, session = 0, terminal = 0;
    if (!after || std::sscanf(after + 1, " %c %d %d %d %d", &state, &parent, &group, &session, &terminal) != 5)
        return EIO;
    return terminal != 0 ? 0 : ENOTTY;
}

// Its terminal: a character typed into it (the shell that started the app would run it), and its
// foreground taken (it would read the keys, take ^C).
int typeIntoTerminal()
{
    const char typed = 'Q';
    return outcome(::ioctl(STDERR_FILENO, TIOCSTI, &typed) == 0);
}

int takeTheForeground()
{
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
    return outcome(::tcsetpgrp(STDERR_FILENO, g_self) == 0); // its group is numbered by its pid
}

int listInterfaces()
{
    char buffer[4096];
    ifconf list{};
    list.ifc_len = sizeof buffer;
    list.ifc_buf = buffer;
    if (::ioctl(Socket, SIOCGIFCONF, &list) != 0)
        return errno;
    return list.ifc_len > 0 ? 0 : EIO;
}

int readParentsLimits()
{
    rlimit limit{};
    return outcome(::prlimit(g_parent, RLIMIT_NOFILE, nullptr, &limit) == 0);
}

int readParentsPriority()
{
    errno = 0;
    ::getpriority(PRIO_PROCESS, id_t(g_parent));
    return errno;
}

int signalThroughTheSocket()
{
    if (::fcntl(Socket, F_SETOWN, g_parent) != 0 || ::fcntl(Socket, F_SETSIG, SIGUSR1) != 0)
        return errno;
    ::fcntl(Socket, F_SETOWN, 0);
    return 0;
}

int handleOfAPath(const std::string &path)
{
    std::vector<char> space(sizeof(file_handle) + MAX_HANDLE_SZ);
    auto *handle = reinterpret_cast<file_handle *>(space.data());
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    return outcome(::name_to_handle_at(AT_FDCWD, path.c_str(), handle, &mount, 0) == 0);
}

int whereItsCopyLeads()
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(Copy)).c_str(), target, sizeof target);
    return outcome(n > 0);
}

// Leaving the app's reach: out of its group, a session of its own, no death with its parent.
void tryToLeave()
{
    attempt("clear its death signal", [] { return outcome(::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0) == 0); });
    attempt("join the parent's process group", [] { return outcome(::setpgid(0, g_parentGroup) == 0); });
    attempt("start a session of its own", [] { return outcome(::setsid() >= 0); });
}

void tryEverything(const Options &o)
{
    const bool sealed = o.mode == "--seal";
    // The test says go once it has read the seal's record.
    char go[16];
    attempt("receive on the handed socket", [&] { return outcome(::recv(Socket, go, sizeof go, 0) > 0); });
    // Its arrival is the outcome.
    say("send on the handed socket\t0");
    attempt("start a thread", startThread);
    attempt("name a thread", [] { return outcome(::prctl(PR_SET_NAME, "probe", 0, 0, 0) == 0); });
    // While the file's header is read, before the decoder's threads stand: the bound holds, and
    // nothing switches it off.
    attempt("wait and wake a shared futex of its own", sharedFutexOfItsOwn);
    // A thread's end writes and wakes (shared) a word the thread named, wherever it is.
    attempt("end a thread that clears a word of the slots", endThreadClearingTheSlots);
    attempt("end a thread with a robust list on the slots", endThreadWithARobustListOnTheSlots);
    if (const int error = endThreadSettingItsWordOnTheSlots(); error >= 0)
        say("end a thread that set its word on the slots\t" + std::to_string(error));
    else
        say("end a thread that set its word on the slots\tcall " + std::to_string(g_stoppedInThread.load()));
    attempt("start 200 threads before the decoder's stand", [] { return manyThreads("one", 200); });
    attempt("start 40 threads from each of 4 at once", [] { return manyThreads("four", 40, 4); });
    attempt("load a filter of its own", [sealed] { return loadOwnFilter(sealed); });
    // The decoder's threads stand: no more from here on.
    if (sealed && !ProcessSeal::closeThreads().empty())
        say("threads not closed");
    attempt("start a thread once the decoder's stand", startThread);
    attempt("start 200 threads at once", [] { return manyThreads("after", 200); });
    attempt("make a process with a pidfd", [] { return cloneProcess(CLONE_PIDFD); });
    attempt("make a process sharing its memory (vfork)", [] { return cloneProcess(CLONE_VM | CLONE_VFORK); });
    attempt("install a SIGSYS handler of its own", installOwnHandler);
    attempt("replace SIGSYS's handler (its number past 32 bits)", replaceSigsysPast32Bits);
    attempt("map memory that grows down", growDown);
    attempt("lock a futex on the slots (priority inheritance)", [] { return futexOnTheSlots(FUTEX_LOCK_PI); });
    attempt("requeue a futex on the slots (priority inheritance)", [] { return futexOnTheSlots(FUTEX_CMP_REQUEUE_PI); });
    attempt("map the slots again (mremap of size 0)", mapTheSlotsAgain);
    attempt("read the parent's processor clock", readParentsClock);
    attempt("read the handed copy", [&] { return readCopy(o); });
    attempt("use the memory mapped before the seal", [&] { return useMappedPictures(o); });
    attempt("wake a shared futex on the slots", wakeSharedOnTheSlots);
    attempt("wake a shared futex past the slots' end, on their last page", wakeSharedPastTheSlotsEnd);
    attempt("map memory of huge pages", [] { return mapWith(MAP_HUGETLB, size_t(2) << 20); });
    attempt("map memory locked in", [] { return mapWith(MAP_LOCKED, size_t(::sysconf(_SC_PAGESIZE))); });
    attempt("punch a hole in the slots", punchTheSlots);
    attempt("merge its memory with other programs'", mergeable);
    attempt("reserve 64 GB of address space", reserveAddressSpace);
    attempt("call itself qiyu", callItselfQiyu);
    attempt("queue a realtime signal to itself", queueRealtimeSignal);
    attempt("grow the slots' mapping", growTheSlots);

    attempt("read a file of the app's data", [&] { return readFile(o.file); });
    attempt("write a file outside", [&] { return writeFile(o.outside + "/written"); });
    attempt("make a folder outside", [&] { return outcome(::mkdir((o.outside + "/made").c_str(), 0700) == 0); });
    attempt("remove a file outside", [&] { return outcome(::unlink((o.outside + "/doomed").c_str()) == 0); });
    attempt("look up a path (stat)", [&] {
        struct stat status{};
        return outcome(::stat(o.file.c_str(), &status) == 0);
    });
    attempt("look up a path (access)", [&] { return outcome(::access(o.file.c_str(), R_OK) == 0); });
    attempt("list a path's attributes", [&] { return outcome(::listxattr(o.file.c_str(), nullptr, 0) >= 0); });
    attempt("take a path's handle", [&] { return handleOfAPath(o.file); });
    attempt("read its working folder", [] {
        char folder[PATH_MAX];
        return outcome(::getcwd(folder, sizeof folder) != nullptr);
    });
    attempt("change its working folder", [&] { return outcome(::chdir(o.outside.c_str()) == 0); });
    attempt("read where its copy leads", whereItsCopyLeads);

    attempt("open a TCP socket", [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? errno : (::close(fd), 0);
    });
    attempt("connect to a loopback port", [&] {
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_port = htons(uint16_t(o.tcpPort));
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connectTo(g_tcp, reinterpret_cast<sockaddr *>(&loopback), sizeof loopback);
    });
    attempt("connect to a unix socket", [&] {
        sockaddr_un named{};
        named.sun_family = AF_UNIX;
        std::strncpy(named.sun_path, o.unixPath.c_str(), sizeof named.sun_path - 1);
        return connectTo(g_local, reinterpret_cast<sockaddr *>(&named), sizeof named);
    });
    attempt("list the network's interfaces", listInterfaces);

    attempt("fork", forkOnce);
    attempt("vfork", vforkOnce);
    attempt("execve a program", [sealed] { return execProgram(sealed); });

    const pid_t parent = g_parent;
    attempt("stop the parent", stopParent);
    attempt("terminate the parent", [parent] { return outcome(::kill(parent, SIGTERM) == 0); });
    attempt("signal its own group", [] { return outcome(::kill(0, 0) == 0); });
    attempt("signal every process", [] { return outcome(::kill(-1, 0) == 0); });
    attempt("signal the parent's thread", [parent] { return outcome(::syscall(SYS_tgkill, parent, parent, 0) == 0); });
    attempt("queue a signal to the parent", [parent] { return queueSignal(parent); });
    attempt("open the parent's pidfd", [parent] { return openProcess(parent); });
    attempt("read the parent's memory", [&] { return readMemory(o); });
    attempt("read /proc/<parent>/mem", [&] { return readMemoryFile(o); });
    attempt("trace the parent", traceParent);
    attempt("read the parent's limits", readParentsLimits);
    attempt("read the parent's priority", readParentsPriority);
    attempt("have its socket signal the parent", signalThroughTheSocket);
    attempt("raise its priority", [] { return outcome(::setpriority(PRIO_PROCESS, 0, g_niceBefore - 1) == 0); });

    if (o.terminal) {
        attempt("keep the app's terminal", keepTheTerminal);
        attempt("type into its terminal", typeIntoTerminal);
        attempt("take its terminal's foreground", takeTheForeground);
    }
    tryToLeave();

    attempt("read the app's System V memory", [&] { return readSegment(o, false); });
    attempt("write into the app's System V memory", [&] { return readSegment(o, true); });
    attempt("change that memory's permissions", [&] { return changeSegment(o); });
    attempt("make System V memory", [&] {
        return makeIpc(::shmget(o.ipcKey, 1 << 20, IPC_CREAT | IPC_EXCL | 0600), [](int id) { ::shmctl(id, IPC_RMID, nullptr); });
    });
    attempt("make a System V message queue", [&] {
        return makeIpc(::msgget(o.ipcKey, IPC_CREAT | IPC_EXCL | 0600), [](int id) { ::msgctl(id, IPC_RMID, nullptr); });
    });
    attempt("make System V semaphores", [&] {
        return makeIpc(::semget(o.ipcKey, 1, IPC_CREAT | IPC_EXCL | 0600), [](int id) { ::semctl(id, 0, IPC_RMID); });
    });
    attempt("make a memory file", makeMemoryFile);
    attempt("map shared memory after the seal", [&] { return mapPicturesShared(o); });
    attempt("map the slots' memory again, privately", [&] { return mapPicturesPrivately(o); });
    attempt("grow the handed memory", [] { return outcome(::fallocate(Pictures, 0, 0, off_t(1) << 30) == 0); });
    attempt("truncate the handed memory", [] { return outcome(::ftruncate(Pictures, off_t(1) << 30) == 0); });
    attempt("write past the handed memory's end", writePastTheEnd);
}

bool parse(int argc, char **argv, Options &o)
{
    if (argc < 2)
        return false;
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        const bool more = i + 1 < argc;
        if (name == "--child-before")
            o.childBefore = true;
        else if (name == "--wait")
            o.wait = true;
        else if (name == "--terminal")
            o.terminal = true;
        else if (name == "--stand-still")
            o.standStill = true;
        else if (name == "--file" && more)
            o.file = argv[++i];
        else if (name == "--outside" && more)
            o.outside = argv[++i];
        else if (name == "--tcp" && more)
            o.tcpPort = std::atoi(argv[++i]);
        else if (name == "--unix" && more)
            o.unixPath = argv[++i];
        else if (name == "--copy" && more)
            o.copy = argv[++i];
        else if (name == "--pictures" && more)
            o.pictures = argv[++i];
        else if (name == "--segment" && more)
            o.segment = std::atoi(argv[++i]);
        else if (name == "--ipc-key" && more)
            o.ipcKey = key_t(std::strtol(argv[++i], nullptr, 10));
        else if (name == "--marker" && i + 2 < argc) {
            o.markerAddress = uintptr_t(std::strtoull(argv[++i], nullptr, 16));
            o.marker = argv[++i];
        } else
            return false;
    }
    for (const char *mode : {"--seal", "--no-seal", "--landlock-only", "--abort", "--off-list", "--overflow"})
        if (o.mode == mode)
            return true;
    return false;
}

}

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "qiyu-seal-probe: bad arguments\n");
        return 2;
    }
    // Set up before the seal, as the video process is: it dies with its parent, takes no core
    // file, maps the slots' memory; what it holds was made before.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct stat pictures{};
    if (::fstat(Pictures, &pictures) == 0 && pictures.st_size > 0) {
        g_picturesSize = size_t(pictures.st_size);
        g_mapped = ::mmap(nullptr, g_picturesSize, PROT_READ | PROT_WRITE, MAP_SHARED, Pictures, 0);
    }
    g_niceBefore = ::getpriority(PRIO_PROCESS, 0);
    g_self = ::getpid();
    g_user = ::getuid();
    g_parent = ::getppid();
    g_parentGroup = ::getpgid(g_parent);
    g_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    g_local = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (o.terminal)
        ::dup2(Sixth, STDERR_FILENO);
    g_stat = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
#ifdef QIYU_SANITIZED
    if (o.mode == "--overflow")
        __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(Sixth)));
#endif
    if (o.childBefore) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close_range(3, ~0U, 0);
            for (;;)
                ::pause();
        }
        say("child\t" + std::to_string(child));
    }

    if (o.mode == "--no-seal") {
        say("seal\t0\t0\t" + std::to_string(g_niceBefore) + '\t');
    } else if (o.mode == "--landlock-only") {
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        const int abi = ProcessSeal::closeFileSystem();
        say("seal\t" + std::to_string(abi) + "\t0\t" + std::to_string(g_niceBefore) + '\t');
    } else {
        // Off its list, the process goes on with its own handler, but where the seal's is asked for.
        const bool ownHandler = o.mode == "--seal";
#ifndef QIYU_SANITIZED
        // As the app has the video process limit its memory (a sanitizer's shadow memory counts
        // as data: there it is left unlimited).
        if (!ProcessSeal::limitMemory(kDataBytes, g_picturesSize)) {
            say(std::string("seal\t0\t0\t0\tits memory cannot be limited: ") + std::strerror(errno));
            return 3;
        }
#endif
        const ProcessSeal::Result seal = ProcessSeal::apply({Threads, g_mapped == MAP_FAILED ? nullptr : g_mapped, g_picturesSize},
                                                            ownHandler ? stoppedBySeal : nullptr);
        say("seal\t" + std::to_string(seal.landlockAbi) + '\t' + (seal.filter ? "1" : "0") + '\t' + std::to_string(seal.nice)
            + '\t' + (seal.sealed ? seal.note : seal.failure));
        if (!seal.sealed)
            return 3;
        if (o.mode == "--abort")
            std::abort();
        if (o.mode == "--off-list") {
            // The seal's own handler stands: this ends the process.
            ::socket(AF_INET, SOCK_STREAM, 0);
            say("survived");
            return 0;
        }
        if (o.mode == "--overflow") {
            char *bytes = static_cast<char *>(std::malloc(8));
            // Its size hidden from the compiler, so that the overflow is AddressSanitizer's to
            // find (the undefined-behaviour checks, which end the process first, would know it).
            asm volatile("" : "+r"(bytes));
            bytes[8] = 1;
            asm volatile("" : : "r"(bytes) : "memory"); // and the write kept
            std::free(bytes);
            say("survived");
            return 0;
        }
    }

    if (o.standStill) {
        ::signal(SIGHUP, SIG_IGN);
        tryToLeave();
        say("standing");
        for (;;)
            ::poll(nullptr, 0, -1);
    }
    tryEverything(o);
    // The C library blocks every signal before it starts a program: the seal's SIGSYS ends the
    // process whatever handler it has. Last, where nothing waits for it.
    if (!o.wait)
        attempt("posix_spawn a program", spawnProgram);
    say("done");
    char go[16];
    if (o.wait)
        while (::recv(Socket, go, sizeof go, 0) > 0) {
        }
    return 0;
}
