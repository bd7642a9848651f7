/*
 * Desktop form of the SMS composer. present() reports Failed at once, and current() returns the
 * composer set with setCurrent() or, when none is set, a static instance.
 */
#include "platform/ui/SmsComposer.h"

namespace {
SmsComposer *g_current = nullptr;
}

void SmsComposer::present(QWidget *, const QString &, Done done)
{
    if (done)
        done(Result::Failed);
}

SmsComposer &SmsComposer::current()
{
    static SmsComposer desktop;
    return g_current ? *g_current : desktop;
}

void SmsComposer::setCurrent(SmsComposer *composer) { g_current = composer; }
