#pragma once
// Running scripts in a page view and waiting for their answers, and ending a page's renderer
// (header only: for the test folders that link the page views).

#include "platform/pageengine/EngineWebView.h"
#include "platform/pageengine/WebView.h"
#include "support/PageEngineTime.h"

#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs a script and waits for its value, within the suite's patience of the engine's own time
// (see waitForEngine). A script the page has not answered fails the test at the caller's line
// (null comes back): a page whose renderer ends drops the scripts it was asked.
inline QVariant evaluateNow(WebView &view, const QString &script, const char *file = __builtin_FILE(),
                            int line = __builtin_LINE())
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
    if (!waitForEngine([&] { return answer->done; }))
        ADD_FAILURE_AT(file, line) << "the page did not answer: " << script.left(300).toStdString();
    return answer->value;
}

// Asks the page `script` until an answer satisfies `accepts`, within the suite's patience of the
// engine's own time: whether one did. Every answer counts, however late it comes. The script is
// asked again a moment after each answer, and while none comes for a while: a page that is
// loading, or whose renderer is starting again, may drop a script. `last` gets the last answer.
[[nodiscard]] inline bool waitForAnswer(WebView &view, const QString &script,
                                        const std::function<bool(const QVariant &)> &accepts, QVariant *last = nullptr)
{
    constexpr int AskedMs = 50;
    constexpr int AskAgainMs = 2000;
    struct Answers
    {
        bool accepted = false;
        bool answered = false;
        QVariant last;
    };
    auto answers = std::make_shared<Answers>();
    QElapsedTimer asked;
    const bool accepted = waitForEngine([&] {
        if (answers->accepted)
            return true;
        if (!asked.isValid() || (answers->answered && asked.elapsed() >= AskedMs) || asked.elapsed() > AskAgainMs) {
            answers->answered = false;
            asked.start();
            view.evaluate(script, [answers, accepts](const QVariant &v) {
                answers->answered = true;
                answers->last = v;
                answers->accepted = answers->accepted || accepts(v);
            });
        }
        return false;
    });
    if (last)
        *last = answers->last;
    return accepted;
}

// Asks the page `script` until it yields `expected` (see waitForAnswer): whether it did.
[[nodiscard]] inline bool waitForScript(WebView &view, const QString &script, const QVariant &expected)
{
    return waitForAnswer(view, script, [expected](const QVariant &v) { return v == expected; });
}

// Waits until the page a view shows stands at the size the view shows it at: the engine brings a
// new page to its zoom in its own time, on a busy machine after the page's load has ended.
[[nodiscard]] inline bool waitForLaidOut(WebView &view)
{
    view.evaluateWhenLaidOut(QStringLiteral("window.laidOutForTest = true"));
    return waitForScript(view, QStringLiteral("window.laidOutForTest === true"), true);
}

// Waits until every page shown in `window` has drawn what it last changed (two of its animation
// frames have passed since the call), so that a grab of the window shows it. A view whose
// renderer has ended shows no page.
inline void waitForPagesDrawn(QWidget *window, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    static int shot = 0;
    const QString drawn = QStringLiteral(
        "(function (k) { var d = window.drawnForTest || (window.drawnForTest = {});"
        " if (!(k in d)) { d[k] = false;"
        "  requestAnimationFrame(function () { requestAnimationFrame(function () { d[k] = true; }); }); }"
        " return d[k]; })(%1)").arg(++shot);
    for (EngineWebView *view : window->findChildren<EngineWebView *>()) {
        if (view->isVisible() && view->engineView()->page()->renderProcessPid() > 0 && !waitForScript(*view, drawn, true))
            ADD_FAILURE_AT(file, line) << "a page did not draw";
    }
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
    if (!page || !waitForEngine([&] { return page->renderProcessPid() > 0; }))
        return false;
    const qint64 pid = page->renderProcessPid();
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    return waitForEngine([&] { return page->renderProcessPid() != pid; });
}
