#include "platform/core/PageEngineSandbox.h"

#include <unistd.h>

namespace PageEngineSandbox {

QString whyItCannotStart(unsigned euid, const QByteArray &disableVariable)
{
    if (euid != 0 || disableVariable.trimmed() == "1")
        return {};
    return QStringLiteral(
        "qiyu: started as root, so its page engine (Chromium) cannot keep the sandbox it shows outside pages in, "
        "and it will not run without one unless told. Start qiyu as an ordinary user (its pages then stay "
        "sandboxed), or, as root, set QTWEBENGINE_DISABLE_SANDBOX=1 to run them without the sandbox.");
}

QString whyItCannotStart() { return whyItCannotStart(unsigned(::geteuid()), qgetenv("QTWEBENGINE_DISABLE_SANDBOX")); }

void turnOffForRootOnly()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

}
