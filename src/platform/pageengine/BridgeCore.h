#pragma once

#include "platform/pageengine/WebView.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class ActivityIndicator;

// The app's side of the script bridge of one web view. Pages call named handlers the screen
// registers (with data and an optional reply) and the screen calls handlers the page registered.
// Messages are JSON objects:
//   {"handler": name, "data": value, "callbackId": id}   a call; the reply names the id
//   {"responseId": id, "responseData": value}            a reply
// Messages from the page also carry "session": each page the bridge injects into gets a random
// session of its own, and the bridge takes only messages that name the current page's session
// while the view still shows that page's origin. Messages of a page that has gone, of frames and of
// pages the bridge never injected into are dropped; so are the app's answers and calls that were
// meant for a page that has since changed. Only trusted pages are heard at all (pageTrusted()):
// every message of any other page is dropped unanswered, whichever handler it names.
// Page to app they arrive through the view's message sink (a QWebChannel object in the app), or,
// for a page without that channel, are fetched from the page's outbox when it navigates to the
// private scheme. App to page they are evaluated as scripts once the page holds the bridge script.
//
// Around page loads the bridge shows a spinner on the view's container, counts loads in progress,
// posts "getCurrentURL" {url} with the view as sender after each finished load, injects its page
// script once the last load has finished (then runs "vmobile.onLoad();" and delivers what was
// waiting), and runs "vmobile.onUnLoad();" in the current page before every navigation request.
// It becomes the view's delegate and passes every load event on to the screen's delegate.
class BridgeCore : public WebViewDelegate
{
public:
    using Reply = std::function<void(const QJsonValue &data)>;
    using Handler = std::function<void(const QJsonValue &data, const Reply &reply)>;

    static constexpr const char *kScheme = "qiyubridge";
    static constexpr const char *kCurrentUrlNotification = "getCurrentURL";

    // Attaches to `view` for as long as this object lives. `forward` (may be null) is the screen.
    explicit BridgeCore(WebView &view, WebViewDelegate *forward = nullptr);
    ~BridgeCore() override;
    BridgeCore(const BridgeCore &) = delete;
    BridgeCore &operator=(const BridgeCore &) = delete;

    void registerHandler(const QString &name, Handler handler);
    bool hasHandler(const QString &name) const { return m_handlers.contains(name); }
    // Messages that name no handler; by default they are answered with acknowledgement().
    void setDefaultHandler(Handler handler);
    // Calls a handler the page registered. `onReply` (optional) gets its answer.
    void callHandler(const QString &name, const QJsonValue &data = QJsonValue(), Reply onReply = {});

    WebView *view() const { return m_view; }
    // The page the messages come from: the main frame's address.
    QUrl pageUrl() const;
    // The page is the app's own document or its scheme and exact host are on the allow-list
    // (AppConfig::isTrustedPage).
    bool pageTrusted() const;
    int loadsInProgress() const { return m_loads; }
    // True once the current page holds the bridge script.
    bool pageReady() const { return m_pageReady; }
    ActivityIndicator *spinner() const;

    static QString acknowledgement();
    // What is injected: the web channel client followed by the bridge's own page script.
    static QString pageScript();
    // True when the page holds the bridge script injected with `session`.
    static QString readyCheckScript(const QString &session);
    // Hands the page its session; evaluated right before pageScript().
    static QString sessionScript(const QString &session);
    // The session a sessionScript() text hands over, empty for any other script.
    static QString sessionOfScript(const QString &script);
    static QString fetchQueueScript();   // the page's outbox as a JSON list, emptied
    static QString deliverScriptPrefix(); // start of every script that hands the page a message

    // WebViewDelegate
    bool shouldStartLoad(WebView &view, const QUrl &url, Navigation type) override;
    void didStartLoad(WebView &view) override;
    void didFinishLoad(WebView &view) override;
    void didFailLoad(WebView &view, const QString &error) override;

private:
    void receive(const QString &text);
    void receive(const QJsonValue &value);
    void dispatch(const QJsonObject &message);
    void post(const QJsonObject &message);
    void deliver(const QJsonObject &message);
    void preparePage();
    void fetchQueue();
    void loadEnded();
    bool fromCurrentPage(const QJsonObject &message) const;

    QPointer<WebView> m_view;
    WebViewDelegate *m_forward;
    QPointer<ActivityIndicator> m_spinner;
    QHash<QString, Handler> m_handlers;
    Handler m_defaultHandler;
    struct PendingReply {
        Reply reply;
        bool beforeFirstPage = false; // asked before the view showed any page: kept for the first
    };
    QHash<QString, PendingReply> m_pendingReplies;
    struct Waiting {
        QJsonObject message;
        QUrl page; // the page it was meant for; empty before the view showed any
    };
    std::vector<Waiting> m_waiting; // for the page, until it holds the bridge script
    QString m_session;             // of the page the bridge script was last injected into
    QUrl m_sessionPage;
    int m_loads = 0;
    bool m_pageReady = false;
    quint64 m_generation = 0;  // one per load start; late script results of older pages are dropped
    quint64 m_nextCallId = 1;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
