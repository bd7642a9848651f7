// A spawned program takes nothing of the app's but what it is given (no environment, not its
// working folder), and whatever it starts ends with it: it leads a process group of its own in the
// app's session, which a kill, its owner's end and its own end take down. What it writes on its
// error output is logged, a bounded amount, before its end is told.
#include "platform/watch/SpawnedProcess.h"
#include "support/ProcessWatch.h"
#include "support/WarningsCaught.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace {

TEST(SpawnedProcess, ItHasOnlyTheEnvironmentItIsGivenAndAGroupOfItsOwn)
{
    ASSERT_FALSE(qgetenv("PATH").isEmpty()); // the test's own environment is not empty
    const struct {
        const char *name;
        QStringList environment;
        QByteArray expected;
    } cases[] = {
        {"none given", {}, QByteArray()},
        {"two named", {QStringLiteral("A=1"), QStringLiteral("B=two words")}, QByteArray("A=1\0B=two words\0", 16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // It says when it stands (its environment in place), then waits until it is ended.
        int told[2], hold[2];
        ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
        SpawnedProcess *process = SpawnedProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo >&3; read line <&4")},
                                                        {told[1], hold[0]}, c.environment);
        ::close(told[1]);
        ::close(hold[0]);
        ASSERT_TRUE(process);
        // The window does not wait for the program to run: it hears of it through its events.
        EXPECT_EQ(process->pid(), 0);
        EXPECT_TRUE(process->isRunning());
        bool started = false;
        QObject::connect(process, &SpawnedProcess::started, [&] { started = true; });
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return started; }, ProcessWatch::RealLimitMs)); // its start is the system's time
        const pid_t pid = pid_t(process->pid());
        ASSERT_GT(pid, 0);
        char stands = 0;
        EXPECT_EQ(::read(told[0], &stands, 1), 1);
        ::close(told[0]);
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
        EXPECT_EQ(environ.readAll(), c.expected);
        // A group of its own, in the app's session (a session is a scheduling group of its
        // own, which a busy machine may leave waiting), and not the app's working folder. (A
        // sealed program lets go of the session's terminal itself.)
        EXPECT_EQ(::getpgid(pid), pid);
        EXPECT_NE(::getpgid(0), pid);
        EXPECT_EQ(::getsid(pid), ::getsid(0));
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid)).toStdString(), "/");
        EXPECT_NE(QDir::currentPath(), QStringLiteral("/"));
        // Killed, it goes by itself once its end has come.
        QPointer<SpawnedProcess> killed(process);
        process->kill();
        ::close(hold[1]);
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid) && !killed; }, ProcessWatch::PatienceMs));
    }
}

TEST(SpawnedProcess, WhatItStartedEndsWithIt)
{
    enum class End { Killed, OwnerGone, EndedByItself };
    const struct {
        const char *name;
        End end;
        const char *script; // tells the pid of what it started on descriptor 3
    } cases[] = {
        {"killed", End::Killed, "sleep 100 3>&- 0<&- & echo $! >&3; wait"},
        {"its owner gone", End::OwnerGone, "sleep 100 3>&- 0<&- & echo $! >&3; wait"},
        {"ended by itself", End::EndedByItself, "sleep 100 3>&- 0<&- & echo $! >&3; read line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int told[2], hold[2];
        ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
        // What it reads to go on; closed here, it ends by itself.
        ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
        const QStringList arguments{QStringLiteral("-c"), QStringLiteral("exec 0<&4 4<&-; ") + QLatin1String(c.script)};
        SpawnedProcess *process = SpawnedProcess::start(QStringLiteral("/bin/sh"), arguments, {told[1], hold[0]});
        ::close(told[1]);
        ::close(hold[0]);
        ASSERT_TRUE(process);
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return process->pid() != 0; }));
        const pid_t pid = pid_t(process->pid());
        char text[32] = {};
        for (size_t got = 0; got + 1 < sizeof text && ::read(told[0], text + got, 1) == 1 && text[got] != '\n';)
            ++got;
        ::close(told[0]);
        const pid_t started = pid_t(std::atoi(text));
        ASSERT_GT(started, 0);
        EXPECT_EQ(::getpgid(started), pid);
        bool ended = false;
        QObject::connect(process, &SpawnedProcess::ended, [&] { ended = true; });
        switch (c.end) {
        case End::Killed:
            process->kill();
            break;
        case End::OwnerGone:
            delete process;
            break;
        case End::EndedByItself:
            break;
        }
        ::close(hold[1]);
        if (c.end == End::EndedByItself) {
            EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ended; }, ProcessWatch::PatienceMs));
            delete process;
        }
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid); }, ProcessWatch::PatienceMs));
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(started); }, ProcessWatch::PatienceMs)) << "what it started outlived it";
        ::kill(started, SIGKILL); // whatever happened, nothing is left behind
    }
}

// A program its owner gives up on while it is still starting goes as soon as it runs; one that
// cannot start says so, and neither is counted afterwards.
TEST(SpawnedProcess, OneGivenUpOnWhileStartingGoesAndOneThatCannotStartSaysSo)
{
    enum class GiveUp { Killed, OwnerGone };
    for (GiveUp giveUp : {GiveUp::Killed, GiveUp::OwnerGone}) {
        SCOPED_TRACE(giveUp == GiveUp::Killed ? "killed" : "its owner gone");
        // It holds the pipe's end until it ends (as does nothing it starts): the end of file is its end.
        int told[2];
        ASSERT_EQ(::pipe2(told, O_CLOEXEC | O_NONBLOCK), 0);
        SpawnedProcess *process = SpawnedProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 100 3>&-")},
                                                        {told[1]});
        ::close(told[1]);
        ASSERT_TRUE(process);
        ASSERT_EQ(process->pid(), 0);
        bool heard = false;
        QObject::connect(process, &SpawnedProcess::started, [&] { heard = true; });
        QObject::connect(process, &SpawnedProcess::ended, [&] { heard = true; });
        if (giveUp == GiveUp::Killed)
            process->kill();
        else
            delete process;
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            char byte;
            return ::read(told[0], &byte, 1) == 0;
        })) << "the program runs on";
        ::close(told[0]);
        EXPECT_TRUE(ProcessWatch::waitUntil([] { return SpawnedProcess::running() == 0; }));
        EXPECT_FALSE(heard) << "its owner heard of it after giving it up";
    }

    SpawnedProcess *missing = SpawnedProcess::start(QStringLiteral("/nonexistent/program"), {}, {});
    ASSERT_TRUE(missing);
    bool couldNot = false, started = false;
    QObject::connect(missing, &SpawnedProcess::couldNotStart, [&] { couldNot = true; });
    QObject::connect(missing, &SpawnedProcess::started, [&] { started = true; });
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return couldNot; }));
    EXPECT_FALSE(started);
    EXPECT_FALSE(missing->isRunning());
    EXPECT_EQ(SpawnedProcess::running(), 0);
    delete missing;
}

// What a program writes on its error output is in the app's log, each line as "name[pid]: line",
// before its end is told: anything but printable text shown by its number, a long line cut, and
// past the bound in all the rest dropped with one note, while the program goes on and ends.
TEST(SpawnedProcess, ItsErrorOutputIsLoggedBounded)
{
    const QByteArray longLine(SpawnedProcess::ErrorLineBytes + 100, 'y');
    const struct {
        const char *name;
        QString script;
        QStringList logged;  // in this order, among what is logged
        QStringList missing; // nowhere in the log
    } cases[] = {
        {"two lines, the last without its end", QStringLiteral("printf 'one\\ntwo' >&2"), {QStringLiteral("one"), QStringLiteral("two")}, {}},
        {"a terminal's control sequence", QStringLiteral("printf '\\033[2Jred\\n' >&2"), {QStringLiteral("\\x1b[2Jred")}, {}},
        {"a line too long", QStringLiteral("printf '%s\\nafter\\n' ") + QLatin1String(longLine) + QStringLiteral(" >&2"),
         {QLatin1String(longLine.left(SpawnedProcess::ErrorLineBytes)) + QStringLiteral(" (cut)"), QStringLiteral("after")},
         {QLatin1String(longLine.left(SpawnedProcess::ErrorLineBytes + 1))}},
        {"more than the bound", QStringLiteral("printf 'first\\n' >&2; yes 'again and again' | head -c %1 >&2; printf 'last\\n' >&2")
                                    .arg(4 * SpawnedProcess::ErrorBytes),
         {QStringLiteral("first"), QStringLiteral("again and again"), QStringLiteral("(the rest of its error output is dropped)")},
         {QStringLiteral("last")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WarningsCaught caught;
        SpawnedProcess *process = SpawnedProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script}, {});
        ASSERT_TRUE(process);
        QStringList loggedAtItsEnd;
        bool ended = false;
        QObject::connect(process, &SpawnedProcess::ended, [&](int status) {
            ended = true;
            loggedAtItsEnd = caught.warnings();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        });
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return ended; }));
        const QString mark = QStringLiteral("sh[%1]: ").arg(process->pid());
        QStringList lines;
        for (const QString &warning : loggedAtItsEnd)
            if (warning.startsWith(mark))
                lines << warning.mid(mark.size());
        qsizetype at = 0;
        for (const QString &expected : c.logged) {
            const qsizetype found = lines.indexOf(expected, at);
            EXPECT_GE(found, at) << "not logged in its place: " << expected.toStdString();
            at = std::max(at, found + 1);
        }
        for (const QString &missing : c.missing)
            EXPECT_EQ(lines.filter(missing).size(), 0) << missing.toStdString();
        qsizetype bytes = 0;
        for (const QString &line : lines)
            bytes += line.size();
        EXPECT_LE(bytes, SpawnedProcess::ErrorBytes + 100);
        EXPECT_EQ(lines.count(QStringLiteral("(the rest of its error output is dropped)")), c.missing.contains(QStringLiteral("last")) ? 1 : 0);
        delete process;
    }
}

// Past the bound, what a program writes on its error output is dropped without the window: a
// program that goes on writing neither keeps the main thread busy nor waits for it. Here the main
// thread does nothing more once the bound is said to be passed, and the program still writes
// 16 MB more and ends.
TEST(SpawnedProcess, PastTheBoundItsErrorOutputNeedsNothingOfTheWindow)
{
    WarningsCaught caught;
    SpawnedProcess *process = SpawnedProcess::start(QStringLiteral("/bin/sh"),
                                                    {QStringLiteral("-c"), QStringLiteral("head -c 17000000 /dev/zero >&2")}, {});
    ASSERT_TRUE(process);
    const QString dropped = QStringLiteral("sh[%1]: (the rest of its error output is dropped)");
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return process->pid() && caught.warnings().contains(dropped.arg(process->pid())); }));
    const qint64 pid = process->pid();
    // No event of the window's is handled from here on.
    QElapsedTimer waited;
    waited.start();
    while (!ProcessWatch::ended(pid) && waited.elapsed() < ProcessWatch::PatienceMs)
        ::poll(nullptr, 0, 10);
    EXPECT_TRUE(ProcessWatch::ended(pid)) << "the program waits for the window to read what it writes";
    bool ended = false;
    QObject::connect(process, &SpawnedProcess::ended, [&](int status) {
        ended = true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    });
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ended; }));
    delete process;
}

}
