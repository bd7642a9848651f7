#include "net/HttpTransport.h"

#include <QElapsedTimer>

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <mutex>

namespace HttpTransport {
namespace {

std::once_flag g_initOnce;
CURLSH *g_share = nullptr;
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_locks;
std::atomic<int> g_defaultIdleMs{10000};

void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *)
{
    g_locks[size_t(data) % g_locks.size()].lock();
}

void unlockShare(CURL *, curl_lock_data data, void *)
{
    g_locks[size_t(data) % g_locks.size()].unlock();
}

size_t writeBody(char *ptr, size_t size, size_t n, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(ptr, qsizetype(size * n));
    return size * n;
}

struct Progress
{
    QElapsedTimer sinceMove;
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    int idleMs = 0;
};

// Aborts the exchange once no byte has moved in either direction for the idle limit.
int onProgress(void *clientp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *p = static_cast<Progress *>(clientp);
    if (dlnow != p->lastDown || ulnow != p->lastUp) {
        p->lastDown = dlnow;
        p->lastUp = ulnow;
        p->sinceMove.restart();
        return 0;
    }
    return (p->idleMs > 0 && p->sinceMove.elapsed() >= p->idleMs) ? 1 : 0;
}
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

HttpResponse perform(const HttpRequest &request)
{
    globalInit();
    HttpResponse response;
    CURL *curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("no handle");
        return response;
    }
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_SHARE, g_share);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookie engine on, kept in the share
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));

    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    curl_slist *headers = nullptr;
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

    Progress progress;
    progress.idleMs = request.idleTimeoutMs;
    progress.sinceMove.start();
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        response.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        char *ct = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &ct);
        if (ct)
            response.contentType = QByteArray(ct);
    } else {
        response.error = QString::fromUtf8(curl_easy_strerror(rc));
        response.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

}
