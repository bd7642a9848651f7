// The video process as the app starts it: it holds the three descriptors it is given and none of
// the app's others, no variable of the app's environment, leads a process group of its own, limits
// its own data, and dies with the app, even while the app's end of its socket is still open
// elsewhere.
#include "platform/player/wire/VideoWire.h"
#include "platform/video/ProcessSeal.h"
#include "platform/watch/SpawnedProcess.h"
#include "support/ProcessWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(QIYU_VIDEO_PROGRAM);
const SpawnedProcess::Threads kLifeThreads{VideoWire::ThreadsFd, VideoWire::MostThreads};
#ifdef QIYU_SANITIZED
constexpr bool kLimited = false;
#else
constexpr bool kLimited = true;
#endif

// The descriptors a started video process needs: the socket's far end, a copy, the pictures.
struct Descriptors
{
    int app = -1, process = -1, copy = -1, pictures = -1;
    Descriptors()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0) {
            app = pair[0];
            process = pair[1];
        }
        char name[] = "/tmp/video-copy-XXXXXX";
        copy = ::mkostemp(name, O_CLOEXEC);
        ::unlink(name);
        pictures = ::memfd_create("pictures", MFD_CLOEXEC);
        ::ftruncate(pictures, off_t(VideoWire::Slots{16, 16, 1, 1}.totalBytes()));
    }
    ~Descriptors()
    {
        for (int fd : {app, process, copy, pictures})
            if (fd >= 0)
                ::close(fd);
    }
    // As the app starts it; its data limited but in a sanitizer build, whose shadow memory
    // counts as data.
    static QStringList arguments(pid_t parent)
    {
        QStringList words{QStringLiteral("--box"), QStringLiteral("16x16"), QStringLiteral("--slots"), QStringLiteral("1"),
                          QStringLiteral("--sound-slots"), QStringLiteral("1"), QStringLiteral("--parent"), QString::number(parent)};
        if (kLimited)
            words << QStringLiteral("--memory-mb") << QStringLiteral("64");
        return words;
    }
};

// (The data limit applies but in a sanitizer build, as the app sets it.)
TEST(VideoProcessLife, ItHoldsOnlyWhatItIsGivenAndLimitsItsData)
{
    ASSERT_TRUE(QFileInfo(kProgram).isExecutable());
    Descriptors d;
    // A descriptor of the app's that would cross to a child, were it not closed at exec.
    const int open = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(open, 0);
    SpawnedProcess *process = SpawnedProcess::start(kProgram, Descriptors::arguments(::getpid()), {d.process, d.copy, d.pictures}, {}, kLifeThreads);
    ASSERT_TRUE(process);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return process->pid() != 0; }));
    const pid_t pid = pid_t(process->pid());
    // The process says hello once it stands, before it reads anything.
    char hello[VideoWire::MaxMessageBytes];
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return ::recv(d.app, hello, sizeof hello, MSG_DONTWAIT | MSG_PEEK) > 0; }, ProcessWatch::PatienceMs));

    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
        EXPECT_NE(fd.symLinkTarget(), QStringLiteral("/dev/zero")) << "descriptor " << fd.fileName().toStdString();
    EXPECT_TRUE(QFileInfo(fds + QStringLiteral("/3")).symLinkTarget().isEmpty()
                || QFile::symLinkTarget(fds + QStringLiteral("/3")).contains(QStringLiteral("socket")));
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QByteArray text = limits.readAll();
    const qsizetype data = text.indexOf("Max data size");
    ASSERT_GE(data, 0);
    const QByteArray dataLimit = kLimited ? "Max data size 67108864 67108864" : "Max data size unlimited";
    EXPECT_TRUE(text.mid(data, 80).simplified().startsWith(dataLimit)) << text.mid(data, 80).constData();
    // Its address space too: what the data limit does not count (memory that can only be read,
    // and the page tables the kernel makes for it) cannot grow without end either.
    const qsizetype address = text.indexOf("Max address space");
    ASSERT_GE(address, 0);
    const QByteArray addressBytes = QByteArray::number(qulonglong((64ULL << 20) + VideoWire::Slots{16, 16, 1, 1}.totalBytes()
                                                                  + ProcessSeal::AddressRoomBytes));
    const QByteArray addressLimit = kLimited ? "Max address space " + addressBytes + ' ' + addressBytes : "Max address space unlimited";
    EXPECT_TRUE(text.mid(address, 80).simplified().startsWith(addressLimit)) << text.mid(address, 80).constData();
    const qsizetype core = text.indexOf("Max core file size");
    EXPECT_TRUE(text.mid(core, 80).simplified().startsWith("Max core file size 0 0"));
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_EQ(environment.readAll(), QByteArray()) << "the app's environment is the app's";
    EXPECT_EQ(::getpgid(pid), pid);
    ::close(open);
    process->kill();
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid); }, ProcessWatch::PatienceMs));
    EXPECT_TRUE(ProcessWatch::waitUntil([] { return SpawnedProcess::running() == 0; }, ProcessWatch::PatienceMs));
}

TEST(VideoProcessLife, ItDiesWithTheApp)
{
    Descriptors d;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // A stand-in for the app: it starts the video process and ends, while this test keeps the
    // other end of the process's socket open, so that only the app's end can end the process.
    const pid_t app = ::fork();
    ASSERT_GE(app, 0);
    if (app == 0) {
        int pid = 0;
        if (SpawnedProcess *process = SpawnedProcess::start(kProgram, Descriptors::arguments(::getpid()), {d.process, d.copy, d.pictures}, {}, kLifeThreads))
            pid = int(ProcessWatch::startedPid([process] { return process->pid(); }));
        // It ends once the process stands (has said hello).
        char hello[VideoWire::MaxMessageBytes];
        for (int i = 0; pid > 0 && i < 3000 && ::recv(d.app, hello, sizeof hello, MSG_DONTWAIT | MSG_PEEK) <= 0; ++i)
            ::usleep(10 * 1000);
        [[maybe_unused]] const ssize_t n = ::write(report[1], &pid, sizeof pid);
        ::_exit(0);
    }
    int pid = 0;
    ASSERT_EQ(::read(report[0], &pid, sizeof pid), ssize_t(sizeof pid));
    ::close(report[0]);
    ::close(report[1]);
    ASSERT_GT(pid, 0);
    char hello[VideoWire::MaxMessageBytes];
    EXPECT_GT(::recv(d.app, hello, sizeof hello, MSG_DONTWAIT | MSG_PEEK), 0) << "the process never stood";
    ASSERT_EQ(::waitpid(app, nullptr, 0), app);
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid_t(pid)); }, ProcessWatch::PatienceMs)) << "the video process outlived the app";
    ::kill(pid, SIGKILL); // whatever happened, nothing is left behind
}

}
