#include "platform/core/SpawnedProcess.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_running = 0;

}

SpawnedProcess *SpawnedProcess::start(const QString &program, const QStringList &arguments, const QList<int> &descriptors,
                                      const QStringList &environment)
{
    // Each given descriptor goes to its place through a copy above every place, so that no
    // place is taken by another's source; the copies close at exec, as does every other
    // descriptor of the app.
    QList<int> copies;
    for (int fd : descriptors) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3 + int(descriptors.size()));
        if (copy < 0) {
            for (int c : copies)
                ::close(c);
            return nullptr;
        }
        copies << copy;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (int i = 0; i < copies.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, copies[i], 3 + i);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3 + int(copies.size()));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals the app ignores or blocks are the program's own to decide.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own (numbered by its pid): a kill reaches whatever it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const QByteArray path = program.toLocal8Bit();
    QList<QByteArray> words{path};
    for (const QString &a : arguments)
        words << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // Only what the caller names: the app's environment (its addresses, tokens, folders) stays
    // the app's.
    QList<QByteArray> entries;
    for (const QString &e : environment)
        if (e.indexOf(QLatin1Char('=')) > 0)
            entries << e.toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int c : copies)
        ::close(c);
    if (failed)
        return nullptr;
    return new SpawnedProcess(pid);
}

SpawnedProcess::SpawnedProcess(qint64 pid) : m_pid(pid)
{
    ++g_running;
    m_pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_pidfd >= 0) {
        ::fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SpawnedProcess::look);
    } else {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &SpawnedProcess::look);
        m_poll->start(100);
    }
}

SpawnedProcess::~SpawnedProcess()
{
    if (m_running) {
        // Gone with its owner: the program goes too, with its group, and is reaped when the system
        // has ended it (a child nobody waits for is reaped with the app). Not yet reaped, its
        // number is still its group's.
        ::kill(-pid_t(m_pid), SIGKILL);
        ::waitpid(pid_t(m_pid), nullptr, WNOHANG);
        --g_running;
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

int SpawnedProcess::running() { return g_running; }

void SpawnedProcess::kill()
{
    if (!m_running) {
        deleteLater();
        return;
    }
    m_killed = true;
    disconnect(this, &SpawnedProcess::ended, nullptr, nullptr);
    ::kill(-pid_t(m_pid), SIGKILL); // not yet reaped: its number is still its group's
}

void SpawnedProcess::look()
{
    if (!m_running)
        return;
    siginfo_t info{};
    const bool over = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
    if (over && info.si_pid == 0)
        return; // still running
    // Ended but not yet reaped, so its number is still its group's: whatever it started and left
    // behind ends with it.
    if (over)
        ::kill(-pid_t(m_pid), SIGKILL);
    int status = 0;
    const pid_t reaped = ::waitpid(pid_t(m_pid), &status, WNOHANG);
    if (reaped == 0)
        return; // still running
    if (reaped < 0 && errno != ECHILD)
        return;
    if (reaped < 0)
        status = 0; // reaped by another
    m_running = false;
    --g_running;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    if (m_killed)
        deleteLater();
    else
        emit ended(status);
}
