#pragma once

#include <QString>

// The page engine (QtWebEngine, Chromium) shows pages from outside in renderer processes it keeps
// in a sandbox of their own (a seccomp filter, and their own user, process and network
// namespaces where the kernel gives them). It keeps it for every user but root: Chromium cannot
// sandbox root, and refuses to start for root unless told to run without it
// (QTWEBENGINE_DISABLE_SANDBOX=1). Only root is ever told that.
namespace PageEngineSandbox {

// Whether the page engine can start for user `euid` with `disableVariable` (the variable's value):
// an empty string, or what the program says before it stops.
QString whyItCannotStart(unsigned euid, const QByteArray &disableVariable);
// The same for this process.
QString whyItCannotStart();

// Tests and the crash hunt, which run as root in CI: the sandbox off for root alone, as the
// scripts do; for every other user it stays on.
void turnOffForRootOnly();

}
