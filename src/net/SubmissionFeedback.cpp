/*
 * Holds the installed feedback in an atomic pointer that any thread can read. Until one is
 * installed, or after nullptr, a built-in instance drops every text but still keeps the failure
 * count.
 */
#include "net/SubmissionFeedback.h"

namespace {
class SilentFeedback : public SubmissionFeedback
{
public:
    void showStatusBarQueryStr(const QString &) override {}
    void showStatusBarSuccessStr(const QString &) override {}
    std::atomic<qint32> &failureCount() override { return m_failures; }

private:
    std::atomic<qint32> m_failures{0};
};

SilentFeedback g_silent;
std::atomic<SubmissionFeedback *> g_current{nullptr};
}

SubmissionFeedback &SubmissionFeedback::current()
{
    SubmissionFeedback *installed = g_current.load();
    return installed ? *installed : g_silent;
}

void SubmissionFeedback::setCurrent(SubmissionFeedback *feedback) { g_current.store(feedback); }
