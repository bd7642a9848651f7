/*
 * Opens only http and https addresses that have a host, and returns false for any other. An
 * address that passes goes to the handler set with setHandler() when there is one, otherwise to
 * QDesktopServices. The handler is a function-local static.
 */
#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {
namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
}

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so HTTPS passes too.
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool open(const QUrl &url)
{
    if (!isOpenable(url))
        return false;
    if (handler())
        handler()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void setHandler(Handler h) { handler() = std::move(h); }

}
