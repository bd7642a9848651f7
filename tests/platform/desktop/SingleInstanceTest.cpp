// One running app per data folder: a later start hands its message to the running one; a socket
// a killed instance left, another folder or a stranger's garbage never gets in the way; a live
// instance that does not answer never gets a second one beside it; nothing in the data folder is
// used for the socket; only the user's own starts and instances are heard.
#include "platform/desktop/SingleInstance.h"
#include "support/PathEntry.h"
#include "support/ProcessWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <future>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A later start runs in a thread of its own (as in a process of its own). With `turning`, this
// thread's event loop turns until the start is decided; without, it does not (the running
// instance's main thread is not in its event loop yet).
SingleInstance::Outcome startElsewhere(const QString &folder, const QJsonObject &message, bool turning = true,
                                       QString *why = nullptr)
{
    std::optional<SingleInstance::Outcome> outcome;
    QString said;
    std::atomic<bool> decided{false};
    std::thread later([&outcome, &said, &decided, folder, message] {
        SingleInstance start(folder);
        outcome = start.start(message);
        said = start.why();
        decided = true;
    });
    if (turning)
        ProcessWatch::waitUntil([&decided] { return decided.load(); }, ProcessWatch::RealLimitMs);
    later.join();
    if (why)
        *why = said;
    return outcome.value_or(SingleInstance::Outcome::RunningAlone);
}

// What `instance` has received, once the events in hand are handled.
struct Received
{
    explicit Received(SingleInstance &instance)
    {
        QObject::connect(&instance, &SingleInstance::received, &instance,
                         [this](const QJsonObject &m) { messages.push_back(m); });
        instance.takeMessages();
    }
    // The running one carries a message out once the later start, told it was taken, says so:
    // it comes to the main thread just after that start ended.
    bool waitFor(size_t count)
    {
        return ProcessWatch::waitUntil([this, count] { return messages.size() >= count; });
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
    bool throughALink;    // the later start names the folder by a link to it
    QJsonObject message;
};

class SingleInstanceHandOver : public ::testing::TestWithParam<LaterStart>
{
};

TEST_P(SingleInstanceHandOver, TheRunningOneTakesWhatTheLaterStartWasAsked)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    if (GetParam().deadSocketFirst)
        leaveDeadSocket(SingleInstance::socketPath(folder.path()));
    SingleInstance first(folder.path());
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    EXPECT_EQ(first.why(), QString());

    QString later = folder.path();
    if (GetParam().throughALink) {
        later = elsewhere.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QFile::link(folder.path(), later));
    }
    EXPECT_EQ(startElsewhere(later, GetParam().message), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), GetParam().message);

    // And the next one too: the socket keeps listening.
    EXPECT_EQ(startElsewhere(folder.path(), {}), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(received.waitFor(2));
    ASSERT_EQ(received.messages.size(), 2u);
    EXPECT_EQ(received.messages.back(), QJsonObject());
}

INSTANTIATE_TEST_SUITE_P(Starts, SingleInstanceHandOver,
                         ::testing::Values(LaterStart{"APushAndAScreen", false, false, kPushAndScreen},
                                           LaterStart{"NothingAsked", false, false, {}},
                                           LaterStart{"AfterAKilledInstance", true, false, kPushAndScreen},
                                           LaterStart{"ThroughALinkToTheFolder", false, true, kPushAndScreen}),
                         [](const auto &info) { return std::string(info.param.name); });

// A data folder whose path is long (the socket's path in it would pass the 108 bytes a socket's
// address holds) is kept to one instance all the same.
TEST(SingleInstance, ALongFolderPathIsKeptToOneInstance)
{
    QTemporaryDir base;
    QString path = base.path() + u'/';
    while (path.size() < 200)
        path += QStringLiteral("很长的数据文件夹/");
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SingleInstance first(path);
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    EXPECT_LT(QFile::encodeName(SingleInstance::socketPath(path)).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    EXPECT_EQ(startElsewhere(path, kPushAndScreen), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), kPushAndScreen);
}

// The running instance takes what is handed over on a thread of its own: a later start is
// answered while the running one's main thread has not reached its event loop, and the message
// waits for it there.
TEST(SingleInstance, AnInstanceNotYetInItsEventLoopTakesWhatIsHandedOver)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    EXPECT_EQ(startElsewhere(folder.path(), kPushAndScreen, false), SingleInstance::Outcome::HandedOver);
    Received received(first);
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), kPushAndScreen);
}

TEST(SingleInstance, TwoFoldersRunTwoInstances)
{
    QTemporaryDir one;
    QTemporaryDir two;
    SingleInstance first(one.path());
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    EXPECT_EQ(startElsewhere(two.path(), kPushAndScreen), SingleInstance::Outcome::Running);
}

TEST(SingleInstance, TheSocketAndItsFolderAreTheOwnersAlone)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    const QString path = SingleInstance::socketPath(folder.path());
    EXPECT_FALSE(path.startsWith(folder.path()));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::lstat(QFile::encodeName(SingleInstance::instanceFolder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(SingleInstance, AnInstanceThatEndedLeavesTheFolderToTheNextStart)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    }
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(folder.path())));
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
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), kPushAndScreen);
}

// A start that gave up before it was told its message was taken, or before it said to carry it
// out, has nothing carried out: a launcher that starts again on its failure opens nothing twice.
enum class GivesUp { BeforeTheAnswer, AfterTheAnswer };

class SingleInstanceGivenUp : public ::testing::TestWithParam<GivesUp>
{
};

TEST_P(SingleInstanceGivenUp, NothingIsCarriedOut)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);
    const GivesUp when = GetParam();
    auto answer = std::async(std::launch::async, [&folder, when] {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(folder.path()));
        if (!socket.waitForConnected(30000))
            return QByteArray("not connected");
        socket.write(QJsonDocument(kPushAndScreen).toJson(QJsonDocument::Compact) + '\n');
        socket.waitForBytesWritten(30000);
        QByteArray got;
        if (when == GivesUp::AfterTheAnswer)
            while (!got.contains('\n') && socket.waitForReadyRead(30000))
                got += socket.readAll();
        socket.abort();
        return got;
    });
    ProcessWatch::waitUntil([&answer] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                            ProcessWatch::RealLimitMs);
    EXPECT_EQ(answer.get(), when == GivesUp::AfterTheAnswer ? QByteArray("taken\n") : QByteArray());
    // A start that goes through is carried out, and only it: the instance has done with the one
    // that gave up by the time it takes the next (one thread takes them in turn).
    const QJsonObject next{{QStringLiteral("open"), QStringLiteral("PushInfoViewController")}};
    EXPECT_EQ(startElsewhere(folder.path(), next), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), next);
}

INSTANTIATE_TEST_SUITE_P(Starts, SingleInstanceGivenUp, ::testing::Values(GivesUp::BeforeTheAnswer, GivesUp::AfterTheAnswer),
                         [](const auto &info) {
                             return std::string(info.param == GivesUp::BeforeTheAnswer ? "BeforeTheAnswer" : "AfterTheAnswer");
                         });

// An instance is heard only by its own user's starts, and a start hands over only to its own
// user's instance (each side asks the system who the other is). Here the test names another user
// for one side.
enum class Stranger { TheInstance, TheStart };

class SingleInstanceStranger : public ::testing::TestWithParam<Stranger>
{
};

TEST_P(SingleInstanceStranger, NothingIsHandedOver)
{
    QTemporaryDir folder;
    constexpr uid_t other = 54321;
    SingleInstance first(folder.path(), 500);
    if (GetParam() == Stranger::TheStart)
        first.setPeerUser(other); // to it, this test's starts are another user's
    Received received(first);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::Running);

    SingleInstance later(folder.path(), 500);
    if (GetParam() == Stranger::TheInstance)
        later.setPeerUser(other); // to it, the running instance is another user's
    EXPECT_EQ(later.start(kPushAndScreen), SingleInstance::Outcome::Busy);
    EXPECT_FALSE(later.why().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.messages.empty());
    EXPECT_TRUE(listening(SingleInstance::socketPath(folder.path())));
}

INSTANTIATE_TEST_SUITE_P(Sides, SingleInstanceStranger, ::testing::Values(Stranger::TheInstance, Stranger::TheStart),
                         [](const auto &info) {
                             return std::string(info.param == Stranger::TheInstance ? "TheInstance" : "TheStart");
                         });

// Only a socket of this user's that refuses connections is removed from the socket's place;
// whatever else is there stays, and the start runs without taking hand-overs, saying why.
struct InThePlace
{
    const char *name;
    std::function<void(const QString &path, const QString &scratch)> put;
};

class SingleInstanceSomethingElse : public ::testing::TestWithParam<InThePlace>
{
};

TEST_P(SingleInstanceSomethingElse, IsLeftAsItIs)
{
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QString path = SingleInstance::socketPath(folder.path());
    GetParam().put(path, scratch.path());
    const PathEntry before = entryAt(path);
    ASSERT_NE(before.kind, 0u);

    SingleInstance first(folder.path());
    EXPECT_EQ(first.start({}), SingleInstance::Outcome::RunningAlone);
    EXPECT_TRUE(first.why().contains(QDir::toNativeSeparators(path))) << first.why().toStdString();
    EXPECT_EQ(entryAt(path), before);
    QFile::remove(path);
    QDir(path).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(
    Places, SingleInstanceSomethingElse,
    ::testing::Values(InThePlace{"APlainFile",
                                 [](const QString &path, const QString &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                     file.write("kept");
                                 }},
                      InThePlace{"AFolder", [](const QString &path, const QString &) { ASSERT_TRUE(QDir().mkdir(path)); }},
                      InThePlace{"ALinkToADeadSocket",
                                 [](const QString &path, const QString &scratch) {
                                     const QString dead = scratch + QStringLiteral("/dead.socket");
                                     leaveDeadSocket(dead);
                                     ASSERT_TRUE(QFile::link(dead, path));
                                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing in the data folder is the socket: what lies at the place the socket once had there (a
// file, a link to another folder's live instance) is neither used nor removed.
TEST(SingleInstance, WhatLiesInTheDataFolderIsNeitherUsedNorRemoved)
{
    QTemporaryDir other;
    SingleInstance theirs(other.path());
    Received theirsReceived(theirs);
    ASSERT_EQ(theirs.start({}), SingleInstance::Outcome::Running);

    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to another folder's socket" : "a plain file");
        QTemporaryDir folder;
        const QString old = folder.filePath(QStringLiteral("instance.socket"));
        if (link) {
            ASSERT_TRUE(QFile::link(SingleInstance::socketPath(other.path()), old));
        } else {
            QFile file(old);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        const PathEntry before = entryAt(old);
        {
            SingleInstance first(folder.path());
            Received received(first);
            EXPECT_EQ(first.start(kPushAndScreen), SingleInstance::Outcome::Running);
            EXPECT_EQ(startElsewhere(folder.path(), {}), SingleInstance::Outcome::HandedOver);
            EXPECT_TRUE(received.waitFor(1));
            EXPECT_EQ(received.messages.size(), 1u);
        }
        EXPECT_EQ(entryAt(old), before);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(theirsReceived.messages.empty());
}

// A data folder others may use (open to them, or another user's) takes no hand-over: its instance
// runs saying why, and a later start of the same user on it ends saying why, without a second one.
struct SharedFolder
{
    const char *name;
    mode_t mode;
    bool anotherUsers; // only root can give it away
};

class SingleInstanceShared : public ::testing::TestWithParam<SharedFolder>
{
};

TEST_P(SingleInstanceShared, TakesNoHandOverAndSaysWhy)
{
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), GetParam().mode), 0);
    if (GetParam().anotherUsers)
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    SingleInstance first(folder);
    Received received(first);
    EXPECT_EQ(first.start({}), SingleInstance::Outcome::RunningAlone);
    EXPECT_TRUE(first.why().contains(QLatin1String("not yours alone"))) << first.why().toStdString();
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(folder)));

    QString why;
    EXPECT_EQ(startElsewhere(folder, kPushAndScreen, true, &why), SingleInstance::Outcome::Busy);
    EXPECT_TRUE(why.contains(QLatin1String("not yours alone"))) << why.toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.messages.empty());
}

// Only root can give a folder to another user (as CI runs).
std::vector<SharedFolder> sharedFolders()
{
    std::vector<SharedFolder> folders{{"OpenToAll", 0777, false}, {"SharedSticky", 01777, false}};
    if (::geteuid() == 0)
        folders.push_back({"AnotherUsers", 0700, true});
    return folders;
}

INSTANTIATE_TEST_SUITE_P(Folders, SingleInstanceShared, ::testing::ValuesIn(sharedFolders()),
                         [](const auto &info) { return std::string(info.param.name); });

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
    int held = -1;
    if (GetParam() == Neighbour::StoppedInstance) {
        listener = boundSocket(path);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(::listen(listener, 16), 0); // and never accepts nor answers
    } else {
        leaveDeadSocket(path);
        held = ::open(QFile::encodeName(SingleInstance::lockPath(folder.path())).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    const PathEntry before = entryAt(path);
    ASSERT_EQ(before.kind, mode_t(S_IFSOCK));

    // A short wait: what is under test is what a start does once its wait is over.
    SingleInstance later(folder.path(), 300);
    EXPECT_EQ(later.start(kPushAndScreen), SingleInstance::Outcome::Busy);
    EXPECT_FALSE(later.why().isEmpty());

    // The very socket is still there (not removed and made again), and whoever listened still does.
    EXPECT_EQ(entryAt(path), before);
    EXPECT_EQ(listening(path), GetParam() == Neighbour::StoppedInstance);
    if (listener >= 0)
        ::close(listener);
    if (held >= 0)
        ::close(held);
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, SingleInstanceBusy,
                         ::testing::Values(Neighbour::StoppedInstance, Neighbour::AnotherStartDeciding),
                         [](const auto &info) {
                             return std::string(info.param == Neighbour::StoppedInstance ? "StoppedInstance"
                                                                                         : "AnotherStartDeciding");
                         });

} // namespace
