#pragma once

#include "platform/core/Scheduler.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// The app's status-bar notice: a strip across the top of the key window (where the phone's status
// bar would be) with a text, an optional activity indicator and a thin progress bar. One notice
// at a time; showing a new text replaces the current one and its pending dismissal. Timings go
// through the current Scheduler. Main thread only.
class StatusBarNotice
{
public:
    enum class Style { Default, Success, Error };
    static constexpr int kHeight = 20;

    // Shows `text` until dismissed / for `dismissAfterMs`.
    static void showWithStatus(const QString &text, Style style);
    static void showWithStatus(const QString &text, int dismissAfterMs, Style style);
    static void dismiss();
    static void dismissAfter(int delayMs);
    static void showActivityIndicator(bool show);
    // Fraction 0.0 to 1.0 of the strip's width, drawn along its bottom edge; 0 hides the bar.
    static void showProgress(double fraction);

    // Whether a notice is on screen now.
    static bool isVisible();

    // What the strip shows (for the shell and tests).
    static QString text();
    static Style style();
    static bool isActivityIndicatorShown();
    static double progress();
    // The strip widget, created on first use; nullptr before that.
    static QWidget *strip();
};
