#pragma once

#include "server/StandInServer.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh data folder for one test: documents, caches and preferences start empty.
class FreshDataFolder
{
public:
    FreshDataFolder();
    ~FreshDataFolder();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Points the app's server addresses at `server` (started) and back to the defaults, for fixtures
// that keep a server of their own.
void pointAppAt(const StandInServer &server);
void resetAppServers();

// Base fixture: a fresh data folder and the stand-in server on a free loopback port, with the
// app's server addresses pointed at it.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    StandInServer &server() { return *m_server; }
    QString contentScriptUrl() const;

    std::unique_ptr<FreshDataFolder> m_data;
    std::unique_ptr<StandInServer> m_server;
};

// Where tests leave screenshots and other files for a person to look at.
class QProcess;

QString testOutputPath(const QString &name);

// The calling thread's times, from the kernel's scheduler statistics, in ns: real time, time on a
// processor, and time ready to run but waiting for one. A busy machine lengthens only the last.
struct ThreadTimes
{
    qint64 realNs = 0;
    qint64 runningNs = 0;
    qint64 readyNs = 0;
};
ThreadTimes threadTimes();
// A clock of the calling thread, in ms: real time less the time the thread waited for a processor.
// The difference of two readings is what a step cost the thread itself, running or blocked,
// however busy other work keeps the machine's processors.
qint64 threadOwnTimeMs();

// A memory figure of a running process from /proc/<pid>/status, in kB: `field` "VmRSS" for what
// it holds now, "VmHWM" for its peak so far (0 once the process is gone).
qint64 processMemoryKb(qint64 pid, const char *field);
// This process's peak ("VmHWM") starts again from what it holds now.
void resetPeakMemory();

// Follows a started program until it ends or `limitMs` pass (then it is killed), reading `field`
// every `pollMs`: whether it ended by itself, and the largest figure read.
struct ProcessRun {
    bool ended = false;
    qint64 peakKb = 0;
};
ProcessRun followProcess(QProcess &app, int limitMs, const char *field, int pollMs);
