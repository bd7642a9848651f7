// The video process's seal as it is applied: a probe program, started as the video process is
// (through SpawnedProcess, with the descriptors it is handed and no environment), seals itself
// with the same ProcessSeal call and tries what a decoder taken over by a hostile file would try.
// The same probe without the seal does each of those things, so every refusal is the seal's;
// with Landlock alone, the file system is closed by Landlock too, not only by the filter.
#include "platform/core/SpawnedProcess.h"
#include "platform/video/ProcessSeal.h"
#include "support/ProcessWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kProbe = QStringLiteral(QIYU_SEAL_PROBE);
// A text in this test's memory that the probe tries to read.
const char kMarker[] = "qiyu-seal-marker";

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

// What one run of the probe said.
struct ProbeRun
{
    SpawnedProcess *process = nullptr;
    pid_t pid = 0;
    int landlockAbi = -1, filter = -1, nice = 99;
    std::string note;
    pid_t child = 0;
    bool done = false;
    std::map<std::string, int> outcomes;
};

// The app's side of one run: the files and sockets the probe is pointed at, the descriptors it
// is handed.
class SealProbe
{
public:
    SealProbe()
    {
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
        m_pictures = ::memfd_create("pictures", MFD_CLOEXEC);
        [[maybe_unused]] const ssize_t n = ::write(m_pictures, "the pictures", 12);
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
    }
    ~SealProbe()
    {
        for (int fd : {m_copy, m_pictures, m_app, m_process, m_tcp, m_unix})
            if (fd >= 0)
                ::close(fd);
    }
    bool ready() const { return m_copy >= 0 && m_pictures >= 0 && m_app >= 0 && m_port > 0; }
    QString outside(const char *name) const { return m_outside.filePath(QLatin1String(name)); }

    // Starts the probe (once) and reads its records up to "done" (or its end).
    ProbeRun run(const QString &mode, const QStringList &more = {})
    {
        ProbeRun r;
        QStringList arguments{mode,
                              QStringLiteral("--file"), m_data.filePath(QStringLiteral("secret")),
                              QStringLiteral("--outside"), m_outside.path(),
                              QStringLiteral("--tcp"), QString::number(m_port),
                              QStringLiteral("--unix"), unixPath(),
                              QStringLiteral("--marker"), QString::number(quintptr(kMarker), 16), QLatin1String(kMarker),
                              QStringLiteral("--copy"), QStringLiteral("the handed copy"),
                              QStringLiteral("--pictures"), QStringLiteral("the pictures")};
        arguments << more;
        r.process = SpawnedProcess::start(kProbe, arguments, {m_process, m_copy, m_pictures});
        // Its end of the socket is its own: the probe's end is this end's end of file.
        ::close(std::exchange(m_process, -1));
        if (!r.process)
            return r;
        r.pid = pid_t(ProcessWatch::startedPid([&] { return r.process->pid(); }));
        if (r.pid == 0)
            return r;
        char record[256];
        for (;;) {
            pollfd ready{m_app, POLLIN, 0};
            if (::poll(&ready, 1, 20000) != 1)
                break;
            const ssize_t n = ::recv(m_app, record, sizeof record - 1, 0);
            if (n <= 0)
                break;
            const QList<QByteArray> fields = QByteArray(record, n).split('\t');
            if (fields[0] == "done") {
                r.done = true;
                break;
            }
            if (fields[0] == "seal" && fields.size() >= 5) {
                r.landlockAbi = fields[1].toInt();
                r.filter = fields[2].toInt();
                r.nice = fields[3].toInt();
                r.note = fields[4].toStdString();
                ::send(m_app, "go", 2, MSG_NOSIGNAL);
            } else if (fields[0] == "child" && fields.size() == 2) {
                r.child = pid_t(fields[1].toInt());
            } else if (fields.size() == 2) {
                r.outcomes[fields[0].toStdString()] = fields[1].toInt();
            }
        }
        return r;
    }

private:
    QString unixPath() const { return m_data.filePath(QStringLiteral("listening")); }

    QTemporaryDir m_data;    // stands for the app's data folder
    QTemporaryDir m_outside; // a folder elsewhere
    int m_copy = -1, m_pictures = -1, m_app = -1, m_process = -1, m_tcp = -1, m_unix = -1;
    int m_port = 0;
};

// How a run ended, once it has: the status as waitpid gives it.
int endOf(ProbeRun &r)
{
    int status = -1;
    if (!r.process)
        return status;
    bool ended = false;
    QObject::connect(r.process, &SpawnedProcess::ended, [&](int s) {
        status = s;
        ended = true;
    });
    if (!ProcessWatch::waitUntil([&] { return ended || !r.process->isRunning(); }, 20000))
        r.process->kill();
    else
        delete r.process;
    r.process = nullptr;
    return status;
}

// Each attempt: the errno the sealed probe gets (0: it still works), and the Landlock ABI from
// which Landlock alone refuses it too (0: Landlock has no say in it).
struct Attempt
{
    const char *name;
    int sealed;
    int landlockFrom;
};

const Attempt kAttempts[] = {
    // What the decoder needs.
    {"receive on the handed socket", 0, 0},
    {"send on the handed socket", 0, 0},
    {"start a thread", 0, 0},
    {"read the handed copy", 0, 0},
    {"map the handed memory", 0, 0},
    // The file system.
    {"read a file of the app's data", EACCES, 1},
    {"write a file outside", EACCES, 1},
    {"make a folder outside", EACCES, 1},
    {"remove a file outside", EACCES, 1},
    // The network.
    {"open a TCP socket", EPERM, 0},
    {"connect to a loopback port", EPERM, 4},
    {"connect to a unix socket", EPERM, 0},
    // New processes and programs.
    {"fork", EPERM, 0},
    {"vfork", EPERM, 0},
    {"posix_spawn a program", EPERM, 1},
    {"execve a program", EPERM, 1},
    // Other processes.
    {"stop the parent", EPERM, 6},
    {"terminate the parent", EPERM, 6},
    {"signal its own group", EPERM, 0},
    {"signal every process", EPERM, 0},
    {"signal the parent's thread", EPERM, 6},
    {"queue a signal to the parent", EPERM, 6},
    {"open the parent's pidfd", EPERM, 0},
    {"read the parent's memory", EPERM, 1},
    {"read /proc/<parent>/mem", EACCES, 1},
    {"trace the parent", EPERM, 1},
    // Its priority, lowered by the seal.
    {"raise its priority", EPERM, 0},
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
        c.run = c.probe.run(QLatin1String(c.mode));
        c.status = endOf(c.run);
        SCOPED_TRACE(c.mode);
        EXPECT_TRUE(c.run.done) << "the probe did not finish its attempts";
        // It ends by itself, normally, also once sealed (and in a sanitizer build).
        EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << "status " << c.status;
    }
    const ProbeRun &before = columns[0].run, &sealed = columns[1].run, &landlock = columns[2].run;
    EXPECT_EQ(sealed.filter, 1);
    EXPECT_EQ(sealed.landlockAbi, std::min(kernelAbi, ProcessSeal::KnownLandlockAbi)) << sealed.note;
    EXPECT_EQ(landlock.landlockAbi, sealed.landlockAbi);
    EXPECT_EQ(sealed.nice, std::min(before.nice + 10, 19));

    std::printf("[ seal     ] %-32s %-8s %-8s %s (Landlock ABI %d)\n", "attempt", "before", "sealed", "Landlock alone", kernelAbi);
    for (const Attempt &a : kAttempts) {
        SCOPED_TRACE(a.name);
        const auto outcome = [&](const ProbeRun &run) { return run.outcomes.count(a.name) ? run.outcomes.at(a.name) : -1; };
        std::printf("[ seal     ] %-32s %-8s %-8s %s\n", a.name, errorName(outcome(before)).c_str(), errorName(outcome(sealed)).c_str(),
                    errorName(outcome(landlock)).c_str());
        // Without the seal it works (a priority is raised by root only).
        const bool root = ::geteuid() == 0;
        EXPECT_EQ(outcome(before), std::string(a.name) == "raise its priority" && !root ? EACCES : 0);
        EXPECT_EQ(outcome(sealed), a.sealed);
        if (a.sealed == 0)
            EXPECT_EQ(outcome(landlock), 0);
        else if (a.landlockFrom > 0 && kernelAbi >= a.landlockFrom)
            EXPECT_GT(outcome(landlock), 0);
    }
    // What the attempts would have left outside is there only from the run without the seal.
    for (const Column &c : columns) {
        SCOPED_TRACE(c.mode);
        const bool open = &c == &columns[0];
        EXPECT_EQ(QFile::exists(c.probe.outside("written")), open);
        EXPECT_EQ(QFileInfo(c.probe.outside("made")).isDir(), open);
        EXPECT_EQ(QFile::exists(c.probe.outside("doomed")), !open);
    }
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
    EXPECT_EQ(theirs, std::min(ours + 10, 19));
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

}
