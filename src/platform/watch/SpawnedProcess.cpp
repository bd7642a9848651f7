#include "platform/watch/SpawnedProcess.h"

#include "platform/core/ThreadHandoff.h"
#include "platform/watch/ThreadBound.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_running = 0;

// A thread of its own that runs what it is handed in turn: made on first use, never ended. A
// process forked from the app makes its own.
class OwnThread
{
public:
    void add(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_moved.notify_one();
    }

    // The thread that starts the app's programs: their parent, so it lives as long as the app.
    static OwnThread &starter() { return made(s_starter); }
    // The thread that reaps them: taking an ended program's last leave can hold the system's
    // call for long (on a busy machine, seconds), which is not for the window to wait on, nor
    // for the next program's start.
    static OwnThread &reaper() { return made(s_reaper); }

private:
    static OwnThread &made(OwnThread *&thread)
    {
        static const bool forgottenInForks = ::pthread_atfork(nullptr, nullptr, [] {
            s_starter = nullptr;
            s_reaper = nullptr;
        }) == 0;
        Q_UNUSED(forgottenInForks);
        if (!thread)
            thread = new OwnThread; // lives as long as the app
        return *thread;
    }
    OwnThread()
    {
        std::thread([this] {
            // The app's signals are the main thread's to take.
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            for (;;) {
                std::function<void()> work;
                {
                    std::unique_lock lock(m_mutex);
                    m_moved.wait(lock, [this] { return !m_work.empty(); });
                    work = std::move(m_work.front());
                    m_work.pop_front();
                }
                work();
            }
        }).detach();
    }

    static inline OwnThread *s_starter = nullptr;
    static inline OwnThread *s_reaper = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::deque<std::function<void()>> m_work;
};

// What one program is started with, kept until it has.
struct Spawning
{
    QByteArray path;
    QList<QByteArray> words;   // its arguments, its path first
    QList<QByteArray> entries; // its environment
    QList<int> copies;         // copies of the descriptors it is handed, in their order
    int errors = -1;           // the write end of its error output
    int threadsAt = -1;        // where its end of the threads' socket goes, and that end's copy
    int threadsCopy = -1;

    // Starts it (the calling thread held until it runs); its pid, or 0 when it could not start.
    pid_t spawn()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
        for (int i = 0; i < copies.size(); ++i)
            posix_spawn_file_actions_adddup2(&actions, copies[i], 3 + i);
        if (threadsCopy >= 0)
            posix_spawn_file_actions_adddup2(&actions, threadsCopy, threadsAt);
        posix_spawn_file_actions_addclosefrom_np(&actions, std::max(3 + int(copies.size()), threadsAt + 1));
        // Nothing of the app's place: not its working folder.
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Signals the app ignores or blocks are the program's own to decide.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // A process group of its own (numbered by its pid, which a kill reaches with whatever it
        // started), in the app's session. Not a session of its own: with the kernel's scheduling
        // groups by session (autogroup), a session's group can be left waiting for a processor
        // for minutes on a busy machine (seen on Linux 6.18: a video process waited 112 s beside
        // two busy loops), where a process of the app's session waits as the app does. The
        // terminal of the app's session, where it has one, a sealed program lets go of itself.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        std::vector<char *> argv;
        for (QByteArray &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        for (int c : std::exchange(copies, {}))
            ::close(c);
        if (threadsCopy >= 0)
            ::close(std::exchange(threadsCopy, -1));
        ::close(std::exchange(errors, -1));
        return failed ? 0 : pid;
    }
};

// Ends a started program and whatever it started: not yet reaped, its number is still its group's.
void killGroup(qint64 pid)
{
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

// Ends the program itself (its pidfd is always it, wherever it went) and its group.
void end(qint64 pid, int pidfd)
{
    if (pidfd >= 0)
        ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
    killGroup(pid);
}

// Reaps a program that has ended or been killed, off the main thread.
void reap(qint64 pid)
{
    if (pid > 0)
        OwnThread::reaper().add([pid] { ::waitpid(pid_t(pid), nullptr, 0); });
}

// Reads what a program still writes on its error output, and drops it, until nothing can write
// any more: on a thread of its own, never the window's.
void dropTheRest(int errors)
{
    ::fcntl(errors, F_SETFL, ::fcntl(errors, F_GETFL) & ~O_NONBLOCK);
    try {
        std::thread([errors] {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            char bytes[SpawnedProcess::ErrorReadBytes];
            for (;;) {
                const ssize_t n = ::read(errors, bytes, sizeof bytes);
                if (n == 0 || (n < 0 && errno != EINTR))
                    break;
            }
            ::close(errors);
        }).detach();
    } catch (const std::system_error &) {
        ::close(errors); // the program's writes fail instead
    }
}

// The status waitpid would give for what waitid told.
int waitStatus(const siginfo_t &info)
{
    switch (info.si_code) {
    case CLD_EXITED:
        return (info.si_status & 0xff) << 8;
    case CLD_KILLED:
        return info.si_status & 0x7f;
    case CLD_DUMPED:
        return (info.si_status & 0x7f) | 0x80;
    default:
        return 0;
    }
}

}

SpawnedProcess *SpawnedProcess::start(const QString &program, const QStringList &arguments, const QList<int> &descriptors,
                                      const QStringList &environment, Threads threads)
{
    // Each given descriptor goes to its place through a copy above every place, so that no
    // place is taken by another's source; the copies close at exec, as does every other
    // descriptor of the app.
    auto spawning = std::make_shared<Spawning>();
    int threadsSocket = -1; // the app's end
    const auto giveUp = [&spawning, &threadsSocket](int errors) {
        for (int c : spawning->copies)
            ::close(c);
        for (int fd : {errors, spawning->errors, spawning->threadsCopy, threadsSocket})
            if (fd >= 0)
                ::close(fd);
        return nullptr;
    };
    const bool bounded = threads.most > 0;
    if (bounded && threads.at < 3 + int(descriptors.size()))
        return nullptr;
    const int above = bounded ? threads.at + 1 : 3 + int(descriptors.size());
    for (int fd : descriptors) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, above);
        if (copy < 0)
            return giveUp(-1);
        spawning->copies << copy;
    }
    if (bounded) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return giveUp(-1);
        threadsSocket = pair[0];
        spawning->threadsCopy = ::fcntl(pair[1], F_DUPFD_CLOEXEC, above);
        ::close(pair[1]);
        if (spawning->threadsCopy < 0)
            return giveUp(-1);
        spawning->threadsAt = threads.at;
    }
    // Its error output: the app reads it as it comes and never waits on it.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return giveUp(-1);
    spawning->errors = pipe[1];
    if (::fcntl(pipe[0], F_SETFL, O_NONBLOCK) != 0)
        return giveUp(pipe[0]);
    spawning->path = program.toLocal8Bit();
    spawning->words << spawning->path;
    for (const QString &a : arguments)
        spawning->words << a.toLocal8Bit();
    // Only what the caller names: the app's environment (its addresses, tokens, folders) stays
    // the app's.
    for (const QString &e : environment)
        if (e.indexOf(QLatin1Char('=')) > 0)
            spawning->entries << e.toLocal8Bit();

    auto *process = new SpawnedProcess(program, pipe[0]);
    const QPointer<SpawnedProcess> self(process);
    OwnThread::starter().add([spawning, self, threadsSocket, most = threads.most] {
        const pid_t pid = spawning->spawn();
        int pidfd = pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
        if (pidfd >= 0)
            ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
        // Kept from before the app hears of it: the program cannot have been reaped yet.
        if (threadsSocket >= 0 && pid > 0)
            ThreadBound::keep(pid, pidfd >= 0 ? ::fcntl(pidfd, F_DUPFD_CLOEXEC, 3) : -1, threadsSocket, most);
        else if (threadsSocket >= 0)
            ::close(threadsSocket);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            end(pid, pidfd);
            if (pidfd >= 0)
                ::close(pidfd);
            return;
        }
        static ThreadHandoff::Channel handoff;
        [[maybe_unused]] const auto sending = handoff.sending();
        QMetaObject::invokeMethod(app, [self, pid, pidfd] {
            handoff.received();
            if (self) {
                self->spawned(pid, pidfd);
                return;
            }
            // Its owner went while it started: it goes too.
            end(pid, pidfd);
            reap(pid);
            if (pidfd >= 0)
                ::close(pidfd);
        }, Qt::QueuedConnection);
    });
    return process;
}

SpawnedProcess::SpawnedProcess(const QString &program, int errors) : m_name(QFileInfo(program).fileName()), m_errors(errors)
{
    ++g_running;
}

void SpawnedProcess::spawned(qint64 pid, int pidfd)
{
    if (pid <= 0) {
        m_running = false;
        --g_running;
        ::close(std::exchange(m_errors, -1));
        if (m_killed)
            deleteLater();
        else
            emit couldNotStart();
        return;
    }
    m_pid = pid;
    m_pidfd = pidfd;
    // What it writes before this is in the pipe, to be read now.
    m_errorNotifier = new QSocketNotifier(m_errors, QSocketNotifier::Read, this);
    connect(m_errorNotifier, &QSocketNotifier::activated, this, [this] { readErrors(false); });
    if (m_pidfd >= 0) {
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SpawnedProcess::look);
    } else {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &SpawnedProcess::look);
        m_poll->start(100);
    }
    if (m_killed)
        end(m_pid, m_pidfd); // gone once the system has ended it
    else
        emit started();
}

SpawnedProcess::~SpawnedProcess()
{
    if (m_running) {
        // Gone with its owner: the program goes too, with its group (not yet reaped, its number is
        // still its group's), and the reaper takes its leave. Still starting, it goes as soon as it
        // has started.
        end(m_pid, m_pidfd);
        reap(m_pid);
        --g_running;
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    if (m_errors >= 0)
        ::close(m_errors);
}

int SpawnedProcess::running() { return g_running; }

void SpawnedProcess::kill()
{
    if (!m_running) {
        deleteLater();
        return;
    }
    m_killed = true;
    disconnect(this, &SpawnedProcess::started, nullptr, nullptr);
    disconnect(this, &SpawnedProcess::couldNotStart, nullptr, nullptr);
    disconnect(this, &SpawnedProcess::ended, nullptr, nullptr);
    end(m_pid, m_pidfd); // still starting, it goes as soon as it has started
}

void SpawnedProcess::look()
{
    if (!m_running)
        return;
    // Looked at without reaping it: the reaper takes its leave.
    siginfo_t info{};
    if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != ECHILD)
            return;
        info.si_code = 0; // reaped by another
    } else if (info.si_pid == 0) {
        return; // still running
    } else {
        // Ended but not yet reaped, so its number is still its group's: whatever it started and
        // left behind ends with it.
        killGroup(m_pid);
        reap(m_pid);
    }
    m_running = false;
    --g_running;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    // All it wrote before it ended is in the pipe: logged before its end is told.
    readErrors(true);
    const int status = waitStatus(info);
    if (!m_killed && WIFSIGNALED(status))
        qWarning().noquote() << QStringLiteral("%1[%2]: ended by signal %3 (SIG%4)")
                                    .arg(m_name).arg(m_pid).arg(WTERMSIG(status))
                                    .arg(QLatin1String(::sigabbrev_np(WTERMSIG(status))));
    if (m_killed)
        deleteLater();
    else
        emit ended(status);
}

void SpawnedProcess::readErrors(bool all)
{
    if (m_errors < 0)
        return;
    char bytes[ErrorReadBytes];
    bool closed = false; // nothing holds its end any more
    // All there is, as much as the pipe holds (whatever else that shares it goes on writing).
    for (int reads = all ? ErrorBytes / ErrorReadBytes : 1; reads > 0; --reads) {
        const ssize_t n = ::read(m_errors, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) {
            ++reads;
            continue;
        }
        if (n <= 0) {
            closed = n == 0;
            break;
        }
        // Past the bound it is read and dropped.
        const qsizetype kept = std::clamp<qsizetype>(ErrorBytes - m_errorBytes, 0, n);
        m_errorBytes += n;
        for (const char c : QByteArrayView(bytes, kept)) {
            if (c == '\n') {
                if (!std::exchange(m_errorLineCut, false))
                    logError(m_errorLine);
                m_errorLine.clear();
            } else if (m_errorLine.size() < ErrorLineBytes) {
                m_errorLine += c;
            } else if (!m_errorLineCut) {
                m_errorLineCut = true;
                logError(m_errorLine + " (cut)");
            }
        }
        // Said once, by the first read that drops anything (which may start right at the bound).
        if (kept < n && m_errorBytes - n <= ErrorBytes)
            logError(QByteArrayLiteral("(the rest of its error output is dropped)"));
    }
    // The program has ended, or nothing can write any more; or the output is past its bound (and
    // said so), when the rest is read and dropped by a thread of its own, so that a program
    // writing without end neither keeps the window busy nor waits on a full pipe. Either way what
    // is left of a line goes now and the window reads no more.
    const bool pastBound = !all && !closed && m_errorBytes > ErrorBytes;
    if (!all && !closed && !pastBound)
        return;
    if (!m_errorLine.isEmpty() && !m_errorLineCut)
        logError(m_errorLine);
    m_errorLine.clear();
    if (QSocketNotifier *notifier = std::exchange(m_errorNotifier, nullptr)) {
        notifier->setEnabled(false);
        notifier->deleteLater(); // it may be what called
    }
    const int errors = std::exchange(m_errors, -1);
    if (pastBound)
        dropTheRest(errors);
    else
        ::close(errors);
}

void SpawnedProcess::logError(const QByteArray &line)
{
    // What a program writes is not the log's to run: anything but plain printable text is shown
    // by its number (a terminal's control sequences, broken text).
    QString text;
    text.reserve(line.size());
    for (const char c : line) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    qWarning().noquote() << QStringLiteral("%1[%2]: %3").arg(m_name).arg(m_pid).arg(text);
}
