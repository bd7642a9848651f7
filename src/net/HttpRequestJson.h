#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

struct HttpRequest;
struct HttpResponse;

// An older, callback-style request object: one GET or form post at a time, run on the private
// serial queue "sendrequest", the outcome reported on the main thread to a callback on behalf of
// a target. The target is held weakly: once it is destroyed its callback is never called.
// Replies go through a loose "cleaning" step before strict JSON parsing (see
// parserDataForResponseString). Lives on the main thread.
class HttpRequestJson : public QObject
{
    Q_OBJECT
public:
    using Reply = std::optional<QJsonValue>;
    // Called with the parsed reply (nothing on failure) and the request that produced it.
    using Callback = std::function<void(const Reply &reply, HttpRequestJson *request)>;

    static constexpr qint64 kDefaultRequestTime = 60;

    // GET, no canned reply, callbacks delivered.
    explicit HttpRequestJson(QObject *parent = nullptr);
    // The same for `url`, with a time-out of 60 s.
    explicit HttpRequestJson(const QString &url, QObject *parent = nullptr);
    ~HttpRequestJson() override;

    QString requestURL;
    QString requestMethod = QStringLiteral("GET");
    // Answer `testData` instead of making a request.
    bool isDEBUG = false;
    QString testData;
    // The object deletes itself once its callback ran (only when no parent owns it).
    bool isAuto = false;
    // Seconds without data moving before the request gives up; 0 or less takes the transport's
    // default idle limit rather than waiting forever on the serial queue.
    qint64 maxRequestTime = 0;

    bool isRequestFinished() const { return m_finished; }
    bool isCallBack() const { return m_callBack; }
    // Delivers callbacks again after a cancel (for a pool that hands the object out anew).
    void rearmCallBack() { m_callBack = true; }

    // Blocking GET (call it off the main thread): status 200 gives the cleaned, parsed reply;
    // anything else nothing, and the object counts as finished.
    Reply getData();
    Reply getDataForURL(const QString &url);

    // Asynchronous GET of requestURL, reported to `callback` for `target`. A null target means
    // the callback is not tied to any object's lifetime.
    void getDataByCallBackGet(Callback callback, QObject *target);
    // Asynchronous form post of `form` (URL-encoded; multipart when files were added).
    void getDataByCallBackPost(Callback callback, QObject *target, const QVariantMap &form);
    void getDataByCallBackPost(Callback callback, QObject *target, const QVariantMap &form,
                               const QVariantMap &files);
    // Adds a file upload per entry (field name -> file path) whose text is not empty, for the
    // next form post.
    void addFiles(const QVariantMap &files);

    // Loosens an almost-JSON reply into JSON and parses it strictly. Nothing when the text is
    // too short, does not parse, or parses to an empty list.
    static Reply parserDataForResponseString(const QString &text);

    // No callback (nor failure alert) follows for the request in flight.
    void cancelRequest();
    void checkNetWorkState() {}

private:
    void start(HttpRequest request, QVariantMap form, bool isPost);
    void remember(Callback callback, QObject *target);
    void requestFinished(long status, const QString &text);
    void requestFailed();
    // Whether a live target (or none at all) takes the callback.
    bool targetAnswers() const;
    void afterCallback();
    int timeoutMs() const;

    Callback m_callback;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    bool m_callBack = true;
    bool m_finished = false;
    // Bumped by every new request, so a late outcome of an earlier one is dropped.
    quint64 m_generation = 0;
    QVariantMap m_files;
};
