/*
 * Passes web and mail addresses to one shared handler when one is set, or to the desktop
 * otherwise.
 */
#include "platform/desktop/UrlOpener.h"

#include "platform/core/WebAddress.h"

#include <QDesktopServices>

namespace UrlOpener {
namespace {
Handler &handler()
{
    // An empty function tests false, so the desktop is used until setHandler stores a non-empty
    // one.
    static Handler h;
    return h;
}
}

bool isOpenable(const QUrl &url) { return WebAddress::isOpenable(url); }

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

bool openMail(const QUrl &url)
{
    // A mailto address with an empty path names nobody, so it is refused.
    if (!url.isValid() || url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || url.path().isEmpty())
        return false;
    if (handler())
        handler()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void setHandler(Handler h) { handler() = std::move(h); }

}
