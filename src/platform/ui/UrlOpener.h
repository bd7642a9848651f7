#pragma once

#include <QUrl>

#include <functional>

// Opens an address outside the app, in the desktop's browser. Only http and https addresses
// leave the app: a page must not get to start other programs through their schemes.
namespace UrlOpener {
using Handler = std::function<void(const QUrl &url)>;

// WebAddress::isOpenable: http and https addresses with a host.
bool isOpenable(const QUrl &url);
// False (and nothing opened) when the address is refused.
bool open(const QUrl &url);
// Tests: receive the addresses instead of the desktop; an empty handler restores the desktop.
void setHandler(Handler handler);
}
