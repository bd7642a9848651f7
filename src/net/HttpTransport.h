#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QUrl;

// Blocking HTTP exchanges over libcurl, callable from any thread. All exchanges share one cookie
// store, DNS cache, TLS session cache and connection pool. Only http and https are spoken,
// TLS peers are verified and compressed replies accepted.
//
// Every exchange is bounded: a reply body may not grow past its size limit (counted on the
// decoded bytes, so a small compressed reply that unpacks to gigabytes stops at the limit), and
// every exchange has a total time limit besides its idle limit. Redirects are followed by hand:
// only to http(s), never from https down to http, and a body is carried only to the same host
// (a 307/308 that would re-send a form elsewhere ends the exchange as a failure).
// The head of the final reply, as a request that takes its body piece by piece sees it.
struct HttpReplyStart
{
    long status = 0;
    qint64 length = -1; // declared; -1 when it names none
    // The values of the headers the request named (HttpRequest::replyHeaders), in that order;
    // empty for one the reply does not have.
    QList<QByteArray> headers;
};

struct HttpRequest
{
    enum class Kind { Json, Picture, Video };

    QString url;
    QByteArray method = "POST";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Give up when no data moved for this long (0 = never). Form posts use the idle limit.
    int idleTimeoutMs = 10000;
    // Give up after this long in all; 0 takes the configured total limit of every exchange.
    int totalTimeoutMs = 0;
    int connectTimeoutMs = 10000;
    // What the reply is; it decides the configured size limit.
    Kind kind = Kind::Json;
    // The most decoded body bytes kept; 0 takes the configured limit of the kind.
    qint64 maxBodyBytes = 0;

    // A reply too large to hold (a video) is handed over as it arrives instead of kept: first
    // `receiveStart` with the final reply's head (its status, declared length and the headers
    // named in `replyHeaders`), then `receive` with each piece of its body, on the exchange's
    // thread. Either returning false ends the exchange as cancelled. Such a reply is taken as
    // sent, never decompressed, so that its length is that of the bytes handed over.
    std::function<bool(const HttpReplyStart &start)> receiveStart;
    QList<QByteArray> replyHeaders;
    std::function<bool(const char *data, qint64 size)> receive;
    // Set from any thread, ends this exchange within a moment.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

struct HttpResponse
{
    enum class Failure { None, Connection, TimedOut, TooLarge, Redirect, Cancelled };

    bool ok = false;        // the exchange completed (any status)
    long status = 0;
    QByteArray contentType; // as sent, e.g. "application/json; charset=utf-8"
    QByteArray body;
    QString url;            // where the reply came from, after redirects
    qint64 keptBytes = 0;   // decoded body bytes held when the exchange ended
    Failure failure = Failure::None;
    bool unreachable = false; // no connection could be made: refused, no route, no such host
    QString error;          // why the exchange failed (for tests; never logged)
};

namespace HttpTransport {
// Once, before any thread starts a request (called by main and the test runner).
void globalInit();
HttpResponse perform(const HttpRequest &request);
// The idle limit every form post uses (10 s); tests shorten it.
int defaultIdleTimeoutMs();
void setDefaultIdleTimeoutMs(int ms);

// The limits the settings give (see AppConfig): decoded body bytes by kind, and the total time
// of an exchange.
qint64 replyLimitBytes(HttpRequest::Kind kind);
int totalTimeoutMs();

// How a redirect is followed: the next hop's method, and whether the body and the request's
// headers go along; or, when `allowed` is false, why the exchange ends there.
struct RedirectStep
{
    bool allowed = false;
    QByteArray method;
    bool keepsBody = false;
    bool keepsHeaders = false;
    QString why;
};
RedirectStep redirectStep(const QUrl &from, const QUrl &to, long status, const QByteArray &method);

// Ends every exchange in flight within a moment, and every later one at once. Called when the
// app quits, so that no worker thread keeps the process waiting on a server.
void cancelAll();
// Connects cancelAll to the application's quit.
void cancelAllOnQuit();
bool isCancelled();
// Tests: exchanges run again after a cancelAll.
void resumeAfterCancel();
}
