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

// A reader's tap (a real press and release of the mouse) on the first element matching
// `selector`, scrolled into view first. False when the page has no such element.
inline bool tapInPage(WebView &view, QWidget *input, const QString &selector)
{
    const QString script = QStringLiteral(
        "(function () { var e = document.querySelector(%1); if (!e) return null;"
        " e.scrollIntoView({block: 'center'}); var r = e.getBoundingClientRect();"
        " return [Math.round(r.left + Math.min(r.width / 2, 20)), Math.round(r.top + r.height / 2)]; })()")
                               .arg(QStringLiteral("'") + QString(selector).replace(u'\'', QStringLiteral("\\'")) + u'\'');
    const QVariantList at = evaluateNow(view, script).toList();
    if (at.size() != 2 || !input)
        return false;
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
    return true;
}
