// One running app per data folder: a later start hands its message to the running one; a socket
// a killed instance left, another folder or a stranger's garbage never gets in the way.
#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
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
    const QDeadlineTimer limit(120000);
    while (!thread->isFinished() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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

// Leaves a socket file that nobody listens on, as an instance killed with SIGKILL does.
void leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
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
        const QDeadlineTimer limit(120000);
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(answer.get(), QByteArray()) << bytes.left(20).toStdString();
    }
    EXPECT_TRUE(received.messages.empty());
    EXPECT_EQ(startElsewhere(folder.path(), kPushAndScreen), SingleInstance::Outcome::HandedOver);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front(), kPushAndScreen);
}

} // namespace
