// The real program against a misbehaving server: it quits without waiting for its requests that
// hang on a server that trickles one byte at a time (a reply that, left alone, would hold a
// worker until the total limit), it keeps painting on two processors while they hang, and it
// stays small when every reply is a compressed bomb. The program's exchanges are given an hour
// as their total limit here, so that only the program itself, not a limit, can end one within
// the test: a program that waited for one would not quit or paint at all.
#include "server/StandInServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/resource.h>

#include <thread>

namespace {

// The total limit of the program's exchanges in these tests: longer than any of them may take.
constexpr int HangingRequestLimitMs = 3600 * 1000;
// How long a test waits for the program to do what it was asked (to quit, or to save its
// screenshot) before taking it for stuck: generous for a loaded machine, far below that limit.
constexpr int StuckAfterMs = 60000;

// The largest resident size of the programs this test started and waited for, in kB, as the
// kernel kept it: a peak that no sampling can miss.
qint64 childrenPeakKb()
{
    rusage usage{};
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? qint64(usage.ru_maxrss) : 0;
}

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
    env.insert(QStringLiteral("QIYU_REQUEST_TOTAL_TIMEOUT_MS"), QString::number(HangingRequestLimitMs));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
}

TEST(AppQuitTest, QuitsWithoutWaitingForItsHangingRequests)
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

    // Wait for the quit (the screenshot is written just before it), then for the exit: the
    // trickled replies take hours, and their limit is an hour.
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (!QFileInfo::exists(shot) && app.state() != QProcess::NotRunning && sinceStart.elapsed() < StuckAfterMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(QFileInfo::exists(shot)) << app.readAllStandardError().toStdString();
    const bool hanging = !server.requests().empty();
    const bool ended = app.waitForFinished(StuckAfterMs);
    if (!ended) {
        app.kill();
        app.waitForFinished();
    }
    server.stop();

    EXPECT_TRUE(hanging); // the app had asked the server before it quit
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

// On two processors Qt's global pool has two threads, and Qt paints with them. While every reply
// trickles, the launch screen moves on, the home stands and the window is drawn: a paint that
// waited for a pool thread held by an exchange would come only when the exchange ends.
TEST(AppQuitTest, ShowsItsHomeOnTwoProcessorsWhileEveryReplyTrickles)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    for (const char *script : {StandInServer::kContentScript, StandInServer::kBoardScript})
        server.setBehaviour(QString::fromLatin1(script), Behaviour::trickle(QByteArray(100000, ' '), 100));

    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        server.clearRequests();
        QTemporaryDir data;
        const QString shot = testOutputPath(QStringLiteral("qiyu-two-processors-trickle.png"));
        QProcess app;
        // The first two processors this test may use, as on a small laptop.
        app.setChildProcessModifier([] {
            cpu_set_t allowed, two;
            CPU_ZERO(&two);
            if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
                return;
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &two);
                    ++taken;
                }
            sched_setaffinity(0, sizeof two, &two);
        });
        // The launch screen leaves after 3.1 s and fades for 2 s: the home stands at about 5 s.
        startApp(app, server, data, shot, 8000);
        ASSERT_TRUE(app.waitForStarted(10000));
        QElapsedTimer sinceStart;
        sinceStart.start();
        while (!QFileInfo::exists(shot) && app.state() != QProcess::NotRunning && sinceStart.elapsed() < StuckAfterMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool written = QFileInfo::exists(shot);
        const bool hanging = server.requests().size() >= 3; // advert, menu and columns at least
        if (!app.waitForFinished(5000)) {
            app.kill();
            app.waitForFinished();
        }
        ASSERT_TRUE(written) << app.readAllStandardError().toStdString();
        EXPECT_TRUE(hanging);
        // The home with its tab bar, not the launch screen: the bar's four pictures are drawn on
        // white across the bottom.
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        const int barY = image.height() - image.height() / 568 * 25;
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, barY)) < 160 ? 1 : 0;
        EXPECT_GT(dark, 4) << "no tab bar in " << shot.toStdString();
    }
}

// Each bomb unpacks to 1 GiB and stops at the reply limit (16 MB): the program with bombs for
// replies is measured against the same program with the ordinary replies, on the kernel's peak.
TEST(AppQuitTest, StaysSmallWhenEveryReplyIsACompressedBomb)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    const auto run = [&server](const char *name) {
        QTemporaryDir data;
        QProcess app;
        startApp(app, server, data, testOutputPath(QString::fromLatin1(name)), 4000);
        EXPECT_TRUE(app.waitForStarted(StuckAfterMs));
        const bool ended = app.waitForFinished(StuckAfterMs);
        if (!ended) {
            app.kill();
            app.waitForFinished();
        }
        EXPECT_TRUE(ended) << name;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(app.exitCode(), 0) << name;
        return childrenPeakKb();
    };
    const qint64 ordinaryKb = run("qiyu-ordinary-replies.png");
    ASSERT_GT(ordinaryKb, 0);
    server.clearRequests();
    server.setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::gzipBomb());
    // The larger of the two runs' peaks.
    const qint64 peakKb = run("qiyu-compressed-bombs.png");
    server.stop();

    EXPECT_FALSE(server.requests().empty()); // the bombs were asked for
    RecordProperty("ordinary_peak_resident_kb", std::to_string(ordinaryKb));
    RecordProperty("peak_resident_kb", std::to_string(peakKb));
    // Half a bomb more than the ordinary run at most: one bomb unpacked whole would be twice that.
    EXPECT_LT(peakKb - ordinaryKb, 512 * 1024) << "peak resident memory " << peakKb << " kB against "
                                               << ordinaryKb << " kB with ordinary replies";
}

}
