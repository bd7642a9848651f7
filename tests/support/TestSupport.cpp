#include "support/TestSupport.h"

#include "DBHelper/Stores.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>

FreshDataFolder::FreshDataFolder()
{
    // Connections still open on the previous folder's files would keep them alive.
    Stores::closeAll();
    DataFolders::setRoot(m_dir.path());
    Preferences::instance().reload();
}

FreshDataFolder::~FreshDataFolder()
{
    // Stores close before the folder goes, since QTemporaryDir removes it when the member is
    // destroyed after this body.
    Stores::closeAll();
    const QString original = QString::fromLocal8Bit(qgetenv("QIYU_DATA_DIR"));
    DataFolders::setRoot(original);
    Preferences::instance().reload();
}

void ServerTest::SetUp()
{
    m_data = std::make_unique<FreshDataFolder>();
    m_server = std::make_unique<StandInServer>();
    // A port of 0 or less fails the set-up and stops the test.
    ASSERT_GT(m_server->start(0), 0);
    pointAppAt(*m_server);
}

void ServerTest::TearDown()
{
    m_server->stop();
    resetAppServers();
    m_data.reset();
}

void pointAppAt(const StandInServer &server)
{
    AppConfig::instance().reset();
    AppConfig::instance().setValue(QStringLiteral("SERVER_BASE"), server.baseUrl());
    Reachability::setProbe({});
}

void resetAppServers() { AppConfig::instance().reset(); }

QString ServerTest::contentScriptUrl() const { return AppConfig::instance().contentScriptUrl(); }

QString testOutputPath(const QString &name)
{
    const QString dir = QStringLiteral(QIYU_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

ThreadTimes threadTimes()
{
    ThreadTimes times;
    times.realNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
    // schedstat: time on a processor, time waiting in its run queue (ns), time slices.
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (stat.open(QIODevice::ReadOnly)) {
        // simplified drops the trailing newline, so "120 30 5\n" gives 120, 30, 5; a missing field
        // reads 0.
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        times.runningNs = fields.value(0).toLongLong();
        times.readyNs = fields.value(1).toLongLong();
    }
    return times;
}

qint64 threadOwnTimeMs()
{
    const ThreadTimes times = threadTimes();
    // realNs counts from the steady clock's epoch, so only differences mean anything: 5 s real
    // less 1 s waiting differences to 4000 ms.
    return (times.realNs - times.readyNs) / 1000000;
}

qint64 processMemoryKb(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // 5: the peak resident size is set back to the current one.
    EXPECT_TRUE(refs.open(QIODevice::WriteOnly) && refs.write("5") == 1) << "the peak memory cannot be reset";
}

ProcessRun followProcess(QProcess &app, int limitMs, const char *field, int pollMs)
{
    ProcessRun run;
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (app.state() != QProcess::NotRunning && sinceStart.elapsed() < limitMs) {
        // A 0 read as the process vanishes cannot lower the peak.
        run.peakKb = std::max(run.peakKb, processMemoryKb(app.processId(), field));
        // Returns as soon as the process ends, so the loop stops within pollMs of its end.
        app.waitForFinished(pollMs);
    }
    run.ended = app.state() == QProcess::NotRunning;
    if (!run.ended) {
        app.kill();
        app.waitForFinished();
    }
    return run;
}
