#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class PanGestureRecognizer;
class WebView;

// What a screen (or the script bridge standing in front of it) hears about a web view's loads.
class WebViewDelegate
{
public:
    enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, Typed, Redirect, Other };

    virtual ~WebViewDelegate() = default;
    // Asked before every navigation request, main frame or not; false keeps the request from loading.
    virtual bool shouldStartLoad(WebView &view, const QUrl &url, Navigation type);
    virtual void didStartLoad(WebView &view);
    virtual void didFinishLoad(WebView &view);
    virtual void didFailLoad(WebView &view, const QString &error);
};

// A page view. Screens are written against this interface; the app uses the QtWebEngine view and
// tests a fake that records what the screen asked of it and lets the test fire the page's events.
// Page scripts reach the app only through the script bridge (see BridgeCore), which receives their
// messages through the message sink.
//
// The reader's finger on the page: a drag up or down, begun before a long press, scrolls the page
// as a list follows a drag (the content moves with the finger, and glides on after a flick); the
// engine never sees it, so it selects nothing. A long press, and what the finger does after it,
// is the engine's, which selects text where the page allows it. The wheel is the engine's too. A
// tap (a press let go without a drag) passes to the page and grants it one screen: see
// takeReaderTap().
class WebView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPoint glide READ glide WRITE setGlide)
public:
    static constexpr int LongPressMs = 500;
    static constexpr int GlideMs = 500;
    // How long a reader's tap lets the page open a screen.
    static constexpr int TapAllowanceMs = 1000;

    using ScriptResult = std::function<void(const QVariant &)>;
    using MessageSink = std::function<void(const QString &message)>;
    using Factory = std::function<WebView *(QWidget *parent)>;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // A new view of the kind the program uses (the QtWebEngine one unless a test installed another).
    static WebView *create(QWidget *parent = nullptr);
    // Tests: make create() build their fake; an empty factory restores the real view.
    static void setFactory(Factory factory);

    virtual void load(const QUrl &url) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl = QUrl()) = 0;
    // Runs a script in the page; `done` gets its value (invalid when there is none). The result
    // may arrive later than the call returns.
    virtual void evaluate(const QString &script, ScriptResult done = {}) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual QUrl currentUrl() const = 0;
    virtual QString title() const = 0;
    // The user agent of every page request from now on.
    virtual void setUserAgent(const QString &userAgent) = 0;
    virtual QString userAgent() const = 0;

    // True once for each reader tap on the page since the last load started, within
    // TapAllowanceMs of the tap (on the Scheduler's clock): what a page opens on its own, it opens
    // once per tap at most, and only at once.
    bool takeReaderTap();
    // The drag's glide: how far the content has moved since the finger let go.
    QPoint glide() const { return m_glide; }
    void setGlide(QPoint glide);

    // True when the document the app last wrote into the view (loadHtml) could not be shown: its
    // load failed. False again once the view is asked to load anything else. The delegate hears
    // of the failure (didFailLoad) after this is set.
    bool documentFailed() const { return m_documentFailed; }

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate; }
    void setMessageSink(MessageSink sink) { m_sink = std::move(sink); }
    bool hasMessageSink() const { return bool(m_sink); }

protected:
    // Moves the page's content by `delta` points on screen (negative y shows what lies further
    // down), in the scrolling box under `at` (the view's coordinates).
    virtual void scrollContentBy(QPoint delta, QPoint at) = 0;

    // Implementations report through these; they pass each event on to the delegate.
    bool notifyShouldStart(const QUrl &url, WebViewDelegate::Navigation type);
    void notifyDidStart();
    void notifyDidFinish();
    void notifyDidFail(const QString &error);
    void notifyMessage(const QString &message);
    void setDocumentFailed(bool failed) { m_documentFailed = failed; }

private:
    void followDrag();

    WebViewDelegate *m_delegate = nullptr;
    MessageSink m_sink;
    PanGestureRecognizer *m_touch = nullptr;
    QPoint m_dragged;   // how far the content has followed the finger in this drag
    QPoint m_glide;
    QPoint m_glideAt;
    quint64 m_gliding = 0;
    std::optional<qint64> m_unspentTapAtMs;
    bool m_documentFailed = false;
};
