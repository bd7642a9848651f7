#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Blocking HTTP exchanges over libcurl, callable from any thread. All exchanges share one cookie
// store, DNS cache, TLS session cache and connection pool. Only http and https are spoken,
// TLS peers are verified, redirects are followed and compressed replies accepted.
struct HttpRequest
{
    QString url;
    QByteArray method = "POST";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Give up when no data moved for this long (0 = never). Form posts use the idle limit.
    int idleTimeoutMs = 10000;
    // Give up after this long in all (0 = no total limit). Upload pieces use a total limit.
    int totalTimeoutMs = 0;
    int connectTimeoutMs = 10000;
};

struct HttpResponse
{
    bool ok = false;        // the exchange completed (any status)
    long status = 0;
    QByteArray contentType; // as sent, e.g. "application/json; charset=utf-8"
    QByteArray body;
    QString error;          // why the exchange failed (for tests; never logged)
};

namespace HttpTransport {
// Once, before any thread starts a request (called by main and the test runner).
void globalInit();
HttpResponse perform(const HttpRequest &request);
// The idle limit every form post uses (10 s); tests shorten it.
int defaultIdleTimeoutMs();
void setDefaultIdleTimeoutMs(int ms);
}
