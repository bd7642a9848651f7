#pragma once

#include "platform/ui/WebView.h"

#include <QSet>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class EngineWebPage;
class BridgeEndpoint;

// The app's page view on QtWebEngine. Page scripts post bridge messages through a QWebChannel
// object ("qiyuNative") in the page's main world; every navigation request, in any frame, is put
// to the delegate first. Pages opening a new window load in this view instead. Console output of
// pages is dropped: the program writes no log.
class EngineWebView : public WebView
{
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl = QUrl()) override;
    void evaluate(const QString &script, ScriptResult done = {}) override;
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

private:
    friend class EngineWebPage;
    friend class BridgeEndpoint;
    void applyRegisteredUserAgent();

    QWebEngineView *m_view = nullptr;
    EngineWebPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    BridgeEndpoint *m_endpoint = nullptr;
    QSet<QUrl> m_refused;     // main-frame requests the delegate refused
    QSet<QUrl> m_unreported;  // loads started for refused requests, whose end is not reported either
};
