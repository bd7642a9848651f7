// The real program started again on a data folder it already runs on: the later start hands its
// push or the screen it was asked for to the running one, which opens it, and ends with 0. Another folder runs
// its own instance; a socket left by a killed instance does not keep the next start from running;
// a stopped instance gets no second one beside it.
#include "platform/core/SingleInstance.h"
#include "support/ProcessWatch.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace {

constexpr int kLimitMs = 120000;

bool turnUntil(const std::function<bool()> &done) { return ProcessWatch::waitUntil(done, kLimitMs); }

// The socket file's inode at `path`; 0 when there is none.
ino_t inodeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class OneInstanceProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(server.start(0), 0); }
    void TearDown() override
    {
        for (QProcess *app : started) {
            if (app->state() != QProcess::NotRunning)
                ::kill(pid_t(app->processId()), SIGCONT);
            app->kill();
            app->waitForFinished(kLimitMs);
            delete app;
        }
    }

    // Starts the app on `folder`; with `shot`, it saves a picture of its window after 1.5 s and
    // quits (a start that runs its own window ends so), without it runs until it is ended.
    QProcess *start(const QString &folder, const QStringList &args = {}, const QString &shot = QString())
    {
        auto *app = new QProcess;
        started.push_back(app);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QIYU_DATA_DIR"), folder);
        env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
        env.insert(QStringLiteral("QIYU_PUSH_INBOX"), folder + QStringLiteral("/inbox"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!shot.isEmpty()) {
            QFile::remove(shot);
            env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
            env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("1500"));
        }
        app->setProcessEnvironment(env);
        app->start(QStringLiteral(QIYU_APP_BINARY), args);
        return app;
    }
    // Whether `app` ended by itself with 0.
    static bool endsWithZero(QProcess *app)
    {
        return app->waitForFinished(kLimitMs) && app->exitStatus() == QProcess::NormalExit && app->exitCode() == 0;
    }
    bool askedForArticle(const QString &id)
    {
        for (const RecordedRequest &r : server.requestsFor(QStringLiteral("get_news_content")))
            if (r.form.value(QStringLiteral("id")) == id)
                return true;
        return false;
    }

    StandInServer server;
    std::vector<QProcess *> started;
};

TEST_F(OneInstanceProcessTest, ALaterStartHandsItsPushToTheRunningOneAndEnds)
{
    QTemporaryDir data;
    const QString socket = SingleInstance::socketPath(data.path());
    QProcess *first = start(data.path());
    ASSERT_TRUE(turnUntil([&] { return QFileInfo::exists(socket); })) << first->readAllStandardError().toStdString();

    QFile payload(data.path() + QStringLiteral("/launch.json"));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write(R"({"type":0,"id":"2361014","classid":"2361","url":""})");
    payload.close();
    ASSERT_FALSE(askedForArticle(QStringLiteral("2361014")));
    // Without a picture to take a start that runs its own window never ends by itself.
    QProcess *second = start(data.path(), {QStringLiteral("--push"), payload.fileName()});
    EXPECT_TRUE(endsWithZero(second)) << second->readAllStandardError().toStdString();
    EXPECT_TRUE(turnUntil([&] { return askedForArticle(QStringLiteral("2361014")); }));
    QProcess *plain = start(data.path());
    EXPECT_TRUE(endsWithZero(plain)) << plain->readAllStandardError().toStdString();
    // A screen asked for by name opens in the running one (the push list asks for its rows).
    const auto askedForPushList = [&] { return !server.requestsFor(QStringLiteral("get_push_list")).empty(); };
    ASSERT_FALSE(askedForPushList());
    QProcess *opening = start(data.path(), {QStringLiteral("--open"), QStringLiteral("PushInfoViewController")});
    EXPECT_TRUE(endsWithZero(opening)) << opening->readAllStandardError().toStdString();
    EXPECT_TRUE(turnUntil(askedForPushList));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another folder: an instance of its own, with its window.
    QTemporaryDir other;
    const QString otherShot = testOutputPath(QStringLiteral("one-instance-other-folder.png"));
    QProcess *elsewhere = start(other.path(), {}, otherShot);
    EXPECT_TRUE(endsWithZero(elsewhere)) << elsewhere->readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(otherShot).isNull());
    EXPECT_EQ(first->state(), QProcess::Running);

    // Killed, the first leaves its socket behind; the next start runs its own window all the same.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kLimitMs));
    ASSERT_TRUE(QFileInfo::exists(socket));
    const QString nextShot = testOutputPath(QStringLiteral("one-instance-after-a-kill.png"));
    QProcess *next = start(data.path(), {}, nextShot);
    EXPECT_TRUE(endsWithZero(next)) << next->readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(nextShot).isNull());
}

// Stopped (or busy past the wait), the running instance takes the later start's connection and
// answers nothing: the later start says so and ends with an error, with no window of its own, and
// the socket stays the running one's. Going on, the running one takes the next start's push.
TEST_F(OneInstanceProcessTest, AStoppedInstanceGetsNoSecondOneBesideIt)
{
    QTemporaryDir data;
    const QString socket = SingleInstance::socketPath(data.path());
    QProcess *first = start(data.path());
    ASSERT_TRUE(turnUntil([&] { return QFileInfo::exists(socket); })) << first->readAllStandardError().toStdString();
    const ino_t owned = inodeOf(socket);
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);

    // With a picture asked for, a start that ran a window of its own would save it.
    const QString shot = testOutputPath(QStringLiteral("one-instance-beside-a-stopped-one.png"));
    QProcess *second = start(data.path(), {}, shot);
    ASSERT_TRUE(second->waitForFinished(kLimitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().contains("does not answer"));
    EXPECT_FALSE(QFileInfo::exists(shot));
    EXPECT_EQ(inodeOf(socket), owned);

    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    QFile payload(data.path() + QStringLiteral("/launch.json"));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write(R"({"type":0,"id":"2361015","classid":"2361","url":""})");
    payload.close();
    QProcess *third = start(data.path(), {QStringLiteral("--push"), payload.fileName()});
    EXPECT_TRUE(endsWithZero(third)) << third->readAllStandardError().toStdString();
    EXPECT_TRUE(turnUntil([&] { return askedForArticle(QStringLiteral("2361015")); }));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(inodeOf(socket), owned);
}

} // namespace
