#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// What a submission shows the reader while it runs, and the count of pictures it gave up.
// Both live above the network layer (the status-bar strip, the flag holder), so the app
// installs the real ones at start-up; until then texts go nowhere and the count is kept here.
class SubmissionFeedback
{
public:
    virtual ~SubmissionFeedback() = default;

    // A progress text with an activity indicator, left up until an outcome replaces it.
    virtual void showStatusBarQueryStr(const QString &text) = 0;
    // The outcome text, dismissed on its own.
    virtual void showStatusBarSuccessStr(const QString &text) = 0;
    // Pictures of the current send that were given up; written on the send's worker.
    virtual std::atomic<qint32> &failureCount() = 0;

    static SubmissionFeedback &current();
    // Installs `feedback` (not owned); nullptr restores the built-in one.
    static void setCurrent(SubmissionFeedback *feedback);
};
