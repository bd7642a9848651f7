/*
 * Gives feedback on the status-bar notice or as a text overlay on the key window, and turns an
 * AppError's user information into display text. Success and failure outcomes pass through
 * showOutcome, which holds them back briefly while another notice is showing. The error paths
 * build their text with tipFromError.
 */
#include "utils/Feedback.h"

#include "platform/core/Dispatch.h"
#include "utils/KeyWindow.h"
#include "utils/StatusBarNotice.h"
#include "utils/ToastOverlay.h"

#include <QStringList>
#include <QVariantMap>

namespace Feedback {
namespace {

void showOutcome(const QString &text, StatusBarNotice::Style style, int afterDelayMs, int aloneMs)
{
    // Captured by value because it may run after the caller has returned. The indicator goes off
    // first, so an outcome never shows one.
    auto show = [text, style](int durationMs) {
        StatusBarNotice::showActivityIndicator(false);
        StatusBarNotice::showWithStatus(text, durationMs, style);
    };
    // With a notice up, the outcome waits kOutcomeDelayMs and then stays afterDelayMs: a success
    // after a query text waits 500 ms and then shows for 1500 ms.
    if (StatusBarNotice::isVisible())
        Dispatch::mainAfter(kOutcomeDelayMs, [show, afterDelayMs] { show(afterDelayMs); });
    else
        show(aloneMs);
}

QStringList messageValues(const QVariant &msg)
{
    QStringList values;
    // AppError::Info yields key and value pairs, and only the values are kept, so keys never reach
    // the reader. A QVariantMap is walked in key order.
    if (msg.metaType() == QMetaType::fromType<AppError::Info>()) {
        for (const auto &[key, value] : msg.value<AppError::Info>())
            values << value.toString();
    } else if (msg.typeId() == QMetaType::QVariantMap) {
        for (const QVariant &value : msg.toMap())
            values << value.toString();
    } else if (msg.typeId() == QMetaType::QVariantList) {
        for (const QVariant &value : msg.toList())
            values << value.toString();
    } else {
        // A bare text where a dictionary was expected still reads as its one message.
        values << msg.toString();
    }
    return values;
}

}

void showStatusBarQueryStr(const QString &text)
{
    StatusBarNotice::showWithStatus(text, StatusBarNotice::Style::Success);
    StatusBarNotice::showActivityIndicator(true);
}

void showStatusBarSuccessStr(const QString &text)
{
    showOutcome(text, StatusBarNotice::Style::Success, kOutcomeAfterDelayMs, kOutcomeAloneMs);
}

void showStatusBarError(const AppError &error)
{
    showOutcome(tipFromError(&error).value_or(QString()), StatusBarNotice::Style::Error, kErrorMs, kErrorMs);
}

void showStatusBarFailureStr(const QString &text)
{
    showOutcome(text, StatusBarNotice::Style::Error, kErrorMs, kErrorMs);
}

void showStatusBarProgress(double fraction) { StatusBarNotice::showProgress(fraction); }

void hideStatusBarProgress() { StatusBarNotice::showProgress(0.0); }

std::optional<QString> tipFromError(const AppError *error)
{
    // No error or no user information gives nothing. showError then shows nothing, because
    // showHudTipStr skips empty texts.
    if (!error || !error->userInfo)
        return std::nullopt;
    if (const auto msg = error->value(QStringLiteral("msg")))
        return messageValues(*msg).join(u'\n');
    if (const auto description = error->value(QStringLiteral("NSLocalizedDescription")))
        return description->toString();
    return QStringLiteral("ErrorCode%1").arg(error->code);
}

void showError(const AppError &error)
{
    // A visible notice takes precedence: the overlay is skipped rather than shown over it.
    if (StatusBarNotice::isVisible())
        return;
    showHudTipStr(tipFromError(&error).value_or(QString()));
}

void showHudTipStr(const QString &text)
{
    if (text.isEmpty())
        return;
    ToastOverlay::showText(KeyWindow::keyWindow(), text, kHudMargin, kHudMs);
}

std::optional<QVariant> handleResponse(const QVariant &) { return std::nullopt; }

}
