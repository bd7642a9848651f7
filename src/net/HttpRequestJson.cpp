/*
 * Runs callback-style HTTP requests and turns loosely formed JSON replies into parsed values. The
 * blocking getData path calls the transport directly. The callback paths store the callback and
 * target, then queue one job on a single-thread pool that builds the body, performs the exchange
 * and posts the outcome back to the application's thread. There, requestFinished or requestFailed
 * runs only if the object still exists and no newer request has started. Both then call
 * afterCallback, which may delete an auto object that has no parent.
 */
#include "net/HttpRequestJson.h"

#include "net/HttpTransport.h"
#include "net/MultipartForm.h"
#include "net/NetAlert.h"
#include "net/NetRequestUtils.h"
#include "net/ReplyDecoder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>

namespace {

// Owned by the application object, so its thread is joined before the process tears down the
// transport it uses.
QThreadPool *serialQueue()
{
    // The pool has one thread, so queued requests run one at a time in submission order. If the
    // application deletes the pool, the next call makes a new one.
    static QPointer<QThreadPool> queue;
    if (!queue) {
        queue = new QThreadPool(QCoreApplication::instance());
        queue->setObjectName(QStringLiteral("sendrequest"));
        queue->setMaxThreadCount(1);
    }
    return queue;
}

// Scalars, null and undefined count as empty, so a reply that parses to a bare number or string is
// treated as nothing.
bool hasElements(const QJsonValue &value)
{
    if (value.isArray())
        return !value.toArray().isEmpty();
    if (value.isObject())
        return !value.toObject().isEmpty();
    return false;
}

}

HttpRequestJson::HttpRequestJson(QObject *parent) : QObject(parent) {}

HttpRequestJson::HttpRequestJson(const QString &url, QObject *parent)
    : QObject(parent), requestURL(url), maxRequestTime(kDefaultRequestTime)
{
}

// A request still on the queue reports through a weak pointer, so it simply finds us gone.
HttpRequestJson::~HttpRequestJson() = default;

int HttpRequestJson::timeoutMs() const
{
    if (maxRequestTime <= 0)
        return HttpTransport::defaultIdleTimeoutMs();
    // The limit is capped at one day before converting to milliseconds. For example, 60 gives
    // 60000 and 100000 gives 86400000, which still fits in an int.
    return int(qMin<qint64>(maxRequestTime, 24 * 3600) * 1000);
}

HttpRequestJson::Reply HttpRequestJson::getData() { return getDataForURL(requestURL); }

HttpRequestJson::Reply HttpRequestJson::getDataForURL(const QString &url)
{
    HttpRequest request;
    request.url = url;
    request.method = "GET";
    request.idleTimeoutMs = request.connectTimeoutMs = timeoutMs();
    const HttpResponse response = HttpTransport::perform(request);
    // The request counts as finished even when the exchange failed or the status was not 200.
    m_finished = true;
    if (!response.ok || response.status != 200)
        return std::nullopt;
    return parserDataForResponseString(ReplyDecoder::decodeText(response.body, response.contentType));
}

void HttpRequestJson::remember(Callback callback, QObject *target)
{
    m_callback = std::move(callback);
    m_target = target;
    // The target's liveness is tracked separately from the pointer. A null target answers every
    // time, while a destroyed one never answers.
    m_hasTarget = target != nullptr;
}

void HttpRequestJson::getDataByCallBackGet(Callback callback, QObject *target)
{
    remember(std::move(callback), target);
    requestMethod = QStringLiteral("GET");
    HttpRequest request;
    request.method = "GET";
    start(std::move(request), {}, false);
}

void HttpRequestJson::getDataByCallBackPost(Callback callback, QObject *target, const QVariantMap &form)
{
    remember(std::move(callback), target);
    requestMethod = QStringLiteral("POST");
    HttpRequest request;
    request.method = "POST";
    start(std::move(request), form, true);
}

void HttpRequestJson::getDataByCallBackPost(Callback callback, QObject *target, const QVariantMap &form,
                                            const QVariantMap &files)
{
    // Files are added before delegating, so start moves them into the job with the form.
    addFiles(files);
    getDataByCallBackPost(std::move(callback), target, form);
}

void HttpRequestJson::addFiles(const QVariantMap &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Entries whose text is empty are skipped, so they never become multipart parts.
        if (!NetRequestUtils::formValueText(it.value()).isEmpty())
            m_files.insert(it.key(), NetRequestUtils::formValueText(it.value()));
    }
}

void HttpRequestJson::start(HttpRequest request, QVariantMap form, bool isPost)
{
    // The generation is bumped even for the debug path, so any earlier outcome still queued is
    // dropped.
    const quint64 generation = ++m_generation;
    m_finished = false;
    if (isDEBUG) {
        // Debug mode answers synchronously from testData with status 0. The pending files are
        // discarded so they do not leak into a later post.
        m_files.clear();
        requestFinished(0, {});
        return;
    }
    request.url = requestURL;
    request.idleTimeoutMs = request.connectTimeoutMs = timeoutMs();
    QPointer<HttpRequestJson> self(this);
    // m_files is swapped out into the job, which leaves the object with no files for its next
    // post.
    serialQueue()->start([self, generation, request = std::move(request), form = std::move(form),
                          files = std::exchange(m_files, {}), isPost]() mutable {
        HttpResponse response;
        bool readable = true;
        if (isPost && !files.isEmpty()) {
            const QByteArray boundary = MultipartForm::newBoundary();
            const auto body = MultipartForm::body(form, files, boundary);
            // If the multipart body cannot be built, the exchange is skipped. The default response
            // has ok false, so it reports as a failure.
            readable = body.has_value();
            request.body = body.value_or(QByteArray());
            request.headers.append(qMakePair(QByteArray("Content-Type"), MultipartForm::contentType(boundary)));
        } else if (isPost) {
            request.body = NetRequestUtils::encodeForm(form);
            request.headers.append(qMakePair(QByteArray("Content-Type"),
                                              QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
        }
        if (readable)
            response = HttpTransport::perform(request);
        QCoreApplication *app = QCoreApplication::instance();
        // With no application object there is nowhere to deliver the outcome, so the result is
        // dropped.
        if (!app)
            return;
        QMetaObject::invokeMethod(app, [self, generation, response] {
            // If the object was destroyed, or a newer request started since this job was queued,
            // the outcome is ignored.
            if (!self || self->m_generation != generation)
                return;
            if (response.ok)
                self->requestFinished(response.status, QString::fromUtf8(response.body));
            else
                self->requestFailed();
        }, Qt::QueuedConnection);
    });
}

bool HttpRequestJson::targetAnswers() const
{
    return m_callback && (!m_hasTarget || m_target);
}

void HttpRequestJson::requestFinished(long status, const QString &text)
{
    m_finished = true;
    Reply reply;
    if (isDEBUG)
        reply = parserDataForResponseString(testData);
    else if (status == 200)
        reply = parserDataForResponseString(text);
    QPointer<HttpRequestJson> self(this);
    // The callback may destroy this object. The QPointer lets afterCallback be skipped in that
    // case.
    if (m_callBack && targetAnswers())
        m_callback(reply, this);
    if (self)
        afterCallback();
}

void HttpRequestJson::requestFailed()
{
    m_finished = true;
    QPointer<HttpRequestJson> self(this);
    // If the target is alive or absent but no callback function is stored, an alert is shown. A
    // destroyed target gets neither a callback nor an alert.
    if (m_callBack) {
        if (targetAnswers())
            m_callback(std::nullopt, this);
        else if (!m_hasTarget || m_target)
            NetAlert::show({QStringLiteral("提示"), QStringLiteral("网络响应失败,请重度"), QStringLiteral("确定")});
    }
    if (self)
        afterCallback();
}

void HttpRequestJson::afterCallback()
{
    if (isAuto && !parent())
        deleteLater();
}

void HttpRequestJson::cancelRequest()
{
    // Cancelling does not stop the exchange. Its outcome still arrives and marks the object
    // finished, but the outcome is otherwise ignored.
    m_callBack = false;
    m_target = nullptr;
    m_callback = nullptr;
}

HttpRequestJson::Reply HttpRequestJson::parserDataForResponseString(const QString &input)
{
    QString text = input;
    // For example, {'a':,'b':1} becomes [{'a':'','b':1}] and then [{"a":"","b":1}].
    if (!text.startsWith(u'['))
        text = u'[' + text + u']';
    if (text.startsWith(QStringLiteral("[\"")) && text.endsWith(QStringLiteral("\"]"))) {
        // A list of JSON texts quoted as strings: unquote the objects inside.
        text.replace(QStringLiteral("\"{"), QStringLiteral("{"));
        // For example, ["{"a":1}"] becomes [{"a":1}].
        text.replace(QStringLiteral("}\""), QStringLiteral("}"));
    }
    static const QRegularExpression controls(QStringLiteral("[\\n\\r\\t\\v\\f\\x08\\x07\\x1b]"));
    text.remove(controls);
    text.replace(QStringLiteral("':,"), QStringLiteral("':'',"));
    text.replace(QStringLiteral("':}"), QStringLiteral("':''}"));
    text.replace(u'\'', u'"');
    // An empty input becomes [] here, which is too short to parse.
    if (text.size() < 5)
        return std::nullopt;
    const Reply parsed = ReplyDecoder::parseJson(text);
    if (!parsed || !hasElements(*parsed))
        return std::nullopt;
    return parsed;
}
