/*
 * Provides the desktop composer, which cannot send and answers each present with Failed at once,
 * plus a settable current composer that replaces it.
 */
#include "platform/controllers/SmsComposer.h"

namespace {
SmsComposer *g_currentSmsComposer = nullptr;
}

void SmsComposer::present(QWidget *, const QString &, Done done)
{
    if (done)
        done(Result::Failed);
}

SmsComposer &SmsComposer::current()
{
    static SmsComposer desktop;
    return g_currentSmsComposer ? *g_currentSmsComposer : desktop;
}

void SmsComposer::setCurrent(SmsComposer *composer) { g_currentSmsComposer = composer; }
