#pragma once

#include <QUrl>

#include <functional>

// Opens an address outside the app, in the desktop's browser, or a mail address in its mail
// program. No other scheme leaves the app: a page must not get to start other programs through
// theirs.
namespace UrlOpener {
using Handler = std::function<void(const QUrl &url)>;

// WebAddress::isOpenable: http and https addresses with a host.
bool isOpenable(const QUrl &url);
// False (and nothing opened) when the address is refused.
bool open(const QUrl &url);
// Hands a mailto address (one naming somebody) to the desktop's mail program; false, and
// nothing opened, for any other address.
bool openMail(const QUrl &url);
// Tests: receive the addresses (web and mail) instead of the desktop; an empty handler restores
// the desktop.
void setHandler(Handler handler);
}
