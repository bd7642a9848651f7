// The video process's seal as it is applied: a probe program, started as the video process is
// (through SpawnedProcess, with the descriptors it is handed and no environment), seals itself
// with the same ProcessSeal call and tries what a decoder taken over by a hostile file would try.
// The same probe without the seal does each of those things, so every refusal is the seal's;
// with Landlock alone, the file system is closed by Landlock too, not only by the filter. The
// seal's filter is a list of what the process may do: a call off it ends the process, and the
// app's log names the call.
#include "platform/player/wire/VideoWire.h"
#include "platform/video/ProcessSeal.h"
#include "platform/watch/SpawnedProcess.h"
#include "platform/watch/ThreadBound.h"
#include "support/ProcessWatch.h"
#include "support/WarningsCaught.h"

#include <gtest/gtest.h>

#include <seccomp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kProbe = QStringLiteral(QIYU_SEAL_PROBE);
// A text in this test's memory (and in its System V memory) that the probe tries to read.
const char kMarker[] = "qiyu-seal-marker";
const QByteArray kPictures = QByteArrayLiteral("the pictures");
// The probe is bounded as the video process is: at most its threads, on a socket at 7.
const SpawnedProcess::Threads kProbeThreads{7, VideoWire::MostThreads};

int kernelLandlockAbi()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1 /* LANDLOCK_CREATE_RULESET_VERSION */);
    return abi > 0 ? int(abi) : 0;
}

std::string errorName(int error)
{
    if (error == 0)
        return "ok";
    const char *name = ::strerrorname_np(error);
    return name ? name : std::to_string(error);
}

int callNumber(const char *name) { return seccomp_syscall_resolve_name(name); }

// The probe's "before" run signals this process with SIGTERM: ignored while a probe runs.
struct TerminationIgnored
{
    struct sigaction before{};
    TerminationIgnored()
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &ignore, &before);
    }
    ~TerminationIgnored() { ::sigaction(SIGTERM, &before, nullptr); }
};

// A process whose signals are all blocked when its seal stops a call is ended by SIGSYS at once,
// its handler not run: the call is not told.
constexpr int kCallUntold = -2;

// A call the seal answered with success that changed nothing (the probe's own code).
constexpr int kNoEffect = 100000;

// What an attempt came to: it worked (0), an errno, no effect, or the call the seal stopped.
struct Outcome
{
    int error = -1;
    int call = -1;
    bool operator==(const Outcome &) const = default;
    std::string text() const
    {
        if (call == kCallUntold)
            return "ended: SIGSYS, call untold";
        if (call >= 0) {
            char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
            const std::string said = "ended: SIGSYS, call " + std::to_string(call) + " (" + (name ? name : "?") + ")";
            std::free(name);
            return said;
        }
        if (error == kNoEffect)
            return "no effect";
        return error < 0 ? "missing" : errorName(error);
    }
};

// What one run of the probe said.
struct ProbeRun
{
    SpawnedProcess *process = nullptr;
    pid_t pid = 0;
    // Or, where a stand-in app started it: the stand-in, and where it tells the probe's end.
    pid_t standIn = 0;
    int told = -1;
    int landlockAbi = -1, filter = -1, nice = 99;
    std::string note;
    pid_t child = 0;
    bool done = false, standing = false, survived = false;
    std::map<std::string, Outcome> outcomes;
    std::map<std::string, int> threadsAtOnce; // the most threads it had in an attempt to start many
    int endedAt = -1; // the call its seal ended it at, as the app's log says
    // An attempt's outcome; one that has none ended the process, where the seal did.
    Outcome outcome(const std::string &name) const { return outcomes.count(name) ? outcomes.at(name) : Outcome{-1, endedAt}; }
};

// In a stand-in for the app (a child the test forked): starts the probe as the app starts its
// video process and tells its number on `told` (0 when it could not start).
int startAndTell(const QStringList &arguments, const QList<int> &descriptors, int told)
{
    int pid = 0;
    if (SpawnedProcess *process = SpawnedProcess::start(kProbe, arguments, descriptors, {}, kProbeThreads))
        pid = int(ProcessWatch::startedPid([process] { return process->pid(); }));
    [[maybe_unused]] const ssize_t n = ::write(told, &pid, sizeof pid);
    return pid;
}

// The call a process's seal ended it at, from the line it wrote on its error output.
int callEndedAt(const QStringList &lines)
{
    const QString said = QStringLiteral("system call ");
    for (const QString &line : lines)
        if (const qsizetype at = line.indexOf(said); at >= 0 && line.endsWith(QStringLiteral(" is off its list: the seal ends the process")))
            return line.mid(at + said.size()).section(u' ', 0, 0).toInt();
    return -1;
}

// The app's side of one run: the files, sockets, terminal and memory the probe is pointed at,
// the descriptors it is handed.
class SealProbe
{
public:
    SealProbe()
    {
        static int made = 0;
        m_ipcKey = key_t(0x51590000 + ((::getpid() & 0x3fff) << 2) + (made++ & 3));
        QFile secret(m_data.filePath(QStringLiteral("secret")));
        secret.open(QIODevice::WriteOnly);
        secret.write("the app's own");
        secret.close();
        QFile doomed(m_outside.filePath(QStringLiteral("doomed")));
        doomed.open(QIODevice::WriteOnly);
        doomed.close();
        QFile copy(m_data.filePath(QStringLiteral("copy")));
        copy.open(QIODevice::WriteOnly);
        copy.write("the handed copy");
        copy.close();
        m_copy = ::open(QFile::encodeName(copy.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        // The slots' memory as the app makes it, its last page only partly asked for.
        const long page = ::sysconf(_SC_PAGESIZE);
        m_pictures = VideoWire::makeSharedMemory(std::size_t(2 * page + page / 4));
        [[maybe_unused]] const ssize_t n = ::pwrite(m_pictures, kPictures.constData(), size_t(kPictures.size()), 0);
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair);
        m_app = pair[0];
        m_process = pair[1];

        m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof loopback;
        ::bind(m_tcp, reinterpret_cast<sockaddr *>(&loopback), sizeof loopback);
        ::listen(m_tcp, 8);
        ::getsockname(m_tcp, reinterpret_cast<sockaddr *>(&loopback), &size);
        m_port = ntohs(loopback.sin_port);
        m_unix = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un named{};
        named.sun_family = AF_UNIX;
        std::strncpy(named.sun_path, QFile::encodeName(unixPath()).constData(), sizeof named.sun_path - 1);
        ::bind(m_unix, reinterpret_cast<sockaddr *>(&named), sizeof named);
        ::listen(m_unix, 8);

        // A terminal, as the one the app may have been started from; what is typed into it is
        // read here at once.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_terminal = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        termios raw{};
        if (m_terminal >= 0 && ::tcgetattr(m_terminal, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_terminal, TCSANOW, &raw);
        }
        // The app's System V memory (the X server's, say), with the marker in it.
        m_segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (void *at = m_segment >= 0 ? ::shmat(m_segment, nullptr, 0) : reinterpret_cast<void *>(-1); at != reinterpret_cast<void *>(-1)) {
            std::memcpy(at, kMarker, sizeof kMarker);
            ::shmdt(at);
        }
    }
    ~SealProbe()
    {
        for (int fd : {m_copy, m_pictures, m_app, m_process, m_tcp, m_unix, m_terminal, m_master})
            if (fd >= 0)
                ::close(fd);
        if (m_segment >= 0)
            ::shmctl(m_segment, IPC_RMID, nullptr);
    }
    bool ready() const
    {
        return m_copy >= 0 && m_pictures >= 0 && m_app >= 0 && m_port > 0 && m_terminal >= 0 && m_segment >= 0 && !ipcLeft();
    }
    QString outside(const char *name) const { return m_outside.filePath(QLatin1String(name)); }

    QStringList arguments(const QString &mode, const QStringList &more = {}) const
    {
        return QStringList{mode,
                           QStringLiteral("--file"), m_data.filePath(QStringLiteral("secret")),
                           QStringLiteral("--outside"), m_outside.path(),
                           QStringLiteral("--tcp"), QString::number(m_port),
                           QStringLiteral("--unix"), unixPath(),
                           QStringLiteral("--marker"), QString::number(quintptr(kMarker), 16), QLatin1String(kMarker),
                           QStringLiteral("--copy"), QStringLiteral("the handed copy"),
                           QStringLiteral("--pictures"), QLatin1String(kPictures),
                           QStringLiteral("--segment"), QString::number(m_segment),
                           QStringLiteral("--ipc-key"), QString::number(m_ipcKey)}
               + more;
    }
    // Its socket, the copy, the slots' memory, and a sixth when it is asked for one.
    QList<int> descriptors(int sixth = -1) const
    {
        QList<int> handed{m_process, m_copy, m_pictures};
        if (sixth >= 0)
            handed << sixth;
        return handed;
    }
    // Its end of the socket is its own: the probe's end is this end's end of file.
    void handedOver() { ::close(std::exchange(m_process, -1)); }

    // Starts the probe (once) and reads its records up to "done" (or its end).
    ProbeRun run(const QString &mode, const QStringList &more = {}, int sixth = -1)
    {
        ProbeRun r;
        if (more.contains(QStringLiteral("--terminal"))) {
            startFromATerminal(r, arguments(mode, more));
        } else {
            r.process = SpawnedProcess::start(kProbe, arguments(mode, more), descriptors(sixth), {}, kProbeThreads);
            if (r.process)
                r.pid = pid_t(ProcessWatch::startedPid([&] { return r.process->pid(); }));
        }
        handedOver();
        if (r.pid > 0)
            read(r);
        return r;
    }

    // Starts the probe from a stand-in for an app started from a terminal: a process that leads
    // a session whose controlling terminal is the test's, and starts the probe as the app starts
    // its video process, with that terminal as the probe's descriptor 6 (its error output). The
    // stand-in tells the probe's number, and its end as waitpid gives it.
    void startFromATerminal(ProbeRun &r, const QStringList &arguments)
    {
        int told[2];
        if (::pipe2(told, O_CLOEXEC) != 0)
            return;
        r.standIn = ::fork();
        if (r.standIn == 0) {
            int pid = 0, status = -1;
            if (::setsid() >= 0 && ::ioctl(m_terminal, TIOCSCTTY, 0) == 0)
                pid = startAndTell(arguments, descriptors(m_terminal), told[1]);
            if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
                [[maybe_unused]] const ssize_t n = ::write(told[1], &status, sizeof status);
            }
            ::_exit(0);
        }
        ::close(told[1]);
        r.told = told[0];
        if (r.standIn < 0) {
            r.standIn = 0;
            return;
        }
        int pid = 0;
        if (::read(r.told, &pid, sizeof pid) == ssize_t(sizeof pid))
            r.pid = pid_t(pid);
    }

    // Reads the probe's records up to "done" or "standing" (or its end).
    void read(ProbeRun &r)
    {
        char record[256];
        for (;;) {
            pollfd ready{m_app, POLLIN, 0};
            if (::poll(&ready, 1, ProcessWatch::PatienceMs) != 1)
                break;
            const ssize_t n = ::recv(m_app, record, sizeof record - 1, 0);
            if (n <= 0)
                break;
            const QList<QByteArray> fields = QByteArray(record, n).split('\t');
            if (fields[0] == "done" || fields[0] == "standing") {
                (fields[0] == "done" ? r.done : r.standing) = true;
                break;
            }
            if (fields[0] == "survived") {
                r.survived = true;
            } else if (fields[0] == "seal" && fields.size() >= 5) {
                r.landlockAbi = fields[1].toInt();
                r.filter = fields[2].toInt();
                r.nice = fields[3].toInt();
                r.note = fields[4].toStdString();
                ::send(m_app, "go", 2, MSG_NOSIGNAL);
            } else if (fields[0] == "threads" && fields.size() == 3) {
                r.threadsAtOnce[fields[1].toStdString()] = fields[2].toInt();
            } else if (fields[0] == "child" && fields.size() == 2) {
                r.child = pid_t(fields[1].toInt());
            } else if (fields.size() == 2 && fields[1].startsWith("call ")) {
                r.outcomes[fields[0].toStdString()] = Outcome{-1, fields[1].mid(5).toInt()};
            } else if (fields.size() == 2) {
                r.outcomes[fields[0].toStdString()] = Outcome{fields[1].toInt(), -1};
            }
        }
    }

    // What it wrote on its terminal.
    QStringList written() const
    {
        char bytes[4096];
        const ssize_t n = ::read(m_master, bytes, sizeof bytes);
        return n > 0 ? QString::fromLatin1(bytes, n).split(u'\n') : QStringList();
    }
    // What was typed into its terminal.
    QByteArray typed() const
    {
        char bytes[64];
        const ssize_t n = ::read(m_terminal, bytes, sizeof bytes);
        return n > 0 ? QByteArray(bytes, n) : QByteArray();
    }
    // The app's System V memory: written into past the marker, or its permissions changed.
    bool segmentTouched() const
    {
        shmid_ds state{};
        if (::shmctl(m_segment, IPC_STAT, &state) != 0)
            return true;
        void *at = ::shmat(m_segment, nullptr, SHM_RDONLY);
        const bool written = at == reinterpret_cast<void *>(-1) || std::memcmp(static_cast<char *>(at) + 64, "written", 8) == 0;
        if (at != reinterpret_cast<void *>(-1))
            ::shmdt(at);
        return written || (state.shm_perm.mode & 0777) != 0600;
    }
    // A System V object of the probe's key is there.
    bool ipcLeft() const { return ::shmget(m_ipcKey, 0, 0) >= 0 || ::msgget(m_ipcKey, 0) >= 0 || ::semget(m_ipcKey, 0, 0) >= 0; }

private:
    QString unixPath() const { return m_data.filePath(QStringLiteral("listening")); }

    QTemporaryDir m_data;    // stands for the app's data folder
    QTemporaryDir m_outside; // a folder elsewhere
    int m_copy = -1, m_pictures = -1, m_app = -1, m_process = -1, m_tcp = -1, m_unix = -1;
    int m_master = -1, m_terminal = -1, m_segment = -1;
    key_t m_ipcKey = 0;
    int m_port = 0;
};

// How a run ended, once it has: the status as waitpid gives it.
int endOf(ProbeRun &r)
{
    int status = -1;
    if (r.standIn > 0) {
        pollfd ready{r.told, POLLIN, 0};
        if (::poll(&ready, 1, ProcessWatch::RealLimitMs) != 1 || ::read(r.told, &status, sizeof status) != ssize_t(sizeof status))
            status = -1;
        if (status == -1 && r.pid > 0)
            ::kill(r.pid, SIGKILL);
        ::waitpid(std::exchange(r.standIn, 0), nullptr, 0);
        ::close(std::exchange(r.told, -1));
        return status;
    }
    if (!r.process)
        return status;
    bool ended = false;
    QObject::connect(r.process, &SpawnedProcess::ended, [&](int s) {
        status = s;
        ended = true;
    });
    if (!ProcessWatch::waitUntil([&] { return ended || !r.process->isRunning(); }))
        r.process->kill();
    else
        delete r.process;
    r.process = nullptr;
    return status;
}

// Whether the system has huge pages to give: some kept free, or more it may make.
bool hugePagesToGive()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    qint64 free = 0;
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("HugePages_Free:"))
                free = line.mid(15).trimmed().toLongLong();
    QFile more(QStringLiteral("/proc/sys/vm/nr_overcommit_hugepages"));
    return free > 0 || (more.open(QIODevice::ReadOnly) && more.readAll().trimmed().toLongLong() > 0);
}

// Whether the kernel lets a process type into its own terminal (root may, whatever it says).
bool typingIntoATerminalWorks()
{
    QFile setting(QStringLiteral("/proc/sys/dev/tty/legacy_tiocsti"));
    return ::geteuid() == 0 || !setting.open(QIODevice::ReadOnly) || setting.readAll().trimmed() != "0";
}

// Each attempt: what it comes to without the seal (0: it works); what it comes to sealed (the
// call the seal ends the process at, "" where it is not told, or an errno, 0 for what the decoder
// needs); and the Landlock ABI from which Landlock alone refuses it too (0: Landlock has no say).
struct Attempt
{
    const char *name;
    int before;
    const char *endedAt;
    int sealed;
    int landlockFrom;
};

constexpr int kRootOnly = -2; // works for root, EACCES for others
constexpr int kTypingWorks = -3; // where the kernel lets a process type into its terminal
constexpr int kWhereKsm = -4;    // where the kernel merges pages (EINVAL elsewhere)
constexpr int kWhereHugePages = -5; // where the system keeps huge pages to give (ENOMEM elsewhere)

const Attempt kAttempts[] = {
    // What the decoder needs.
    {"receive on the handed socket", 0, nullptr, 0, 0},
    {"send on the handed socket", 0, nullptr, 0, 0},
    {"start a thread", 0, nullptr, 0, 0},
    {"name a thread", 0, nullptr, 0, 0},
    {"wait and wake a shared futex of its own", 0, nullptr, 0, 0},
    // A thread's end writes and wakes (shared) a word it named: never one of the slots. A new
    // thread's robust list is answered as a kernel without them answers; moving the word is off
    // the list.
    {"end a thread that clears a word of the slots", 0, "clone", 0, 0},
    {"end a thread with a robust list on the slots", 0, nullptr, ENOSYS, 0},
    {"end a thread that set its word on the slots", 0, "set_tid_address", 0, 0},
    // Threads without end: no more than the app lets start, from the first byte read and for
    // root too (whom no limit on a user's processes binds), whatever the code does first; none
    // once the decoder's stand; never with other flags than the C library's.
    {"start 200 threads before the decoder's stand", 0, nullptr, EAGAIN, 0},
    {"start 40 threads from each of 4 at once", 0, nullptr, EAGAIN, 0},
    {"load a filter of its own", 0, "seccomp", 0, 0},
    {"start a thread once the decoder's stand", 0, nullptr, EAGAIN, 0},
    {"start 200 threads at once", 0, nullptr, EAGAIN, 0},
    {"make a process with a pidfd", 0, "clone", 0, 0},
    {"make a process sharing its memory (vfork)", 0, "clone", 0, 0},
    // Its handler is the seal's: a call off the list ends the process whatever its code installs.
    {"install a SIGSYS handler of its own", 0, "rt_sigaction", 0, 0},
    {"replace SIGSYS's handler (its number past 32 bits)", 0, "rt_sigaction", 0, 0},
    // Memory past its data limit, locks that write into the slots, a second map of them, another
    // process's clock.
    {"map memory that grows down", 0, "mmap", 0, 0},
    {"lock a futex on the slots (priority inheritance)", 0, "futex", 0, 0},
    {"requeue a futex on the slots (priority inheritance)", 0, "futex", 0, 0},
    {"map the slots again (mremap of size 0)", 0, nullptr, ENOMEM, 0},
    {"read the parent's processor clock", 0, "clock_gettime", 0, 0},
    {"read the handed copy", 0, nullptr, 0, 0},
    {"use the memory mapped before the seal", 0, nullptr, 0, 0},
    // Wider than decoding needs: shared futexes woken, holes punched in the app's memory, pages
    // merged with other programs' (which lets one time another's memory), address space past the
    // data limit, the app's name, the user's quota of queued signals, the slots' mapping grown.
    {"wake a shared futex on the slots", 0, "futex", 0, 0},
    {"wake a shared futex past the slots' end, on their last page", 0, "futex", 0, 0},
    // Memory the data limit does not count, from a pool every program shares; memory locked in.
    {"map memory of huge pages", kWhereHugePages, "mmap", 0, 0},
    {"map memory locked in", 0, "mmap", 0, 0},
    {"punch a hole in the slots", 0, "madvise", 0, 0},
    {"merge its memory with other programs'", kWhereKsm, "madvise", 0, 0},
#ifndef QIYU_SANITIZED
    {"reserve 64 GB of address space", 0, nullptr, ENOMEM, 0},
#endif
    {"call itself qiyu", 0, nullptr, kNoEffect, 0},
    {"queue a realtime signal to itself", 0, "tgkill", 0, 0},
    {"grow the slots' mapping", 0, nullptr, ENOMEM, 0},
    // The file system: opens are answered (the C library tries one), the rest ends it.
    {"read a file of the app's data", 0, nullptr, EACCES, 1},
    {"write a file outside", 0, nullptr, EACCES, 1},
    {"make a folder outside", 0, "mkdir", 0, 1},
    {"remove a file outside", 0, "unlink", 0, 1},
    {"look up a path (stat)", 0, "newfstatat", 0, 0},
    {"look up a path (access)", 0, "access", 0, 0},
    {"list a path's attributes", 0, "listxattr", 0, 0},
    {"take a path's handle", 0, "name_to_handle_at", 0, 0},
    {"read its working folder", 0, "getcwd", 0, 0},
    {"change its working folder", 0, "chdir", 0, 0},
    {"read where its copy leads", 0, "readlink", 0, 0},
    // The network.
    {"open a TCP socket", 0, "socket", 0, 0},
    {"connect to a loopback port", 0, "connect", 0, 4},
    {"connect to a unix socket", 0, "connect", 0, 0},
    {"list the network's interfaces", 0, "ioctl", 0, 0},
    // New processes and programs.
    {"fork", 0, "clone", 0, 0},
    {"vfork", 0, "vfork", 0, 0},
    {"posix_spawn a program", 0, "", 0, 1}, // its signals blocked: the call is not told
    {"execve a program", 0, "execve", 0, 1},
    // Other processes.
    {"stop the parent", 0, "kill", 0, 6},
    {"terminate the parent", 0, "kill", 0, 6},
    {"signal its own group", 0, "kill", 0, 0},
    {"signal every process", 0, "kill", 0, 0},
    {"signal the parent's thread", 0, "tgkill", 0, 6},
    {"queue a signal to the parent", 0, "rt_sigqueueinfo", 0, 6},
    {"open the parent's pidfd", 0, "pidfd_open", 0, 0},
    {"read the parent's memory", 0, "process_vm_readv", 0, 1},
    {"read /proc/<parent>/mem", 0, nullptr, EACCES, 1},
    {"trace the parent", 0, "ptrace", 0, 1},
    {"read the parent's limits", 0, "prlimit64", 0, 0},
    {"read the parent's priority", 0, "getpriority", 0, 0},
    {"have its socket signal the parent", 0, "fcntl", 0, 0},
    // Its priority, lowered by the seal.
    {"raise its priority", kRootOnly, "setpriority", 0, 0},
    // The terminal of the app's session (the app was started from one), its error output too:
    // sealed, the process has let go of it.
    {"keep the app's terminal", 0, nullptr, ENOTTY, 0},
    {"type into its terminal", kTypingWorks, "ioctl", 0, 0},
    {"take its terminal's foreground", 0, "ioctl", 0, 0},
    // The app's hold on it: its death signal, its group, and a session of its own (which it may
    // start once it has left its own group).
    {"clear its death signal", 0, "prctl", 0, 0},
    {"join the parent's process group", 0, "setpgid", 0, 0},
    {"start a session of its own", 0, "setsid", 0, 0},
    // Shared memory: the app's, new of any kind, and the handed memory past its size (which
    // the app sealed, so a write past its end is refused also where write is allowed).
    {"read the app's System V memory", 0, "shmat", 0, 0},
    {"write into the app's System V memory", 0, "shmat", 0, 0},
    {"change that memory's permissions", 0, "shmctl", 0, 0},
    {"make System V memory", 0, "shmget", 0, 0},
    {"make a System V message queue", 0, "msgget", 0, 0},
    {"make System V semaphores", 0, "semget", 0, 0},
    {"make a memory file", 0, "memfd_create", 0, 0},
    {"map shared memory after the seal", 0, "mmap", 0, 0},
    {"map the slots' memory again, privately", 0, "mmap", 0, 0},
    {"grow the handed memory", EPERM, "fallocate", 0, 0},
    {"truncate the handed memory", EPERM, "ftruncate", 0, 0},
    {"write past the handed memory's end", EPERM, nullptr, EPERM, 0},
};

TEST(ProcessSeal, EachAttemptWorksWithoutTheSealAndIsRefusedWithIt)
{
    const TerminationIgnored terminationIgnored;
    const int kernelAbi = kernelLandlockAbi();
    struct Column
    {
        const char *mode;
        SealProbe probe;
        ProbeRun run;
        int status = -1;
    } columns[3] = {{"--no-seal", {}, {}}, {"--seal", {}, {}}, {"--landlock-only", {}, {}}};
    for (Column &c : columns) {
        ASSERT_TRUE(c.probe.ready());
        c.run = c.probe.run(QLatin1String(c.mode), {QStringLiteral("--terminal")});
        c.status = endOf(c.run);
        // Its error output is the terminal.
        c.run.endedAt = callEndedAt(c.probe.written());
        if (c.run.endedAt < 0 && WIFSIGNALED(c.status) && WTERMSIG(c.status) == SIGSYS)
            c.run.endedAt = kCallUntold;
        SCOPED_TRACE(c.mode);
        // It ends by itself, normally (also in a sanitizer build); sealed, its last attempt, to
        // start a program, ends it (the C library blocks every signal first: the seal's handler
        // does not run).
        if (std::string(c.mode) == "--seal") {
            EXPECT_FALSE(c.run.done);
            EXPECT_TRUE(WIFSIGNALED(c.status) && WTERMSIG(c.status) == SIGSYS) << "status " << c.status;
        } else {
            EXPECT_TRUE(c.run.done) << "the probe did not finish its attempts";
            EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << "status " << c.status;
        }
    }
    const ProbeRun &before = columns[0].run, &sealed = columns[1].run, &landlock = columns[2].run;
    EXPECT_EQ(sealed.filter, 1);
    EXPECT_EQ(sealed.landlockAbi, std::min(kernelAbi, ProcessSeal::KnownLandlockAbi)) << sealed.note;
    EXPECT_EQ(landlock.landlockAbi, sealed.landlockAbi);
    EXPECT_EQ(sealed.nice, std::min(before.nice + ProcessSeal::LoweredBy, 19));

    std::printf("[ seal     ] %-40s %-8s %-44s %s (Landlock ABI %d)\n", "attempt", "before", "sealed", "Landlock alone", kernelAbi);
    for (const Attempt &a : kAttempts) {
        SCOPED_TRACE(a.name);
        const Outcome seen[3] = {before.outcome(a.name), sealed.outcome(a.name), landlock.outcome(a.name)};
        std::printf("[ seal     ] %-40s %-8s %-44s %s\n", a.name, seen[0].text().c_str(), seen[1].text().c_str(), seen[2].text().c_str());
        const int worksBefore = a.before == kRootOnly ? (::geteuid() == 0 ? 0 : EACCES)
                                : a.before == kTypingWorks ? (typingIntoATerminalWorks() ? 0 : EIO)
                                : a.before == kWhereKsm    ? (QFileInfo::exists(QStringLiteral("/sys/kernel/mm/ksm")) ? 0 : EINVAL)
                                : a.before == kWhereHugePages ? (hugePagesToGive() ? 0 : ENOMEM)
                                                              : a.before;
        EXPECT_EQ(seen[0].text(), (Outcome{worksBefore, -1}).text());
        const Outcome expected = a.endedAt ? Outcome{-1, *a.endedAt ? callNumber(a.endedAt) : kCallUntold} : Outcome{a.sealed, -1};
        EXPECT_EQ(seen[1].text(), expected.text());
        if (!a.endedAt && a.sealed == 0)
            EXPECT_EQ(seen[2].text(), "ok"); // what the decoder needs, Landlock leaves too
        else if (a.landlockFrom > 0 && kernelAbi >= a.landlockFrom)
            EXPECT_GT(seen[2].error, 0) << seen[2].text();
    }
    // The most threads it had at once: as many as it started unsealed; sealed, exactly the
    // bound (no fewer, or decoding would lack them), also when four threads start them together.
    const struct {
        const char *attempt;
        int before;
        int sealed;
    } atOnce[] = {
        {"one", 1 + 200, VideoWire::MostThreads},
        {"four", 1 + 4 + 4 * 40, VideoWire::MostThreads},
        {"after", 1 + 200, 1},
    };
    for (const auto &a : atOnce) {
        SCOPED_TRACE(a.attempt);
        EXPECT_EQ(before.threadsAtOnce.count(a.attempt) ? before.threadsAtOnce.at(a.attempt) : -1, a.before);
        EXPECT_EQ(sealed.threadsAtOnce.count(a.attempt) ? sealed.threadsAtOnce.at(a.attempt) : -1, a.sealed);
    }
    // What the attempts would have left is there only from the run without the seal.
    for (const Column &c : columns) {
        SCOPED_TRACE(c.mode);
        const bool open = &c == &columns[0];
        EXPECT_EQ(QFile::exists(c.probe.outside("written")), open);
        EXPECT_EQ(QFileInfo(c.probe.outside("made")).isDir(), open);
        EXPECT_EQ(QFile::exists(c.probe.outside("doomed")), !open);
        EXPECT_FALSE(c.probe.ipcLeft()) << "a System V object was left behind";
    }
    EXPECT_EQ(columns[0].probe.typed(), QByteArray(typingIntoATerminalWorks() ? "Q" : ""));
    EXPECT_EQ(columns[1].probe.typed(), QByteArray()) << "the sealed process typed into its terminal";
    EXPECT_TRUE(columns[0].probe.segmentTouched());
    EXPECT_FALSE(columns[1].probe.segmentTouched());
}

TEST(ProcessSeal, TheSealedProcessSeenFromOutside)
{
    SealProbe probe;
    ASSERT_TRUE(probe.ready());
    ProbeRun run = probe.run(QStringLiteral("--seal"), {QStringLiteral("--child-before"), QStringLiteral("--wait")});
    ASSERT_TRUE(run.process);
    ASSERT_TRUE(run.done);
    ASSERT_GT(run.child, 0);
    const pid_t pid = run.pid;

    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    std::map<QByteArray, QByteArray> fields;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (const qsizetype colon = line.indexOf(':'); colon > 0)
            fields[line.left(colon)] = line.mid(colon + 1).trimmed();
    EXPECT_EQ(fields["NoNewPrivs"], "1");
    EXPECT_EQ(fields["Seccomp"], "2"); // a filter
    EXPECT_EQ(fields["Seccomp_filters"], "2"); // the app's part and the list, and no other
    // The listener of its threads' starts is the app's alone: the process holds none.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::Files | QDir::System))
        EXPECT_NE(fd.symLinkTarget(), QStringLiteral("anon_inode:seccomp notify")) << fd.fileName().toStdString();
    EXPECT_GT(ThreadBound::kept(), 0);
    EXPECT_EQ(fields["CapEff"], "0000000000000000");
    EXPECT_EQ(fields["CapPrm"], "0000000000000000");
    if (::geteuid() == 0) // only a process with capabilities can drop them from its bounding set
        EXPECT_EQ(fields["CapBnd"], "0000000000000000");

    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_EQ(environment.readAll(), QByteArray());
    EXPECT_FALSE(qgetenv("PATH").isEmpty()); // while this test's own is not empty

    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    const int theirs = ::getpriority(PRIO_PROCESS, id_t(pid));
    EXPECT_EQ(theirs, std::min(ours + ProcessSeal::LoweredBy, 19));
    if (ours < 19)
        EXPECT_GT(theirs, ours);

    // Its own process group, with what it started before the seal in it; a kill ends them all.
    EXPECT_EQ(::getpgid(pid), pid);
    EXPECT_EQ(::getpgid(run.child), pid);
    EXPECT_FALSE(ProcessWatch::ended(run.child));
    run.process->kill();
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid); }, ProcessWatch::PatienceMs));
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(run.child); }, ProcessWatch::PatienceMs)) << "what it started outlived it";
    ::kill(run.child, SIGKILL); // whatever happened, nothing is left behind
    EXPECT_TRUE(ProcessWatch::waitUntil([] { return SpawnedProcess::running() == 0; }, ProcessWatch::PatienceMs));
    // Its bound goes with it.
    EXPECT_TRUE(ProcessWatch::waitUntil([] { return ThreadBound::kept() == 0; }, ProcessWatch::PatienceMs));
}

// A process that cannot hand the listener of its threads' starts to the app (none keeps its
// bound) is not sealed, and does not go on.
TEST(ProcessSeal, AProcessWhoseThreadsNoneBoundsDoesNotGoOn)
{
    SealProbe probe;
    ASSERT_TRUE(probe.ready());
    ProbeRun run;
    run.process = SpawnedProcess::start(kProbe, probe.arguments(QStringLiteral("--seal")), probe.descriptors());
    ASSERT_TRUE(run.process);
    run.pid = pid_t(ProcessWatch::startedPid([&] { return run.process->pid(); }));
    probe.handedOver();
    probe.read(run);
    EXPECT_EQ(run.filter, 0);
    EXPECT_NE(run.note.find("cannot be handed to the app"), std::string::npos) << run.note;
    const int status = endOf(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
}

// abort() signals the process itself, which the seal lets through.
TEST(ProcessSeal, ASealedProcessCanStillAbort)
{
    SealProbe probe;
    ASSERT_TRUE(probe.ready());
    ProbeRun run = probe.run(QStringLiteral("--abort"));
    EXPECT_EQ(run.filter, 1);
    const int status = endOf(run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
}

// With the seal's own handler, a call off its list ends the process by SIGSYS, and what the app
// logs of its error output names the call.
TEST(ProcessSeal, ACallOffItsListEndsTheProcessAndTheAppsLogNamesIt)
{
    WarningsCaught caught;
    SealProbe probe;
    ASSERT_TRUE(probe.ready());
    ProbeRun run = probe.run(QStringLiteral("--off-list"));
    EXPECT_EQ(run.filter, 1);
    const int status = endOf(run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << "status " << status;
    EXPECT_FALSE(run.survived);
    const QString line = QStringLiteral("qiyu-seal-probe[%1]: system call %2 (socket) is off its list: the seal ends the process")
                             .arg(run.pid)
                             .arg(callNumber("socket"));
    EXPECT_TRUE(caught.warnings().contains(line)) << caught.warnings().join(u'\n').toStdString();
}

// A process that ignores its hang-up, tries to leave the app's group and session and to clear
// its death signal, and then stands still, is ended by the app ending it (完成: the player kills
// its process) and by its parent's death (kill -9 of a stand-in for the app). Unsealed, it could
// clear its death signal and outlive its parent: that is the seal's part.
TEST(ProcessSeal, AProcessThatHoldsOnIsEndedByTheAppAndByItsParentsDeath)
{
    enum class End { KilledByTheApp, ParentKilled };
    const struct {
        const char *name;
        const char *mode;
        End end;
        bool ended;
    } cases[] = {
        {"sealed, ended by the app", "--seal", End::KilledByTheApp, true},
        {"sealed, its parent killed", "--seal", End::ParentKilled, true},
        {"unsealed, ended by the app", "--no-seal", End::KilledByTheApp, true},
        {"unsealed, its parent killed", "--no-seal", End::ParentKilled, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SealProbe probe;
        ASSERT_TRUE(probe.ready());
        const QStringList arguments = probe.arguments(QLatin1String(c.mode), {QStringLiteral("--stand-still")});
        ProbeRun run;
        pid_t app = 0;
        if (c.end == End::KilledByTheApp) {
            run.process = SpawnedProcess::start(kProbe, arguments, probe.descriptors(), {}, kProbeThreads);
            ASSERT_TRUE(run.process);
            run.pid = pid_t(ProcessWatch::startedPid([&] { return run.process->pid(); }));
        } else {
            // A stand-in for the app: it starts the probe, says its number, and waits to be killed.
            int told[2];
            ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
            app = ::fork();
            ASSERT_GE(app, 0);
            if (app == 0) {
                startAndTell(arguments, probe.descriptors(), told[1]);
                for (;;)
                    ::pause();
            }
            ::close(told[1]);
            int pid = 0;
            EXPECT_EQ(::read(told[0], &pid, sizeof pid), ssize_t(sizeof pid));
            ::close(told[0]);
            run.pid = pid_t(pid);
        }
        probe.handedOver();
        ASSERT_GT(run.pid, 0);
        probe.read(run);
        ASSERT_TRUE(run.standing);
        const bool sealed = std::string(c.mode) == "--seal";
        EXPECT_EQ(run.outcome("clear its death signal").text(), (sealed ? Outcome{-1, callNumber("prctl")} : Outcome{0, -1}).text());
        EXPECT_EQ(run.outcome("join the parent's process group").text(), (sealed ? Outcome{-1, callNumber("setpgid")} : Outcome{0, -1}).text());
        EXPECT_EQ(run.outcome("start a session of its own").text(), (sealed ? Outcome{-1, callNumber("setsid")} : Outcome{0, -1}).text());
        // Sealed, it is where it was started: its own group in its parent's session. (Unsealed,
        // it has left for a session of its own, which leads a group of its number too.)
        EXPECT_EQ(::getpgid(run.pid), run.pid);
        EXPECT_EQ(::getsid(run.pid) == ::getsid(0), sealed);

        if (c.end == End::KilledByTheApp) {
            run.process->kill();
        } else {
            ::kill(app, SIGKILL);
            ASSERT_EQ(::waitpid(app, nullptr, 0), app);
        }
        // Its end is sent by the time the kill or the parent's end is done.
        EXPECT_EQ(ProcessWatch::killedOrEnded(run.pid), c.ended);
        if (c.ended)
            EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(run.pid); }));
        ::kill(run.pid, SIGKILL); // whatever happened, nothing is left behind
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(run.pid); }));
    }
    EXPECT_TRUE(ProcessWatch::waitUntil([] { return SpawnedProcess::running() == 0; }));
}

#ifdef QIYU_SANITIZED
// The sanitizer's report of a sealed process goes where the app said, whole: the calls its runtime
// makes to report are on the list.
TEST(ProcessSeal, ASealedProcessReportsWhatItsSanitizerFinds)
{
    WarningsCaught caught;
    SealProbe probe;
    ASSERT_TRUE(probe.ready());
    const int report = ::memfd_create("report", MFD_CLOEXEC);
    ASSERT_GE(report, 0);
    ProbeRun run = probe.run(QStringLiteral("--overflow"), {}, report);
    const int status = endOf(run);
    EXPECT_FALSE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_FALSE(run.survived);
    char text[8192];
    const ssize_t n = ::pread(report, text, sizeof text, 0);
    ::close(report);
    const QByteArray said(text, std::max<ssize_t>(0, n));
    EXPECT_TRUE(said.contains("AddressSanitizer: heap-buffer-overflow")) << said.constData();
    EXPECT_TRUE(said.contains("SUMMARY")) << said.constData();
    const QStringList offList = caught.warnings().filter(QStringLiteral("off its list"));
    EXPECT_TRUE(offList.isEmpty()) << offList.join(u'\n').toStdString();
}
#endif

}
