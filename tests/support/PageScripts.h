#pragma once
// Running scripts in a page view and waiting for their answers (header only: for the test
// folders that link the page views).

#include "platform/ui/WebView.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QVariant>

// Runs a script and waits for its value.
inline QVariant evaluateNow(WebView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.evaluate(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 5000);
    return result;
}

// Polls a script until it yields `expected` (the engine answers in its own time).
inline bool waitForScript(WebView &view, const QString &script, const QVariant &expected, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (evaluateNow(view, script) == expected)
            return true;
        QTest::qWait(50);
    }
    return false;
}
