// The real program against a misbehaving server: it quits within a second while its requests
// hang on a server that trickles one byte at a time (a reply that, left alone, would hold a
// worker until the total limit), and it stays small when every reply is a compressed bomb.
#include "server/StandInServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

// Starts the program against `server`; it saves a screenshot after `afterMs` and quits.
void startApp(QProcess &app, const StandInServer &server, const QTemporaryDir &data, const QString &shot, int afterMs)
{
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), data.path());
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QString::number(afterMs));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
}

TEST(AppQuitTest, QuitsWithinASecondWhileRequestsHang)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    server.setBehaviour(QString::fromLatin1(StandInServer::kContentScript),
                        Behaviour::trickle(QByteArray(100000, ' '), 100));

    QTemporaryDir data;
    const QString shot = testOutputPath(QStringLiteral("qiyu-quit-while-hanging.png"));
    QProcess app;
    // The screenshot quits the app once its first requests hang.
    startApp(app, server, data, shot, 2500);
    ASSERT_TRUE(app.waitForStarted(10000));

    // Wait for the quit (the screenshot is written just before it), then time the exit.
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (!QFileInfo::exists(shot) && app.state() != QProcess::NotRunning && sinceStart.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(QFileInfo::exists(shot)) << app.readAllStandardError().toStdString();
    const bool hanging = !server.requests().empty();
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    const bool ended = app.waitForFinished(5000);
    const qint64 quitMs = sinceQuit.elapsed();
    if (!ended) {
        app.kill();
        app.waitForFinished();
    }
    server.stop();

    EXPECT_TRUE(hanging); // the app had asked the server before it quit
    ASSERT_TRUE(ended);
    EXPECT_LT(quitMs, 1000);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(AppQuitTest, StaysSmallWhenEveryReplyIsACompressedBomb)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    server.setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::gzipBomb());

    QTemporaryDir data;
    const QString shot = testOutputPath(QStringLiteral("qiyu-compressed-bombs.png"));
    QProcess app;
    startApp(app, server, data, shot, 4000);
    ASSERT_TRUE(app.waitForStarted(10000));
    const ProcessRun run = followProcess(app, 60000, "VmRSS", 20);
    const qint64 peakKb = run.peakKb;
    const bool ended = run.ended;
    server.stop();

    ASSERT_TRUE(ended);
    EXPECT_FALSE(server.requests().empty()); // the bombs were asked for
    RecordProperty("peak_resident_kb", std::to_string(peakKb));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 500 * 1024) << "peak resident memory " << peakKb << " kB";
    EXPECT_EQ(app.exitCode(), 0);
}

}
