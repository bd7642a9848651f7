#include "platform/ui/WebView.h"

#include "platform/ui/EngineWebView.h"

bool WebViewDelegate::shouldStartLoad(WebView &, const QUrl &, Navigation) { return true; }
void WebViewDelegate::didStartLoad(WebView &) {}
void WebViewDelegate::didFinishLoad(WebView &) {}
void WebViewDelegate::didFailLoad(WebView &, const QString &) {}

namespace {
WebView::Factory &factory()
{
    static WebView::Factory f;
    return f;
}
}

WebView::WebView(QWidget *parent) : QWidget(parent) {}

WebView::~WebView() = default;

WebView *WebView::create(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    return new EngineWebView(parent);
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

bool WebView::notifyShouldStart(const QUrl &url, WebViewDelegate::Navigation type)
{
    return m_delegate ? m_delegate->shouldStartLoad(*this, url, type) : true;
}

void WebView::notifyDidStart()
{
    if (m_delegate)
        m_delegate->didStartLoad(*this);
}

void WebView::notifyDidFinish()
{
    if (m_delegate)
        m_delegate->didFinishLoad(*this);
}

void WebView::notifyDidFail(const QString &error)
{
    if (m_delegate)
        m_delegate->didFailLoad(*this, error);
}

void WebView::notifyMessage(const QString &message)
{
    if (m_sink)
        m_sink(message);
}
