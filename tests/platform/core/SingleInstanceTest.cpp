// One running app per data folder: a later start hands its message to the running one; a socket
// a killed instance left, another folder or a stranger's garbage never gets in the way; a live
// instance that does not answer never gets a second one beside it.
#include "platform/core/SingleInstance.h"
#include "support/ProcessWatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A later start runs in a thread of its own (as in a process of its own): the running instance
// answers from this thread's event loop, which turns until the start is decided.
SingleInstance::Outcome startElsewhere(const QString &folder, const QJsonObject &message)
{
    std::optional<SingleInstance::Outcome> outcome;
    std::unique_ptr<QThread> thread(QThread::create([&outcome, folder, message] {
        SingleInstance later(folder);
        outcome = later.start(message);
    }));
    thread->start();
    ProcessWatch::waitUntil([&thread] { return thread->isFinished(); }, ProcessWatch::RealLimitMs);
    thread->wait();
    return outcome.value_or(SingleInstance::Outcome::Alone);
}

// What `instance` has received, once the events in hand are handled.
struct Received
{
    explicit Received(SingleInstance &instance)
    {
        QObject::connect(&instance, &SingleInstance::received, &instance,
                         [this](const QJsonObject &m) { messages.push_back(m); });
    }
    std::vector<QJsonObject> messages;
};

// A socket bound at `path`: -1 when it could not be made.
int boundSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (fd < 0 || size_t(bytes.size()) >= sizeof(address.sun_path))
        return -1;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Leaves a socket file that nobody listens on, as an instance killed with SIGKILL does.
void leaveDeadSocket(const QString &path)
{
    const int fd = boundSocket(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

// Whether something listens at `path` now (a connection is taken, answered or not).
bool listening(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(ProcessWatch::PatienceMs);
}

const QJsonObject kPushAndScreen{
    {QStringLiteral("push"), QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("id"), QStringLiteral("2361014")},
                                         {QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), QStringLiteral("台风今晚登陆")}}}}},
    {QStringLiteral("open"), QStringLiteral("AboutUsViewController")},
};

struct LaterStart
{
    const char *name;
    bool deadSocketFirst; // the first start finds what a killed instance left
    QJsonObject message;
};

class SingleInstanceHandOver : public ::testing::TestWithParam<LaterStart>
{
};

TEST_P(SingleInstanceHandOver, TheRunningOneTakesWhatTheLaterStartWasAsked)
{
    QTemporaryDir folder;
    if (GetParam().deadSocketFirst)
        leaveDeadSocket(SingleInstance::socketPath(folder.path()));
    SingleInstance first(folder.path());
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);

    EXPECT_EQ(startElsewhere(folder.path(), GetParam().message), SingleInstance::Outcome::HandedOver);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), GetParam().message);

    // And the next one too: the socket keeps listening.
    EXPECT_EQ(startElsewhere(folder.path(), {}), SingleInstance::Outcome::HandedOver);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.messages.size(), 2u);
    EXPECT_EQ(received.messages.back(), QJsonObject());
}

INSTANTIATE_TEST_SUITE_P(Starts, SingleInstanceHandOver,
                         ::testing::Values(LaterStart{"APushAndAScreen", false, kPushAndScreen},
                                           LaterStart{"NothingAsked", false, {}},
                                           LaterStart{"AfterAKilledInstance", true, kPushAndScreen}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SingleInstance, TwoFoldersRunTwoInstances)
{
    QTemporaryDir one;
    QTemporaryDir two;
    SingleInstance first(one.path());
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    EXPECT_EQ(startElsewhere(two.path(), kPushAndScreen), SingleInstance::Outcome::Running);
}

TEST(SingleInstance, TheSocketIsTheOwnersAlone)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(SingleInstance::socketPath(folder.path())).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(SingleInstance, AnInstanceThatEndedLeavesTheFolderToTheNextStart)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    }
    SingleInstance next(folder.path());
    EXPECT_EQ(next.start({}), SingleInstance::Outcome::Running);
}

// What is not one line of a JSON object is dropped unanswered; the instance still takes the
// next start's message.
TEST(SingleInstance, GarbageOnTheSocketIsDroppedAndTheNextStartIsTaken)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    const std::vector<QByteArray> garbage{
        "not json\n",
        "[1,2,3]\n",
        QByteArray(SingleInstance::MaxMessageBytes + 10, '{'),
    };
    for (const QByteArray &bytes : garbage) {
        auto answer = std::async(std::launch::async, [&folder, bytes] {
            QLocalSocket socket;
            socket.connectToServer(SingleInstance::socketPath(folder.path()));
            if (!socket.waitForConnected(30000))
                return QByteArray("not connected");
            socket.write(bytes);
            socket.waitForBytesWritten(30000);
            QByteArray got;
            while (socket.waitForReadyRead(30000))
                got += socket.readAll();
            return got + socket.readAll(); // until the instance closes it
        });
        ProcessWatch::waitUntil(
            [&answer] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
            ProcessWatch::RealLimitMs);
        EXPECT_EQ(answer.get(), QByteArray()) << bytes.left(20).toStdString();
    }
    EXPECT_TRUE(received.messages.empty());
    EXPECT_EQ(startElsewhere(folder.path(), kPushAndScreen), SingleInstance::Outcome::HandedOver);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), kPushAndScreen);
}

// An instance that is stopped (SIGSTOP) or busy takes connections (the system queues them for it)
// and answers none. A later start ends without running and leaves its socket where it is; so
// does one that finds another start deciding (the lock held) beside a socket nobody listens on.
enum class Neighbour { StoppedInstance, AnotherStartDeciding };

class SingleInstanceBusy : public ::testing::TestWithParam<Neighbour>
{
};

TEST_P(SingleInstanceBusy, TheLaterStartEndsAndLeavesTheSocketAlone)
{
    QTemporaryDir folder;
    const QString path = SingleInstance::socketPath(folder.path());
    int listener = -1;
    QLockFile held(folder.path() + QStringLiteral("/instance.lock"));
    if (GetParam() == Neighbour::StoppedInstance) {
        listener = boundSocket(path);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(::listen(listener, 16), 0); // and never accepts nor answers
    } else {
        leaveDeadSocket(path);
        ASSERT_TRUE(held.tryLock(0));
    }
    struct stat before{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    // A short wait: what is under test is what a start does once its wait is over.
    SingleInstance later(folder.path(), 300);
    EXPECT_EQ(later.start(kPushAndScreen), SingleInstance::Outcome::Busy);

    // The very socket is still there (not removed and made again), and whoever listened still does.
    struct stat after{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(listening(path), GetParam() == Neighbour::StoppedInstance);
    if (listener >= 0)
        ::close(listener);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, SingleInstanceBusy,
                         ::testing::Values(Neighbour::StoppedInstance, Neighbour::AnotherStartDeciding),
                         [](const auto &info) {
                             return std::string(info.param == Neighbour::StoppedInstance ? "StoppedInstance"
                                                                                         : "AnotherStartDeciding");
                         });

} // namespace
