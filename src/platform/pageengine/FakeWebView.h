#pragma once

#include "platform/pageengine/WebView.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <functional>

// A web view for tests: it records what it was asked to do and lets the test play the page.
// Loads follow the test's lead: load() puts the request to the delegate and remembers the
// address; startLoad()/finishLoad()/failLoad() report the events. The fake answers the scripts
// a real page would (document.title, window.location.href, the bridge's ready check and outbox)
// and remembers whether the bridge script was injected since the last load started. Script
// results are delivered at once, or held back until the test releases them, as an engine that
// answers later would.
class FakeWebView : public WebView
{
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent = nullptr);

    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl = QUrl()) override;
    void evaluate(const QString &script, ScriptResult done = {}) override;
    // The fake page has no layout: it always stands at its size, and the script is evaluated.
    void evaluateWhenLaidOut(const QString &script) override { evaluate(script); }
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < m_history.size(); }
    void reload() override;
    void stop() override { ++m_stops; }
    QUrl currentUrl() const override { return m_url; }
    QString title() const override { return m_title; }
    void setUserAgent(const QString &userAgent) override { m_userAgent = userAgent; }
    QString userAgent() const override { return m_userAgent; }

    // --- what the screen asked for
    const QList<QUrl> &loadedUrls() const { return m_loads; }   // load() calls that were allowed
    const QStringList &loadedHtml() const { return m_html; }
    const QStringList &scripts() const { return m_scripts; }    // every evaluated script, in order
    int countScript(const QString &script) const { return int(m_scripts.count(script)); }
    void clearScripts() { m_scripts.clear(); }
    int backCount() const { return m_backs; }
    int forwardCount() const { return m_forwards; }
    int reloadCount() const { return m_reloads; }
    // How often the view loaded its page again after the renderer ended.
    int loadsAgain() const { return m_loadsAgain; }
    bool bridgeInjected() const { return m_injected; }
    // How far the reader's drags have moved the page's content, in all.
    QPoint scrolledBy() const { return m_scrolled; }
    // Messages the app handed the page through the bridge, in order.
    QList<QJsonObject> messagesToPage() const;
    // The app's reply to the page's call `callbackId`; undefined when none was sent.
    QJsonValue replyTo(const QString &callbackId) const;
    bool hasReplyTo(const QString &callbackId) const;

    // --- playing the page
    // A navigation request from the page (a link, a form); returns the delegate's decision and,
    // for an allowed main-frame request, makes it the pending address.
    bool requestNavigation(const QUrl &url, WebViewDelegate::Navigation type = WebViewDelegate::Navigation::LinkClicked);
    void startLoad();
    // Finishes a load at `url` (the pending address when empty) and adds it to the history.
    void finishLoad(const QUrl &url = QUrl());
    // A failure of the app's document (the last request was loadHtml) sets documentFailed().
    void failLoad(const QString &error = QStringLiteral("failed"));
    // The page's renderer ends (killed, crashed): the view reacts as the real one does; a load
    // again becomes the pending request, to be played with startLoad() and what follows.
    void endRenderer() { notifyRendererEnded(); }
    // load() + startLoad() + finishLoad(), as a whole page visit.
    void visit(const QUrl &url);
    void setTitle(const QString &title) { m_title = title; }
    // A message from the page through the web channel, naming the session the page was given
    // (unless the message names one itself).
    void sendToApp(const QJsonObject &message);
    // A message exactly as given: what a frame or a page the bridge never injected into can send.
    void sendRawToApp(const QJsonObject &message);
    // The session the bridge handed the page, empty before the first injection.
    QString session() const { return m_session; }
    // A call of the app's handler `name` with data; returns the callback id ("" without one).
    QString callAppHandler(const QString &name, const QJsonValue &data = QJsonValue(), bool wantsReply = true);
    // A message left in the page's outbox, fetched when the page pings the private scheme.
    void queueInOutbox(const QJsonObject &message);
    // Answers for other scripts; return an invalid QVariant to fall back to the built-in answers.
    void setScriptAnswer(std::function<QVariant(const QString &script)> answer) { m_answer = std::move(answer); }
    void setHoldResults(bool hold) { m_hold = hold; }
    void releaseResults();

protected:
    void scrollContentBy(QPoint delta, QPoint) override { m_scrolled += delta; }
    bool loadPageAgain() override;

private:
    QVariant answer(const QString &script);
    QJsonObject withSession(QJsonObject message) const;

    QUrl m_url;
    QUrl m_pending;
    bool m_pendingDocument = false; // the pending request is a document the app wrote
    QUrl m_asked;                   // the page the app asked for last,
    bool m_askedDocument = false;   // a document it wrote
    QString m_title;
    QString m_userAgent;
    QList<QUrl> m_loads;
    QStringList m_html;
    QStringList m_scripts;
    QList<QUrl> m_history;
    QPoint m_scrolled;
    int m_index = -1;
    int m_backs = 0, m_forwards = 0, m_reloads = 0, m_stops = 0, m_loadsAgain = 0;
    bool m_injected = false;
    QString m_session;
    QStringList m_outbox;
    int m_nextCallback = 1;
    std::function<QVariant(const QString &)> m_answer;
    bool m_hold = false;
    QList<std::function<void()>> m_held;
};
