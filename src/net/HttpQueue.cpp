/*
 * Runs callback requests through a pool of HttpRequestJson objects owned by the queue. configHttp
 * hands out the first pooled object whose request has ended, re-addressed and re-armed, or else
 * appends a new one; the pool only grows. The create methods take an object from configHttp and
 * start a GET or POST on it. The block form stores a closure under the address, and
 * requestFinished looks it up by the request's current address when the reply comes.
 * cancelRequest, which the destructor also runs, reaches every pooled object.
 */
#include "net/HttpQueue.h"

#include "platform/core/AppConfig.h"
#include "platform/core/Scheduler.h"

HttpQueue::HttpQueue(QObject *parent) : QObject(parent) {}

HttpQueue::~HttpQueue() { cancelRequest(); }

HttpRequestJson *HttpQueue::getRequestFinishedHttpRequest() const
{
    for (HttpRequestJson *request : m_requestQueue) {
        if (request->isRequestFinished())
            return request;
    }
    return nullptr;
}

HttpRequestJson *HttpQueue::configHttp(const QString &address)
{
    // The address is set before the callback is re-armed, so the reused object carries the new
    // address into the request that the caller starts next.
    if (HttpRequestJson *request = getRequestFinishedHttpRequest()) {
        request->requestURL = address;
        // A cancel stopped the old request's callback, not the new one's.
        request->rearmCallBack();
        return request;
    }
    // Parented to the queue, so Qt deletes pooled objects along with it.
    auto *request = new HttpRequestJson(address, this);
    m_requestQueue.append(request);
    return request;
}

HttpRequestJson *HttpQueue::createRequest(const QString &address, Callback callback, QObject *target)
{
    HttpRequestJson *request = configHttp(address);
    request->getDataByCallBackGet(std::move(callback), target);
    return request;
}

HttpRequestJson *HttpQueue::createRequestPost(const QString &address, const QVariantMap &form, Callback callback,
                                              QObject *target)
{
    HttpRequestJson *request = configHttp(address);
    request->getDataByCallBackPost(std::move(callback), target, form);
    return request;
}

HttpRequestJson *HttpQueue::createRequestPost(const QString &address, const QVariantMap &form,
                                              const QVariantMap &files, Callback callback, QObject *target)
{
    HttpRequestJson *request = configHttp(address);
    request->getDataByCallBackPost(std::move(callback), target, form, files);
    return request;
}

HttpRequestJson *HttpQueue::createRequest(const QString &address, RequestBlock block)
{
    // Storing the block under the address replaces any earlier block for it. Every reply for that
    // address, from any pooled object, runs the latest block.
    m_requestBlocks.insert(address, std::move(block));
    return createRequest(address, [this](const Reply &reply, HttpRequestJson *request) {
        requestFinished(reply, request);
    }, this);
}

void HttpQueue::requestFinished(const Reply &reply, HttpRequestJson *request)
{
    if (!request)
        return;
    // The lookup uses the address the object holds when its reply arrives. An empty std::function
    // stored under it is skipped.
    const auto it = m_requestBlocks.constFind(request->requestURL);
    if (it != m_requestBlocks.constEnd() && *it)
        (*it)(reply, request);
}

QString HttpQueue::testAddress()
{
    return AppConfig::instance().rebased(QStringLiteral("http://127.0.0.1/"));
}

void HttpQueue::createTestRequest(const QString &testText, Callback callback, QObject *target)
{
    // A pooled object is readied for the test address, but the answer comes only from the
    // scheduled closure, and no request is started.
    configHttp(testAddress());
    // Recorded apart from the guard, so a null target always gets its answer while a target
    // destroyed during the delay gets none.
    const bool hasTarget = target != nullptr;
    QPointer<QObject> guard(target);
    Scheduler::current().schedule(kTestDelayMs, this, [hasTarget, guard, testText, callback = std::move(callback)] {
        // An empty callback is dropped here rather than called.
        if ((hasTarget && !guard) || !callback)
            return;
        callback(HttpRequestJson::parserDataForResponseString(testText), nullptr);
    });
}

void HttpQueue::cancelRequest()
{
    // Every pooled object is cancelled, finished or not.
    for (HttpRequestJson *request : m_requestQueue)
        request->cancelRequest();
}
