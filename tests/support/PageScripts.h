#pragma once
// Running scripts in a page view and waiting for their answers, and ending a page's renderer
// (header only: for the test folders that link the page views).

#include "platform/ui/EngineWebView.h"
#include "platform/ui/WebView.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

// Runs a script and waits up to `ms` for its value; nothing when the page has not answered (a page
// whose renderer is starting again may drop a script).
inline std::optional<QVariant> evaluateWithin(WebView &view, const QString &script, int ms)
{
    // The answer may still come after the wait has given up.
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    view.evaluate(script, [answer](const QVariant &v) {
        answer->value = v;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, ms))
        return std::nullopt;
    return answer->value;
}

// Runs a script and waits for its value. A script the page has not answered within 5 s fails the
// test at the caller's line (null comes back).
inline QVariant evaluateNow(WebView &view, const QString &script, const char *file = __builtin_FILE(),
                            int line = __builtin_LINE())
{
    const std::optional<QVariant> value = evaluateWithin(view, script, 5000);
    if (!value)
        ADD_FAILURE_AT(file, line) << "the page did not answer within 5 s: " << script.left(300).toStdString();
    return value.value_or(QVariant());
}

// Polls a script until it yields `expected` (the engine answers in its own time, or drops a
// script while its page loads): whether it did within the time.
[[nodiscard]] inline bool waitForScript(WebView &view, const QString &script, const QVariant &expected,
                                        int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int ms = int(std::clamp<qint64>(deadline.remainingTime(), 1, 5000));
        if (evaluateWithin(view, script, ms) == expected)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// A reader's tap (a real press and release of the mouse) on the first element matching
// `selector`, scrolled into view first. False when the page has no such element.
inline bool tapInPage(WebView &view, QWidget *input, const QString &selector, const char *file = __builtin_FILE(),
                      int line = __builtin_LINE())
{
    const QString script = QStringLiteral(
        "(function () { var e = document.querySelector(%1); if (!e) return null;"
        " e.scrollIntoView({block: 'center'}); var r = e.getBoundingClientRect();"
        " return [r.left + Math.min(r.width / 2, 20), r.top + r.height / 2, window.devicePixelRatio]; })()")
                               .arg(QStringLiteral("'") + QString(selector).replace(u'\'', QStringLiteral("\\'")) + u'\'');
    const QVariantList at = evaluateNow(view, script, file, line).toList();
    if (at.size() != 3 || !input)
        return false;
    // The page's own pixels, scaled by the page's zoom, are the widget's.
    const double scale = at[2].toDouble() / input->devicePixelRatioF();
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(qRound(at[0].toDouble() * scale), qRound(at[1].toDouble() * scale)));
    return true;
}

// Ends the renderer of the page a real view shows, as the system's out-of-memory killer would,
// and waits until the engine knows. A renderer still starting (after another ended, the engine
// starts the next in its own time) is waited for. False when the view had no renderer.
inline bool endRendererOf(WebView &view)
{
    auto *engine = qobject_cast<EngineWebView *>(&view);
    QWebEnginePage *page = engine ? engine->engineView()->page() : nullptr;
    if (!page || !QTest::qWaitFor([&] { return page->renderProcessPid() > 0; }, 10000))
        return false;
    const qint64 pid = page->renderProcessPid();
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    return QTest::qWaitFor([&] { return page->renderProcessPid() != pid; }, 10000);
}
