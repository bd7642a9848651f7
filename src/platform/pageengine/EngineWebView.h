#pragma once

#include "platform/pageengine/WebView.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWebEnginePage>

class DocumentScheme;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class EngineWebPage;
class BridgeEndpoint;

// The app's page view on QtWebEngine. Page scripts post bridge messages through a QWebChannel
// object ("qiyuNative") in the page's main world; every navigation request, in any frame, is put
// to the delegate first. Console output of pages is dropped: the program writes no log.
//
// What the view itself lets load, whatever the delegate answers:
// - a document the app wrote (loadHtml) stays: the page navigates nowhere, in no frame, and opens
//   no window. The delegate decides what a link opens elsewhere (the engine reports a script's
//   navigation as a link too; the app's documents run no script but their own). Such a document
//   is served from memory (DocumentScheme), whatever its size; to the screens and the bridge it
//   stands at the base address it was written for (about:blank without one).
// - an outside page (load, http and https only) may move to other web pages and blank frames, never
//   to local files, inline documents, the app's resources or other programs; a window it opens
//   loads in this view instead.
// A document the app wrote shows at the initial scale of its viewport, as on a phone. No page
// shows the desktop's scroll bars: on a phone the finger scrolls.
class EngineWebView : public WebView
{
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl = QUrl()) override;
    void evaluate(const QString &script, ScriptResult done = {}) override;
    void evaluateWhenLaidOut(const QString &script) override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void reload() override;
    void stop() override;
    QUrl currentUrl() const override;
    QString title() const override;
    // All page views share one profile, so the agent holds for every view of the process.
    void setUserAgent(const QString &userAgent) override;
    QString userAgent() const override;

    QWebEngineView *engineView() const { return m_view; }
    // The profile every view of the program shares: in memory only, nothing written to disk.
    static QWebEngineProfile *sharedProfile();
    // Where the app's documents are served from, for every view.
    static DocumentScheme &documents();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentBy(QPoint delta, QPoint at) override;
    bool loadPageAgain() override;

private:
    friend class EngineWebPage;
    friend class BridgeEndpoint;
    void applyRegisteredUserAgent();
    bool engineLoads(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) const;
    void forgetUnneededDocuments();
    QUrl shownAddress(const QUrl &engineUrl) const;
    void watchPlace();
    // The first thing the page shows takes the focus (focusFromTop); once the page has one.
    void focusFirstText();
    void tellPlace();

    QWebEngineView *m_view = nullptr;
    EngineWebPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    BridgeEndpoint *m_endpoint = nullptr;
    QSet<QUrl> m_refused;     // main-frame requests the delegate refused
    QSet<QUrl> m_unreported;  // loads started for refused requests, whose end is not reported either
    QHash<QUrl, QUrl> m_documentBases; // the app's documents this view serves, with their base addresses
    QUrl m_document;            // the app's latest document, while it is the view's latest load
    bool m_programPage = false; // the shown document is one the app wrote
    bool m_closing = false;     // the view is being destroyed: script results are not delivered
    bool m_rendererEnded = false; // the renderer ended since the last load started or was loaded again
    QUrl m_againUrl;            // the page the view loads again after its renderer ended
    quint64 m_asked = 0;        // pages the app has asked for
    double m_zoom = 1.0;        // the zoom the view shows its latest page at
    QList<QPointer<QWidget>> m_placeWatched; // the view and the widgets it stands in, up to its window
};
