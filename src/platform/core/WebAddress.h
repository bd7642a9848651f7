#pragma once

#include <QString>
#include <QUrl>

// The one test for addresses that come from outside the program (a reply, a push, an advert, a
// menu entry, a stored record, a page): only http and https addresses with a host are loaded or
// opened. Local files, inline data, scripts, other programs' schemes and relative addresses are
// refused wherever they come from.
namespace WebAddress {
bool isOpenable(const QUrl &url);
bool isOpenable(const QString &address);
// The address as a URL when it passes, else an empty URL.
QUrl openable(const QString &address);
// The address's port, or its scheme's default (443 for https, 80 for http, -1 otherwise).
int effectivePort(const QUrl &url);
// Scheme, host and port (the scheme's default when none is written) are the same.
bool sameOrigin(const QUrl &a, const QUrl &b);
}
