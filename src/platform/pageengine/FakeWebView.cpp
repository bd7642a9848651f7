/*
 * Plays a web view for tests without an engine. Each request goes to the delegate through
 * notifyShouldStart, and only an allowed one is recorded and made the pending address. The test
 * then drives startLoad, finishLoad or failLoad, which report to the delegate; finishLoad turns
 * the pending address into the current one and a history entry. Scripts are recorded and answered
 * by answer(), which tries the test's own answerer before the built-in replies, and results go out
 * at once or wait in m_held until releaseResults. Messages the page sends carry the session taken
 * from the latest script that named one, and messagesToPage reads the app's replies back out of
 * the recorded delivery scripts.
 */
#include "platform/pageengine/FakeWebView.h"

#include "platform/pageengine/BridgeCore.h"

#include <QJsonArray>
#include <QJsonDocument>

FakeWebView::FakeWebView(QWidget *parent) : WebView(parent) {}

void FakeWebView::load(const QUrl &url)
{
    // A refused request records nothing and leaves the pending and asked addresses as they were.
    if (!notifyShouldStart(url, WebViewDelegate::Navigation::Typed))
        return;
    m_loads.append(url);
    m_pending = url;
    m_pendingDocument = false;
    m_asked = url;
    m_askedDocument = false;
    newPageAsked(false);
}

void FakeWebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    // Without a base address the document stands at about:blank, and that is the address the
    // delegate is asked about.
    const QUrl url = baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl;
    if (!notifyShouldStart(url, WebViewDelegate::Navigation::Other))
        return;
    m_html.append(html);
    m_pending = url;
    m_pendingDocument = true;
    m_asked = url;
    m_askedDocument = true;
    newPageAsked(true);
}

bool FakeWebView::loadPageAgain()
{
    // The app's document, or the outside page where it stood (where it was going, before it
    // showed).
    const QUrl again = m_askedDocument || m_url.isEmpty() ? m_asked : m_url;
    // False lets the base view treat the page as not shown.
    if (again.isEmpty())
        return false;
    ++m_loadsAgain;
    m_pending = again;
    m_pendingDocument = m_askedDocument;
    return true;
}

void FakeWebView::evaluate(const QString &script, ScriptResult done)
{
    m_scripts.append(script);
    // The session later messages carry follows the latest script that names one.
    if (const QString session = BridgeCore::sessionOfScript(script); !session.isEmpty())
        m_session = session;
    if (script == BridgeCore::pageScript())
        m_injected = true;
    const QVariant result = answer(script);
    if (!done)
        return;
    // The result is computed now, so a held callback receives what the page answered at evaluation
    // time.
    if (m_hold)
        m_held.append([done, result] { done(result); });
    else
        done(result);
}

void FakeWebView::releaseResults()
{
    // m_held is emptied before delivery, so a callback that evaluates again while holding queues
    // for the next release, not this loop.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto &deliver : held)
        deliver();
}

QVariant FakeWebView::answer(const QString &script)
{
    if (m_answer) {
        const QVariant v = m_answer(script);
        if (v.isValid())
            return v;
    }
    if (script == QLatin1String("document.title"))
        return m_title;
    if (script == QLatin1String("window.location.href"))
        return m_url.toString(QUrl::FullyEncoded);
    if (script == BridgeCore::readyCheckScript(m_session))
        return m_injected;
    // The session-less ready check without its last two characters matches a ready check for any
    // session; the page's own session was tested just above.
    if (script.startsWith(BridgeCore::readyCheckScript(QString()).chopped(2)))
        return false; // another session than the one this page was given
    if (script == BridgeCore::fetchQueueScript()) {
        // The outbox empties as it is fetched, so each queued message is answered once, inside a
        // compact JSON array of strings.
        const QStringList outbox = std::exchange(m_outbox, {});
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(outbox)).toJson(QJsonDocument::Compact));
    }
    return {};
}

void FakeWebView::goBack()
{
    // Counted even when there is no history to move through.
    ++m_backs;
    if (!canGoBack())
        return;
    --m_index;
    m_pending = m_history.at(m_index);
    m_pendingDocument = false;
    notifyShouldStart(m_pending, WebViewDelegate::Navigation::BackForward);
}

void FakeWebView::goForward()
{
    ++m_forwards;
    if (!canGoForward())
        return;
    ++m_index;
    m_pending = m_history.at(m_index);
    m_pendingDocument = false;
    notifyShouldStart(m_pending, WebViewDelegate::Navigation::BackForward);
}

void FakeWebView::reload()
{
    ++m_reloads;
    // A reload asks about the current address; the pending address changes only when it is
    // allowed.
    if (notifyShouldStart(m_url, WebViewDelegate::Navigation::Reload)) {
        m_pending = m_url;
        m_pendingDocument = false;
    }
}

bool FakeWebView::requestNavigation(const QUrl &url, WebViewDelegate::Navigation type)
{
    const bool allowed = notifyShouldStart(url, type);
    if (allowed) {
        m_pending = url;
        m_pendingDocument = false;
    }
    return allowed;
}

void FakeWebView::startLoad()
{
    m_injected = false;
    notifyDidStart();
}

void FakeWebView::finishLoad(const QUrl &url)
{
    m_url = url.isEmpty() ? m_pending : url;
    // A history move lands on its own entry; any other page becomes the newest entry.
    if (m_index < 0 || m_history.at(m_index) != m_url) {
        // Example: history [a, b, c] at index 0 and a new page d gives [a, d] at index 1.
        m_history = m_history.mid(0, m_index + 1);
        m_history.append(m_url);
        m_index = int(m_history.size()) - 1;
    }
    notifyDidFinish();
}

void FakeWebView::failLoad(const QString &error)
{
    // Only a pending loadHtml request marks the document failed.
    if (m_pendingDocument)
        setDocumentFailed(true);
    notifyDidFail(error);
}

void FakeWebView::visit(const QUrl &url)
{
    const qsizetype before = m_loads.size();
    load(url);
    // An unchanged list means the delegate refused the load, so no start or finish is played.
    if (m_loads.size() == before)
        return;
    startLoad();
    finishLoad(url);
}

void FakeWebView::sendToApp(const QJsonObject &message)
{
    sendRawToApp(withSession(message));
}

void FakeWebView::sendRawToApp(const QJsonObject &message)
{
    notifyMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QJsonObject FakeWebView::withSession(QJsonObject message) const
{
    // A message naming its own session keeps it, so a test can send one for another session.
    if (!message.contains(QStringLiteral("session")))
        message.insert(QStringLiteral("session"), m_session);
    return message;
}

QString FakeWebView::callAppHandler(const QString &name, const QJsonValue &data, bool wantsReply)
{
    QJsonObject message{{QStringLiteral("data"), data}};
    if (!name.isEmpty())
        message.insert(QStringLiteral("handler"), name);
    QString id;
    if (wantsReply) {
        // Ids count up from 1 for each view: page_cb_1, page_cb_2 and on.
        id = QStringLiteral("page_cb_%1").arg(m_nextCallback++);
        message.insert(QStringLiteral("callbackId"), id);
    }
    sendToApp(message);
    return id;
}

void FakeWebView::queueInOutbox(const QJsonObject &message)
{
    m_outbox.append(QString::fromUtf8(QJsonDocument(withSession(message)).toJson(QJsonDocument::Compact)));
}

QList<QJsonObject> FakeWebView::messagesToPage() const
{
    QList<QJsonObject> out;
    const QString prefix = BridgeCore::deliverScriptPrefix();
    for (const QString &script : m_scripts) {
        // Only delivery scripts count; the JSON between the prefix and the closing ");" is parsed,
        // and text that is no JSON object yields an empty object.
        if (!script.startsWith(prefix) || !script.endsWith(QLatin1String(");")))
            continue;
        const QString json = script.mid(prefix.size(), script.size() - prefix.size() - 2);
        out.append(QJsonDocument::fromJson(json.toUtf8()).object());
    }
    return out;
}

bool FakeWebView::hasReplyTo(const QString &callbackId) const
{
    for (const QJsonObject &m : messagesToPage())
        if (m.value(QStringLiteral("responseId")).toString() == callbackId)
            return true;
    return false;
}

QJsonValue FakeWebView::replyTo(const QString &callbackId) const
{
    for (const QJsonObject &m : messagesToPage())
        if (m.value(QStringLiteral("responseId")).toString() == callbackId)
            return m.value(QStringLiteral("responseData"));
    // Undefined tells no reply apart from a reply whose data is null.
    return QJsonValue(QJsonValue::Undefined);
}
