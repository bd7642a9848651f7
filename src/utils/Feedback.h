#pragma once

#include "utils/AppError.h"

#include <QString>

#include <optional>

// Feedback any part of the app may give without holding a view: status-bar notices, a short text
// overlay on the key window, and the text of an error. Main thread only.
namespace Feedback {

constexpr int kOutcomeDelayMs = 500;        // an outcome waits this long when a notice is showing
constexpr int kOutcomeAfterDelayMs = 1500;  // ... and then stays this long
constexpr int kOutcomeAloneMs = 1000;       // an outcome with nothing showing stays this long
constexpr int kErrorMs = 1500;
constexpr int kHudMs = 1000;
constexpr int kHudMargin = 10;

// A progress text: success style, activity indicator on, stays until replaced.
void showStatusBarQueryStr(const QString &text);
// An outcome text, without indicator, replacing what is showing (see the constants above).
void showStatusBarSuccessStr(const QString &text);
// As an outcome, with the error's text in the error style, 1.5 s on screen either way.
void showStatusBarError(const AppError &error);
// A failed outcome's text, shown as showStatusBarError shows an error.
void showStatusBarFailureStr(const QString &text);
void showStatusBarProgress(double fraction);
void hideStatusBarProgress();

// "msg" values joined by line breaks, else "NSLocalizedDescription", else "ErrorCode<code>";
// nothing without an error or without user information.
std::optional<QString> tipFromError(const AppError *error);
// The error's text as a text overlay, unless a status-bar notice is showing.
void showError(const AppError &error);
// A text overlay on the key window for 1 s; nothing for an empty text or without a window.
void showHudTipStr(const QString &text);

// Kept for older callers; answers nothing.
std::optional<QVariant> handleResponse(const QVariant &response);

}
