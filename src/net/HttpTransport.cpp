#include "net/HttpTransport.h"

#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/WebAddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>

namespace HttpTransport {
namespace {

constexpr int kMaxRedirects = 10;
// How long a wait for the network lasts before the loop looks at the cancel flag again; a
// cancel also wakes the waits at once.
constexpr int kPollMs = 200;

std::once_flag g_initOnce;
CURLSH *g_share = nullptr;
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_locks;
std::atomic<int> g_defaultIdleMs{10000};
std::atomic<bool> g_cancelled{false};
std::mutex g_activeMutex;
std::set<CURLM *> g_active;

void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *)
{
    g_locks[size_t(data) % g_locks.size()].lock();
}

void unlockShare(CURL *, curl_lock_data data, void *)
{
    g_locks[size_t(data) % g_locks.size()].unlock();
}

bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The body as it arrives, decoded; refused past the limit, so the exchange ends there. A reply
// the request takes piece by piece goes to its receiver instead, unless it is a redirect's.
struct Sink
{
    QByteArray *body = nullptr;
    qint64 limit = 0;
    bool tooLarge = false;
    CURL *curl = nullptr;
    const HttpRequest *request = nullptr;
    bool streaming = false; // the final reply's body is being handed over
    qint64 streamed = 0;
    bool refused = false;   // the receiver ended the exchange
};

// The first body bytes of a reply are coming: when it is the final one (not a redirect's), it
// goes to the request's receiver from here on.
void startStream(Sink *sink)
{
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    curl_header *location = nullptr;
    if (isRedirect(status) && curl_easy_header(sink->curl, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK)
        return;
    curl_off_t length = -1;
    curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    HttpReplyStart start{status, qint64(length), {}};
    for (const QByteArray &name : sink->request->replyHeaders) {
        curl_header *header = nullptr;
        const bool has = curl_easy_header(sink->curl, name.constData(), 0, CURLH_HEADER, -1, &header) == CURLHE_OK;
        start.headers.append(has && header->value ? QByteArray(header->value) : QByteArray());
    }
    sink->streaming = true;
    sink->refused = sink->request->receiveStart && !sink->request->receiveStart(start);
}

size_t writeBody(char *ptr, size_t size, size_t n, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t bytes = size * n;
    if (sink->request->receive && !sink->streaming && sink->body->isEmpty())
        startStream(sink);
    if (sink->refused)
        return 0;
    const qint64 held = sink->streaming ? sink->streamed : sink->body->size();
    if (held + qint64(bytes) > sink->limit) {
        sink->tooLarge = true;
        return 0; // libcurl ends the exchange with a write error
    }
    if (!sink->streaming) {
        sink->body->append(ptr, qsizetype(bytes));
        return bytes;
    }
    sink->streamed += qint64(bytes);
    if (!sink->request->receive(ptr, qint64(bytes))) {
        sink->refused = true;
        return 0;
    }
    return bytes;
}

struct Progress
{
    QElapsedTimer sinceMove;
    CURL *curl = nullptr;
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    long lastHeads = -1; // the request's head sent and the reply's heads received, in bytes
    int idleMs = 0;
    bool idle = false;
    const std::atomic<bool> *cancel = nullptr; // this exchange's own
};

bool cancelled(const std::atomic<bool> *own) { return g_cancelled.load() || (own && own->load()); }

// Aborts the exchange once no byte has moved in either direction for the idle limit, or when
// every exchange is cancelled. Heads are bytes too: a server that answers with its head and then
// stands is silent from its head on.
int onProgress(void *clientp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *p = static_cast<Progress *>(clientp);
    if (cancelled(p->cancel))
        return 1;
    long sent = 0;
    long received = 0;
    if (p->curl) {
        curl_easy_getinfo(p->curl, CURLINFO_REQUEST_SIZE, &sent);
        curl_easy_getinfo(p->curl, CURLINFO_HEADER_SIZE, &received);
    }
    if (dlnow != p->lastDown || ulnow != p->lastUp || sent + received != p->lastHeads) {
        p->lastDown = dlnow;
        p->lastUp = ulnow;
        p->lastHeads = sent + received;
        p->sinceMove.restart();
        return 0;
    }
    p->idle = p->idleMs > 0 && p->sinceMove.elapsed() >= p->idleMs;
    return p->idle ? 1 : 0;
}

// A multi handle of one exchange, known to cancelAll so that it can wake its wait.
class ActiveMulti
{
public:
    ActiveMulti() : m_multi(curl_multi_init())
    {
        std::lock_guard lock(g_activeMutex);
        g_active.insert(m_multi);
    }
    ~ActiveMulti()
    {
        {
            std::lock_guard lock(g_activeMutex);
            g_active.erase(m_multi);
        }
        curl_multi_cleanup(m_multi);
    }
    CURLM *get() const { return m_multi; }

private:
    CURLM *m_multi;
};

// One hop of an exchange: no redirect is followed here.
struct Hop
{
    QString url;
    QByteArray method;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct HopResult
{
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    bool tooLarge = false;
    bool idle = false;
    long status = 0;
    QByteArray contentType;
    qint64 streamed = 0; // body bytes handed to the request's receiver
    QByteArray location; // the redirect target libcurl resolved, if any
    bool namesLocation = false; // the reply had a Location header at all
};

HopResult performHop(const Hop &hop, const HttpRequest &request, long totalMs, qint64 limit, QByteArray &body)
{
    HopResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    const QByteArray url = hop.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_SHARE, g_share);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // A reply handed over piece by piece is taken as sent (see HttpRequest::receive).
    if (!request.receive)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookie engine on, kept in the share
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // A declared length past the limit is refused before any byte is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));

    if (hop.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hop.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.body.constData());
    } else if (hop.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.constData());
    }

    curl_slist *headers = nullptr;
    for (const auto &[name, value] : hop.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    Sink sink{&body, limit};
    sink.curl = curl;
    sink.request = &request;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    Progress progress;
    progress.curl = curl;
    progress.idleMs = request.idleTimeoutMs;
    progress.cancel = request.cancel.get();
    progress.sinceMove.start();
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    {
        ActiveMulti multi;
        curl_multi_add_handle(multi.get(), curl);
        int running = 1;
        result.code = CURLE_RECV_ERROR;
        while (true) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
                break;
            if (!running) {
                int queued = 0;
                while (CURLMsg *msg = curl_multi_info_read(multi.get(), &queued))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl)
                        result.code = msg->data.result;
                break;
            }
            if (cancelled(request.cancel.get())) {
                result.cancelled = true;
                break;
            }
            curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        }
        curl_multi_remove_handle(multi.get(), curl);
    }
    result.cancelled = result.cancelled || sink.refused || cancelled(request.cancel.get());
    result.streamed = sink.streamed;
    result.tooLarge = sink.tooLarge || result.code == CURLE_FILESIZE_EXCEEDED;
    result.idle = progress.idle;
    if (result.code == CURLE_OK && !result.cancelled) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char *ct = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &ct);
        if (ct)
            result.contentType = QByteArray(ct);
        char *location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (location)
            result.location = QByteArray(location);
        curl_header *header = nullptr;
        result.namesLocation = curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// The same host name on the same port; moving from plain http to https on the standard ports
// stays on the host too.
bool sameHost(const QUrl &from, const QUrl &to)
{
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (WebAddress::effectivePort(from) == WebAddress::effectivePort(to))
        return true;
    return from.scheme().toLower() == QLatin1String("http") && to.scheme().toLower() == QLatin1String("https")
        && WebAddress::effectivePort(from) == 80 && WebAddress::effectivePort(to) == 443;
}

HttpResponse failed(HttpResponse::Failure failure, const QString &why)
{
    HttpResponse response;
    response.failure = failure;
    response.error = why;
    return response;
}

}

RedirectStep redirectStep(const QUrl &from, const QUrl &to, long status, const QByteArray &method)
{
    RedirectStep step;
    const QString scheme = to.scheme().toLower();
    if (!WebAddress::isOpenable(to)) {
        step.why = QStringLiteral("redirect to another scheme");
        return step;
    }
    if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")) {
        step.why = QStringLiteral("redirect from https to http");
        return step;
    }
    const bool bodiless = method == "GET" || method == "HEAD";
    const bool keepsMethod = status == 307 || status == 308;
    const bool otherHost = !sameHost(from, to);
    if (keepsMethod && !bodiless && otherHost) {
        step.why = QStringLiteral("redirect would re-send the body to another host");
        return step;
    }
    step.allowed = true;
    // As browsers do: other redirects fetch the new address; the form is not sent on.
    step.method = keepsMethod || bodiless ? method : QByteArray("GET");
    step.keepsBody = step.method == method && !bodiless;
    // Nothing meant for one host goes to another, nor a form's content type with no form.
    step.keepsHeaders = !otherHost && step.method == method;
    return step;
}

void globalInit()
{
    std::call_once(g_initOnce, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        g_share = curl_share_init();
        curl_share_setopt(g_share, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(g_share, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    });
}

int defaultIdleTimeoutMs() { return g_defaultIdleMs.load(); }
void setDefaultIdleTimeoutMs(int ms) { g_defaultIdleMs.store(ms); }

qint64 replyLimitBytes(HttpRequest::Kind kind)
{
    const AppConfig &config = AppConfig::instance();
    switch (kind) {
    case HttpRequest::Kind::Picture: return config.pictureReplyLimitBytes();
    case HttpRequest::Kind::Video: return config.videoReplyLimitBytes();
    case HttpRequest::Kind::Json: break;
    }
    return config.jsonReplyLimitBytes();
}

int totalTimeoutMs() { return AppConfig::instance().requestTotalTimeoutMs(); }

void cancelAll()
{
    g_cancelled.store(true);
    std::lock_guard lock(g_activeMutex);
    for (CURLM *multi : g_active)
        curl_multi_wakeup(multi);
}

void cancelAllOnQuit()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { cancelAll(); });
}

bool isCancelled() { return g_cancelled.load(); }

void resumeAfterCancel() { g_cancelled.store(false); }

HttpResponse perform(const HttpRequest &request)
{
    // A blocking exchange on Qt's global pool holds a thread that painting waits for.
    Dispatch::requireOffGlobalPool("a server exchange");
    globalInit();
    if (cancelled(request.cancel.get()))
        return failed(HttpResponse::Failure::Cancelled, QStringLiteral("cancelled"));

    const qint64 limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : replyLimitBytes(request.kind);
    const int totalMs = request.totalTimeoutMs > 0 ? request.totalTimeoutMs : totalTimeoutMs();
    QElapsedTimer clock;
    clock.start();

    Hop hop{request.url, request.method, request.body, request.headers};
    for (int redirects = 0;; ++redirects) {
        const qint64 left = totalMs - clock.elapsed();
        if (left <= 0)
            return failed(HttpResponse::Failure::TimedOut, QStringLiteral("total time limit"));
        QByteArray body;
        const HopResult r = performHop(hop, request, long(left), limit, body);
        const auto failedHop = [&body](HttpResponse::Failure failure, const QString &why) {
            HttpResponse response = failed(failure, why);
            response.keptBytes = body.size();
            return response;
        };
        if (r.cancelled)
            return failedHop(HttpResponse::Failure::Cancelled, QStringLiteral("cancelled"));
        if (r.tooLarge)
            return failedHop(HttpResponse::Failure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(limit));
        if (r.code != CURLE_OK) {
            const bool timedOut = r.idle || r.code == CURLE_OPERATION_TIMEDOUT;
            HttpResponse response = failedHop(timedOut ? HttpResponse::Failure::TimedOut : HttpResponse::Failure::Connection,
                                              QString::fromUtf8(curl_easy_strerror(r.code)));
            response.unreachable = r.code == CURLE_COULDNT_CONNECT || r.code == CURLE_COULDNT_RESOLVE_HOST
                                   || r.code == CURLE_COULDNT_RESOLVE_PROXY;
            return response;
        }
        // A redirect to an address libcurl cannot even read is refused like any other bad target.
        if (isRedirect(r.status) && r.location.isEmpty() && r.namesLocation)
            return failed(HttpResponse::Failure::Redirect, QStringLiteral("redirect to an unreadable address"));
        if (!isRedirect(r.status) || r.location.isEmpty()) {
            HttpResponse response;
            response.ok = true;
            response.status = r.status;
            response.contentType = r.contentType;
            response.keptBytes = request.receive ? r.streamed : body.size();
            response.body = std::move(body);
            response.url = hop.url;
            return response;
        }

        if (redirects >= kMaxRedirects)
            return failed(HttpResponse::Failure::Redirect, QStringLiteral("too many redirects"));
        const QUrl to = QUrl::fromEncoded(r.location);
        const RedirectStep step = redirectStep(QUrl(hop.url), to, r.status, hop.method);
        if (!step.allowed)
            return failed(HttpResponse::Failure::Redirect, step.why);
        hop.method = step.method;
        if (!step.keepsBody)
            hop.body.clear();
        if (!step.keepsHeaders)
            hop.headers.clear();
        hop.url = QString::fromUtf8(to.toEncoded());
    }
}

}
