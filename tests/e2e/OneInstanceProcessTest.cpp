// The real program started again on a data folder it already runs on: the later start hands its
// push or the screen it was asked for to the running one, which opens it, and ends with 0. Another folder runs
// its own instance; a socket left by a killed instance does not keep the next start from running.
#include "platform/core/SingleInstance.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int kLimitMs = 120000;

bool turnUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer limit(kLimitMs);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class OneInstanceProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(server.start(0), 0); }
    void TearDown() override
    {
        for (QProcess *app : started) {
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

} // namespace
