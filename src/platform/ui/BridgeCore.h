#pragma once

#include "platform/ui/WebView.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class ActivityIndicatorView;

// The app's side of the script bridge of one web view. Pages call named handlers the screen
// registers (with data and an optional reply) and the screen calls handlers the page registered.
// Messages are JSON objects:
//   {"handler": name, "data": value, "callbackId": id}   a call; the reply names the id
//   {"responseId": id, "responseData": value}            a reply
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
    int loadsInProgress() const { return m_loads; }
    // True once the current page holds the bridge script.
    bool pageReady() const { return m_pageReady; }
    ActivityIndicatorView *spinner() const;

    static QString acknowledgement();
    // What is injected: the web channel client followed by the bridge's own page script.
    static QString pageScript();
    static QString readyCheckScript();   // true when the page holds the bridge script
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

    QPointer<WebView> m_view;
    WebViewDelegate *m_forward;
    QPointer<ActivityIndicatorView> m_spinner;
    QHash<QString, Handler> m_handlers;
    Handler m_defaultHandler;
    QHash<QString, Reply> m_pendingReplies;
    std::vector<QJsonObject> m_waiting; // for the page, until it holds the bridge script
    int m_loads = 0;
    bool m_pageReady = false;
    quint64 m_generation = 0;  // one per load start; late script results of older pages are dropped
    quint64 m_nextCallId = 1;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
