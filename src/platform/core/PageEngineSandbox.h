#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The page engine (QtWebEngine, Chromium) shows pages from outside in renderer processes it keeps
// in a sandbox of their own (a seccomp filter, and their own user, process and network
// namespaces where the kernel gives them). It keeps it for every user but root: Chromium cannot
// sandbox root, and refuses to start for root unless told to run without it
// (QTWEBENGINE_DISABLE_SANDBOX=1). Only root is ever told that.
//
// The engine also takes its sandbox away when told from outside the program: the variable with
// any value at all (even 0 or nothing), and its own switches that turn the sandbox off or run
// pages outside it, in QTWEBENGINE_CHROMIUM_FLAGS or among the program's arguments after
// --webEngineArgs. For every user but root, those never reach it.
namespace PageEngineSandbox {

// Whether the page engine can start for user `euid` with `disableVariable` (the variable's value):
// an empty string, or what the program says before it stops.
QString whyItCannotStart(unsigned euid, const QByteArray &disableVariable);
// The same for this process.
QString whyItCannotStart();

// What reaches the page engine from outside the program.
struct Outside
{
    std::optional<QByteArray> disableVariable; // QTWEBENGINE_DISABLE_SANDBOX, where it is set
    std::optional<QByteArray> flags;           // QTWEBENGINE_CHROMIUM_FLAGS, where it is set
    QStringList arguments;                     // the program's own, its name first
};

// What of `outside` the engine may have for user `euid`: for every user but root, without what
// would take its sandbox away; what was left out is added to `left`, as the reader set it.
Outside kept(unsigned euid, const Outside &outside, QStringList *left = nullptr);

// Keeps the sandbox for this process before the engine starts: the environment made what kept()
// gives, and the program's `arguments` as they are to be used. What was left out is said on the
// error output.
QStringList keep(const QStringList &arguments);

// Tests and the crash hunt, which run as root in CI: the sandbox off for root alone, as the
// scripts do; for every other user it stays on (keep()).
void turnOffForRootOnly();

}
