// The real program quits within a second while its requests hang on a server that trickles
// one byte at a time (a reply that, left alone, would hold a worker until the total limit).
#include "server/StandInServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

TEST(AppQuitTest, QuitsWithinASecondWhileRequestsHang)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    server.setBehaviour(QString::fromLatin1(StandInServer::kContentScript),
                        Behaviour::trickle(QByteArray(100000, ' '), 100));

    QTemporaryDir data;
    const QString shot = testOutputPath(QStringLiteral("qiyu-quit-while-hanging.png"));
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), data.path());
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
    // The screenshot quits the app once its first requests hang.
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("2500"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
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

}
