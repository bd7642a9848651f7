// The real program started again on a data folder it already runs on: the later start hands its
// push or the screen it was asked for to the running one, which opens it, and ends with 0. Another folder runs
// its own instance; a socket left by a killed instance does not keep the next start from running;
// a stopped instance gets no second one beside it. A long folder path is kept to one window; what
// lies in the data folder where the socket once was is neither used nor removed; a folder others
// may use hands nothing over, to nobody; a folder the start cannot use is said so.
#include "platform/desktop/SingleInstance.h"
#include "support/PathEntry.h"
#include "support/ProcessWatch.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <ostream>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void SetUp() override
    {
        ASSERT_GT(server.start(0), 0);
        // The apps' sockets and locks (and what the killed ones leave) go to a runtime folder of
        // the test's own, which the test's process names as its apps do.
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override
    {
        for (QProcess *app : started) {
            if (app->state() != QProcess::NotRunning)
                ::kill(pid_t(app->processId()), SIGCONT);
            app->kill();
            app->waitForFinished(kLimitMs);
            delete app;
        }
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // Starts the app on `folder`; with `shot`, it saves a picture of its window after 1.5 s and
    // quits (a start that runs its own window ends so), without it runs until it is ended. With
    // `as`, it runs as that user (the test runs as root), asking `at` for its pages.
    QProcess *start(const QString &folder, const QStringList &args = {}, const QString &shot = QString(),
                    std::optional<uid_t> as = std::nullopt, StandInServer *at = nullptr)
    {
        auto *app = new QProcess;
        started.push_back(app);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QIYU_DATA_DIR"), folder);
        env.insert(QStringLiteral("QIYU_SERVER_BASE"), (at ? at : &server)->baseUrl());
        env.insert(QStringLiteral("QIYU_PUSH_INBOX"), folder + QStringLiteral("/inbox"));
        if (as) {
            // Its own home and no runtime folder of root's.
            env.insert(QStringLiteral("HOME"), homes.emplace_back(std::make_unique<QTemporaryDir>())->path());
            const int given = ::chown(QFile::encodeName(homes.back()->path()).constData(), *as, *as);
            Q_UNUSED(given); // a home it cannot write shows in what it says
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const uid_t user = *as;
            app->setChildProcessModifier([user] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                    ::_exit(125);
            });
        }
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

    static bool askedForPushList(const StandInServer &at) { return !at.requestsFor(QStringLiteral("get_push_list")).empty(); }

    StandInServer server;
    QTemporaryDir runtime;
    std::vector<QProcess *> started;
    std::vector<std::unique_ptr<QTemporaryDir>> homes;

private:
    QByteArray m_runtime;
    bool m_hadRuntime = false;
};

constexpr uid_t kNobody = 65534;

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
    // Stopped only once it listens: the socket is there from its bind on, and a start that meets
    // one bound but not yet listening waits for it as for a start under way (and says that). It
    // asks for its columns after it listens.
    ASSERT_TRUE(turnUntil([&] { return QFileInfo::exists(socket) && !server.requestsFor(QStringLiteral("get_dingyue_list")).empty(); }))
        << first->readAllStandardError().toStdString();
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

// A data folder whose path is 111 characters long (a socket in it would pass the 108 bytes a
// socket's address holds) is kept to one window: the later start hands its screen over.
TEST_F(OneInstanceProcessTest, ALongDataFolderIsKeptToOneWindow)
{
    QTemporaryDir base;
    QString folder = base.path() + QStringLiteral("/data-");
    folder += QString(111 - folder.size(), u'x');
    ASSERT_EQ(folder.size(), 111);
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess *first = start(folder);
    // Up: its window asks for the columns (it decided before it made its window).
    ASSERT_TRUE(turnUntil([&] { return !server.requests().empty(); })) << first->readAllStandardError().toStdString();

    const QString shot = testOutputPath(QStringLiteral("one-instance-long-folder.png"));
    QProcess *second = start(folder, {QStringLiteral("--open"), QStringLiteral("PushInfoViewController")}, shot);
    EXPECT_TRUE(endsWithZero(second)) << second->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot)) << "a second window";
    EXPECT_TRUE(turnUntil([&] { return askedForPushList(server); }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// Where an older app kept its socket in the data folder (instance.socket) there may lie a plain
// file, or a link to another folder's live instance: neither is used, neither is removed, and the
// folder keeps its one window, to which a later start hands its screen.
class WhatLiesInTheDataFolder : public OneInstanceProcessTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WhatLiesInTheDataFolder, IsNeitherUsedNorRemoved)
{
    const bool link = GetParam();
    StandInServer otherServer;
    ASSERT_GT(otherServer.start(0), 0);
    QTemporaryDir other;
    QTemporaryDir data;
    const QString old = data.filePath(QStringLiteral("instance.socket"));
    if (link) {
        QProcess *theirs = start(other.path(), {}, QString(), std::nullopt, &otherServer);
        ASSERT_TRUE(turnUntil([&] { return QFileInfo::exists(SingleInstance::socketPath(other.path())); }))
            << theirs->readAllStandardError().toStdString();
        ASSERT_TRUE(QFile::link(SingleInstance::socketPath(other.path()), old));
    } else {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const PathEntry before = entryAt(old);

    QProcess *first = start(data.path());
    ASSERT_TRUE(turnUntil([&] { return !server.requests().empty(); })) << first->readAllStandardError().toStdString();
    const QString shot = testOutputPath(QStringLiteral("one-instance-beside-%1.png").arg(link ? "a-link" : "a-file"));
    QProcess *second = start(data.path(), {QStringLiteral("--open"), QStringLiteral("PushInfoViewController")}, shot);
    EXPECT_TRUE(endsWithZero(second)) << second->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot)) << "a second window";
    EXPECT_TRUE(turnUntil([&] { return askedForPushList(server); }));
    EXPECT_FALSE(askedForPushList(otherServer));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(entryAt(old), before);
}

INSTANTIATE_TEST_SUITE_P(Entries, WhatLiesInTheDataFolder, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "ALinkToAnotherFoldersSocket" : "APlainFile"); });

// A data folder others may write (mode 1777, root's): another user's app on it is handed nothing;
// this user's app runs its one window there, saying it takes no hand-over, and a later start of
// this user ends saying why, handing nothing to anybody. (Not root, the other user's part is left
// out: only root can start the app as another user.)
TEST_F(OneInstanceProcessTest, ASharedFolderHandsNothingOverAndSaysWhy)
{
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const bool root = ::geteuid() == 0;
    StandInServer othersServer;
    ASSERT_GT(othersServer.start(0), 0);
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        QProcess *theirs = start(folder, {}, QString(), kNobody, &othersServer);
        ASSERT_TRUE(turnUntil([&] { return !othersServer.requests().empty(); })) << theirs->readAllStandardError().toStdString();
        ASSERT_EQ(theirs->state(), QProcess::Running) << theirs->readAllStandardError().toStdString();
    }

    QProcess *mine = start(folder);
    QByteArray mineSaid;
    ASSERT_TRUE(turnUntil([&] {
        mineSaid += mine->readAllStandardError();
        return !server.requests().empty() && mineSaid.contains("is not yours alone");
    })) << mineSaid.toStdString();
    EXPECT_EQ(mine->state(), QProcess::Running);

    const QString shot = testOutputPath(QStringLiteral("one-instance-shared-folder.png"));
    QProcess *later = start(folder, {QStringLiteral("--open"), QStringLiteral("PushInfoViewController")}, shot);
    ASSERT_TRUE(later->waitForFinished(kLimitMs));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(later->exitCode(), 0);
    const QByteArray said = later->readAllStandardError();
    EXPECT_TRUE(said.contains("is not yours alone") && said.contains("not starting a second one")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot)) << "a second window";
    EXPECT_FALSE(askedForPushList(server));
    EXPECT_FALSE(askedForPushList(othersServer));
    EXPECT_EQ(mine->state(), QProcess::Running);
}

// A start on a data folder it cannot read and write (another user's, closed to others) says so
// and ends, without a window. Not root, the test's own folder is made read-only instead.
TEST_F(OneInstanceProcessTest, AFolderTheStartCannotUseIsSaidSo)
{
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    else
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    // Where the start, whoever it runs as, could save a picture of a window.
    QTemporaryDir shots;
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(shots.path()).constData(), kNobody, kNobody), 0);
    const QString shot = shots.filePath(QStringLiteral("window.png"));
    QProcess *app = start(folder, {}, shot, root ? std::optional<uid_t>(kNobody) : std::nullopt);
    ASSERT_TRUE(app->waitForFinished(kLimitMs));
    const QByteArray said = app->readAllStandardError();
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app->exitCode(), 0) << said.toStdString();
    EXPECT_NE(app->exitCode(), 125) << "could not become the other user";
    EXPECT_TRUE(said.contains("cannot use the data folder")) << said.toStdString();
    EXPECT_TRUE(said.contains(QFile::encodeName(folder))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot)) << "a window";
}

} // namespace
