#pragma once

#include "net/HttpRequestJson.h"

#include <QHash>
#include <QList>
#include <QObject>

// A pool of callback-style request objects: a finished object is handed out again for the next
// address. Also keeps, per address, a closure to run with that address's reply. Main thread.
class HttpQueue : public QObject
{
    Q_OBJECT
public:
    using Reply = HttpRequestJson::Reply;
    using Callback = HttpRequestJson::Callback;
    using RequestBlock = std::function<void(const Reply &reply, HttpRequestJson *request)>;

    // Waited before a test request answers.
    static constexpr int kTestDelayMs = 1000;

    explicit HttpQueue(QObject *parent = nullptr);
    ~HttpQueue() override;

    // The first pooled object whose last request has ended, or null.
    HttpRequestJson *getRequestFinishedHttpRequest() const;
    // A finished pooled object readied for `address`, or a new pooled one.
    HttpRequestJson *configHttp(const QString &address);

    HttpRequestJson *createRequest(const QString &address, Callback callback, QObject *target);
    HttpRequestJson *createRequestPost(const QString &address, const QVariantMap &form, Callback callback,
                                       QObject *target);
    HttpRequestJson *createRequestPost(const QString &address, const QVariantMap &form, const QVariantMap &files,
                                       Callback callback, QObject *target);
    // GETs `address` and runs `block` with its reply (the block replaces any earlier one kept
    // for the same address).
    HttpRequestJson *createRequest(const QString &address, RequestBlock block);
    // Runs the block kept for the request's address, if any.
    void requestFinished(const Reply &reply, HttpRequestJson *request);

    // Answers `callback` with `testText` cleaned and parsed, after a second, without any
    // request; the request argument of the callback is null.
    void createTestRequest(const QString &testText, Callback callback, QObject *target);
    // The address a test request's pooled object is readied for (a loopback placeholder).
    static QString testAddress();

    // Cancels every pooled object.
    void cancelRequest();

    const QList<HttpRequestJson *> &requestQueue() const { return m_requestQueue; }

private:
    QList<HttpRequestJson *> m_requestQueue;
    QHash<QString, RequestBlock> m_requestBlocks;
};
