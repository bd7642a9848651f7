#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class Button;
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
//
// The page's renderer (the engine's process that draws it) can end under it: a crash, or the
// system's out-of-memory killer. The view then loads the page again by itself, once for each page
// the app asks for. When the renderer ends again before the app asks for another page, or that
// load fails, the page cannot be shown, and the view never stays white: a document of the app
// counts as failed (documentFailed(), and the delegate hears didFailLoad with RendererEndedError),
// which its screen answers with its own notice; an outside page gives way to the view's notice,
// whose reload button loads it again. A load may outlive the renderer (its page had not arrived):
// when it comes through after all, the page shows and takes the place of the failure and notice,
// and the delegate hears didFinishLoad.
class WebView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPoint glide READ glide WRITE setGlide)
public:
    static constexpr int LongPressMs = 500;
    static constexpr int GlideMs = 500;
    // How long a reader's tap lets the page open a screen.
    static constexpr int TapAllowanceMs = 1000;
    // The error the delegate hears when a page's renderer ended and the page could not be shown.
    static inline const QString RendererEndedError = QStringLiteral("renderer ended");
    // The view's notice over an outside page that could not be shown.
    static inline const QString NoticeText = QStringLiteral("页面没能显示出来\n请稍后再试");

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
    // Runs a script in the shown page once the page stands at the size the view shows it at (its
    // zoom): at once when it does, else when the engine has laid it out at that size. The engine
    // brings a new page to the view's zoom in its own time, on a busy machine after the page's
    // load has ended; what reads or moves the page's layout waits for that. Nothing runs in a page
    // that gives way to another first.
    virtual void evaluateWhenLaidOut(const QString &script) = 0;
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
    // The reader pressed Enter or Space in the page (the keyboard's tap): it counts as a tap.
    void readerPressedKey();
    // The drag's glide: how far the content has moved since the finger let go.
    QPoint glide() const { return m_glide; }
    void setGlide(QPoint glide);

    // True when the document the app last wrote into the view (loadHtml) could not be shown: its
    // load failed, or its renderer ended and it could not be shown again. False again once the
    // view is asked to load anything else, or once a load finishes after all. The delegate hears
    // of the failure (didFailLoad) after this is set.
    bool documentFailed() const { return m_documentFailed; }
    // The notice that stands in for an outside page that could not be shown; null while there is
    // none on the view.
    QWidget *notice() const;
    Button *noticeReloadButton() const;

    // Gives the view the keyboard's focus, landing in the page on the first thing it shows (a
    // heading, text, a picture) rather than its first link, as a reader starts to read a page
    // turned to; once the page has come, when it has not yet.
    void focusFromTop();
    // The focus that comes into the page lands on the first thing it shows (focusFromTop), until it
    // has.
    bool startsFromTop() const { return m_fromTop; }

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
    // The page's renderer has ended (see the class comment for what the view does about it).
    void notifyRendererEnded();
    void setDocumentFailed(bool failed) { m_documentFailed = failed; }
    // The page's first heading or text has the focus (or the focus went elsewhere).
    void setStartsFromTop(bool fromTop) { m_fromTop = fromTop; }
    // Implementations call this when the app asks for a page (load() or loadHtml(), `document`
    // for the latter): the page that was is forgotten, with its failure and its notice, and the
    // new one may be loaded again once after its renderer ends.
    void newPageAsked(bool document);
    // Loads the page whose renderer ended once more, in a new renderer: the app's document, or
    // the outside page the view showed or was loading. Loads by the view itself: the delegate is
    // not asked, it hears the load's start and end. False when there is nothing to load again.
    virtual bool loadPageAgain() = 0;

    void resizeEvent(QResizeEvent *event) override;

private:
    void followDrag();
    void pageNotShown();
    void showNotice(bool shown);
    void reloadFromNotice();

    WebViewDelegate *m_delegate = nullptr;
    MessageSink m_sink;
    PanGestureRecognizer *m_touch = nullptr;
    QPoint m_dragged;   // how far the content has followed the finger in this drag
    QPoint m_glide;
    QPoint m_glideAt;
    quint64 m_gliding = 0;
    std::optional<qint64> m_unspentTapAtMs;
    bool m_documentFailed = false;
    bool m_fromTop = false;
    bool m_pageAsked = false;      // the app has asked for a page
    bool m_documentAsked = false;  // the app's latest page is a document of its own
    bool m_loadedAgain = false;    // the page has been loaded again after its renderer ended
    bool m_loadingAgain = false;   // ... and that load has not ended yet
    QPointer<QWidget> m_notice;
    QPointer<Button> m_noticeReload;
};
