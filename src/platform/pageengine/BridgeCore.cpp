#include "platform/pageengine/BridgeCore.h"

#include "platform/core/AppConfig.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/ActivityIndicator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
constexpr int kSpinnerSide = 32;

QString readResource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString jsonText(const QJsonObject &object)
{
    QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Line and paragraph separators end a script line in older engines; keep them escaped.
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}
}

BridgeCore::BridgeCore(WebView &view, WebViewDelegate *forward) : m_view(&view), m_forward(forward)
{
    view.setDelegate(this);
    view.setMessageSink([this](const QString &message) { receive(message); });
    if (QWidget *container = view.parentWidget()) {
        m_spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, container);
        m_spinner->resize(kSpinnerSide, kSpinnerSide);
        m_spinner->centreInParent();
    }
    setDefaultHandler({});
}

BridgeCore::~BridgeCore()
{
    // A shared view may have been handed to a newer bridge meanwhile; leave that one in place.
    if (m_view && m_view->delegate() == this) {
        m_view->setDelegate(nullptr);
        m_view->setMessageSink({});
    }
    delete m_spinner.data();
}

QString BridgeCore::acknowledgement() { return QStringLiteral("received"); }

QString BridgeCore::pageScript()
{
    static const QString script = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
        + QStringLiteral("\n") + readResource(QStringLiteral(":/bridge/qiyu-bridge.js"));
    return script;
}

QString BridgeCore::readyCheckScript(const QString &session)
{
    return QStringLiteral("typeof QiyuBridge == 'object' && QiyuBridge._session === '%1'").arg(session);
}

QString BridgeCore::sessionScript(const QString &session)
{
    return QStringLiteral("window.qiyuBridgeSession = '%1';").arg(session);
}

QString BridgeCore::sessionOfScript(const QString &script)
{
    static const QRegularExpression pattern(QStringLiteral("^window\\.qiyuBridgeSession = '([0-9a-f]+)';$"));
    return pattern.match(script).captured(1);
}
QString BridgeCore::fetchQueueScript() { return QStringLiteral("QiyuBridge._fetchQueue();"); }
QString BridgeCore::deliverScriptPrefix() { return QStringLiteral("QiyuBridge._fromNative("); }

QUrl BridgeCore::pageUrl() const { return m_view ? m_view->currentUrl() : QUrl(); }

ActivityIndicator *BridgeCore::spinner() const { return m_spinner; }

void BridgeCore::registerHandler(const QString &name, Handler handler) { m_handlers.insert(name, std::move(handler)); }

void BridgeCore::setDefaultHandler(Handler handler)
{
    if (!handler)
        handler = [](const QJsonValue &, const Reply &reply) { reply(acknowledgement()); };
    m_defaultHandler = std::move(handler);
}

void BridgeCore::callHandler(const QString &name, const QJsonValue &data, Reply onReply)
{
    QJsonObject message{{QStringLiteral("handler"), name}, {QStringLiteral("data"), data}};
    if (onReply) {
        const QString id = QStringLiteral("app_cb_%1").arg(m_nextCallId++);
        m_pendingReplies.insert(id, {std::move(onReply), !m_pageReady && pageUrl().isEmpty()});
        message.insert(QStringLiteral("callbackId"), id);
    }
    post(message);
}

void BridgeCore::post(const QJsonObject &message)
{
    if (m_pageReady)
        deliver(message);
    else
        m_waiting.push_back({message, pageUrl()});
}

void BridgeCore::deliver(const QJsonObject &message)
{
    if (m_view)
        m_view->evaluate(deliverScriptPrefix() + jsonText(message) + QStringLiteral(");"));
}

void BridgeCore::receive(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject())
        dispatch(doc.object());
    else if (doc.isArray())
        receive(QJsonValue(doc.array()));
}

void BridgeCore::receive(const QJsonValue &value)
{
    // The outbox holds message texts; a page may also hand over objects directly.
    if (value.isString())
        receive(value.toString());
    else if (value.isObject())
        dispatch(value.toObject());
    else if (value.isArray())
        for (const QJsonValue &item : value.toArray())
            receive(item);
}

bool BridgeCore::fromCurrentPage(const QJsonObject &message) const
{
    return m_pageReady && !m_session.isEmpty() && message.value(QStringLiteral("session")).toString() == m_session
        && WebAddress::sameOrigin(m_sessionPage, pageUrl());
}

bool BridgeCore::pageTrusted() const
{
    // The app's own documents stand at its resources' scheme, which no outside page can reach.
    const QUrl page = pageUrl();
    return page.scheme() == QLatin1String("qrc") || AppConfig::instance().isTrustedPage(page);
}

void BridgeCore::dispatch(const QJsonObject &message)
{
    // Whatever a handler does (open a screen, count an event, share), it does it for the group's
    // pages only; a page that moved on elsewhere gets no answer at all.
    if (!fromCurrentPage(message) || !pageTrusted())
        return;
    const QString responseId = message.value(QStringLiteral("responseId")).toString();
    if (!responseId.isEmpty()) {
        const Reply reply = m_pendingReplies.take(responseId).reply;
        if (reply)
            reply(message.value(QStringLiteral("responseData")));
        return;
    }

    Reply reply = [](const QJsonValue &) {};
    const QString callbackId = message.value(QStringLiteral("callbackId")).toString();
    if (!callbackId.isEmpty()) {
        std::weak_ptr<char> alive = m_alive;
        const quint64 generation = m_generation;
        // Only the page that asked gets the answer: none once another page has started loading.
        reply = [this, alive, generation, callbackId](const QJsonValue &data) {
            if (alive.lock() && generation == m_generation)
                post(QJsonObject{{QStringLiteral("responseId"), callbackId}, {QStringLiteral("responseData"), data}});
        };
    }
    const QJsonValue data = message.value(QStringLiteral("data"));
    const QString name = message.value(QStringLiteral("handler")).toString();
    if (name.isEmpty()) {
        m_defaultHandler(data, reply);
        return;
    }
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd()) {
        reply(QJsonObject());
        return;
    }
    // A copy: the handler may register or replace handlers while it runs.
    const Handler handler = it.value();
    handler(data, reply);
}

bool BridgeCore::shouldStartLoad(WebView &view, const QUrl &url, Navigation type)
{
    view.evaluate(QStringLiteral("vmobile.onUnLoad();"));
    if (url.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0) {
        fetchQueue();
        return false;
    }
    return m_forward ? m_forward->shouldStartLoad(view, url, type) : true;
}

void BridgeCore::fetchQueue()
{
    std::weak_ptr<char> alive = m_alive;
    m_view->evaluate(fetchQueueScript(), [this, alive](const QVariant &outbox) {
        if (alive.lock())
            receive(outbox.toString());
    });
}

void BridgeCore::didStartLoad(WebView &view)
{
    if (m_spinner)
        m_spinner->startAnimating();
    ++m_loads;
    ++m_generation;
    m_pageReady = false;
    // What was waiting for a page, and what the page was to answer, belonged to the one that goes;
    // only what the screen sent before any page was there waits on for the first.
    std::erase_if(m_waiting, [](const Waiting &w) { return !w.page.isEmpty(); });
    m_pendingReplies.removeIf([](const auto &pending) { return !pending.value().beforeFirstPage; });
    if (m_forward)
        m_forward->didStartLoad(view);
}

void BridgeCore::loadEnded()
{
    if (m_spinner)
        m_spinner->stopAnimating();
    // An engine may report the end of a load whose start it never reported; the count stays at 0.
    m_loads = qMax(0, m_loads - 1);
}

void BridgeCore::didFinishLoad(WebView &view)
{
    loadEnded();
    NotificationCenter::instance().post(QString::fromLatin1(kCurrentUrlNotification), &view,
                                        {{QStringLiteral("url"), view.currentUrl().toString(QUrl::FullyEncoded)}});
    if (m_loads == 0)
        preparePage();
    if (m_forward)
        m_forward->didFinishLoad(view);
}

void BridgeCore::didFailLoad(WebView &view, const QString &error)
{
    loadEnded();
    if (m_forward)
        m_forward->didFailLoad(view, error);
}

void BridgeCore::preparePage()
{
    std::weak_ptr<char> alive = m_alive;
    const quint64 generation = m_generation;
    m_view->evaluate(readyCheckScript(m_session), [this, alive, generation](const QVariant &held) {
        // The answer is stale when the bridge went or another load started meanwhile.
        if (!alive.lock() || generation != m_generation || !m_view)
            return;
        if (!held.toBool()) {
            // A new document: a new session, known only to the page injected into now.
            const quint64 a = QRandomGenerator::system()->generate64(), b = QRandomGenerator::system()->generate64();
            m_session = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
            m_sessionPage = pageUrl();
            m_view->evaluate(sessionScript(m_session));
            m_view->evaluate(pageScript());
            m_view->evaluate(QStringLiteral("vmobile.onLoad();"));
        }
        m_pageReady = true;
        for (PendingReply &pending : m_pendingReplies)
            pending.beforeFirstPage = false;
        const QUrl page = pageUrl();
        const std::vector<Waiting> waiting = std::exchange(m_waiting, {});
        for (const Waiting &w : waiting)
            if (w.page.isEmpty() || WebAddress::sameOrigin(w.page, page))
                deliver(w.message);
    });
}
