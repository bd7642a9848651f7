#include "platform/pageengine/EngineWebView.h"

#include "platform/desktop/Accessible.h"

#include "platform/core/Preferences.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/DocumentScheme.h"
#include "platform/pageengine/ViewportMeta.h"

#include <QAccessible>
#include <QApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The page-side end of the bridge transport: page scripts call receive() over the web channel.
class BridgeEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit BridgeEndpoint(EngineWebView *owner) : QObject(owner), m_owner(owner) {}
    Q_INVOKABLE void receive(const QString &message) { m_owner->notifyMessage(message); }

private:
    EngineWebView *m_owner;
};

namespace {
WebViewDelegate::Navigation navigationOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebViewDelegate::Navigation::LinkClicked;
    case QWebEnginePage::NavigationTypeTyped: return WebViewDelegate::Navigation::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebViewDelegate::Navigation::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebViewDelegate::Navigation::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebViewDelegate::Navigation::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return WebViewDelegate::Navigation::Redirect;
    default: return WebViewDelegate::Navigation::Other;
    }
}

// What an outside page may load, in its main frame or in a frame: web pages, and blank frames.
bool isOutsideScheme(const QString &scheme)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about")};
    return schemes.contains(scheme.toLower());
}

// A window a page tried to open: its first navigation is loaded in the opener's view instead.
class WindowCatcher : public QWebEnginePage
{
public:
    WindowCatcher(QWebEngineProfile *profile, EngineWebView *opener)
        : QWebEnginePage(profile, opener), m_opener(opener) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && m_opener)
            m_opener->load(url);
        deleteLater();
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    QPointer<EngineWebView> m_opener;
};
}

class EngineWebPage : public QWebEnginePage
{
public:
    EngineWebPage(QWebEngineProfile *profile, EngineWebView *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The page the view loads again after its renderer ended was the delegate's to allow
        // when it first loaded.
        const bool again = isMainFrame && !m_owner->m_againUrl.isEmpty() && url == m_owner->m_againUrl;
        if (isMainFrame)
            m_owner->m_againUrl.clear();
        const bool allowed = (again || m_owner->notifyShouldStart(m_owner->shownAddress(url), navigationOf(type)))
            && m_owner->engineLoads(url, type, isMainFrame);
        if (isMainFrame) {
            if (allowed)
                m_owner->m_refused.remove(url);
            else
                m_owner->m_refused.insert(url);
        }
        // A link the reader followed by keys within the view turns it to another page: as that
        // page comes, the focus lands on the first thing it shows, and a screen reader reads it
        // (else the focus stays on a document that went, and nothing is said).
        // One followed otherwise (a tap, the mouse) leaves the focus where the reader put it.
        if (allowed && isMainFrame && type == NavigationTypeLinkClicked)
            m_owner->setStartsFromTop(m_owner->m_view->hasFocus() && KeyFocus::keyboardMode());
        return allowed;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The app's own document opens no windows; an outside page's window loads in its view.
        return m_owner->m_programPage ? nullptr : new WindowCatcher(profile(), m_owner);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    EngineWebView *m_owner;
};

namespace {
QPointer<DocumentScheme> &documentScheme()
{
    static QPointer<DocumentScheme> scheme;
    return scheme;
}
}

QWebEngineProfile *EngineWebView::sharedProfile()
{
    // No storage name: an in-memory profile, so cookies and caches of partner pages stay with the run.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // The engine announces its set-up on the first profile; the program writes no log.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        DocumentScheme::registerScheme(); // still in time: no engine object exists yet
        Accessible::pageEngineStarts();
        profile = new QWebEngineProfile(qApp);
        documentScheme() = new DocumentScheme(profile);
        profile->installUrlSchemeHandler(DocumentScheme::kName, documentScheme());
    }
    return profile;
}

DocumentScheme &EngineWebView::documents()
{
    sharedProfile();
    return *documentScheme();
}

EngineWebView::EngineWebView(QWidget *parent) : WebView(parent)
{
    m_view = new QWebEngineView(this);
    m_page = new EngineWebPage(sharedProfile(), this);
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Requests of other schemes, the bridge's private one among them, come to the delegate even
    // when a script (not a tap) makes them; none of them leaves the app (see acceptNavigationRequest).
    m_page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    m_view->setPage(m_page);
    // The keyboard's focus on the view goes into the page (its first link on Tab, its last on Shift+Tab).
    setFocusProxy(m_view);
    // The engine focuses that link as its view takes the focus, before a screen reader heard the
    // view come: the reader would say only the document, and the next Tab would pass the link. So
    // the link takes its focus once more after the view's, and the reader says it. The link lets
    // go of it in one frame and takes it in the next: within one, the engine may tell the reader
    // only that the document has it. A page without a link would leave the reader on a document
    // without a word: its first heading (or else text) takes the focus instead (outside the page's
    // Tab order), and is said.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && startsFromTop() && now != m_view && now != m_view->focusProxy())
            setStartsFromTop(false); // the reader went elsewhere before the page came
        if (now && startsFromTop()) {
            focusFirstText();
            return;
        }
        if (!now || now != m_view->focusProxy() || !QAccessible::isActive() || !KeyFocus::keyboardMode())
            return;
        m_page->runJavaScript(QStringLiteral(
            "setTimeout(function () { var e = document.activeElement;"
            " if (!e || e === document.body || e === document.documentElement) {"
            "  e = document.querySelector('h1, h2, h3, h4, h5, h6, [role=heading]') || document.querySelector('p');"
            "  if (!e) return;"
            "  if (!e.hasAttribute('tabindex')) e.tabIndex = -1;"
            "  e.focus({preventScroll: true}); return; }"
            " e.blur();"
            " requestAnimationFrame(function () { requestAnimationFrame(function () {"
            "  var now = document.activeElement;"
            "  if (!now || now === document.body || now === document.documentElement) e.focus({preventScroll: true});"
            " }); }); }, 0);"), QWebEngineScript::ApplicationWorld);
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    watchPlace();

    m_endpoint = new BridgeEndpoint(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("qiyuNative"), m_endpoint);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);

    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_closing)
            return;
        m_rendererEnded = true;
        notifyRendererEnded();
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (m_closing)
            return; // the page is being deleted with this view: its last stop is nobody's news
        // A load under way when the renderer ended fails with it; what that means for the page
        // was settled as the renderer ended. One whose page had not arrived yet goes on, and may
        // come through in a new renderer without a start of its own: that page shows.
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus
            || info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            m_rendererEnded = false;
        } else if (m_rendererEnded) {
            m_unreported.remove(info.url());
            return;
        }
        // The engine reports a start and a stop even for a main-frame request that was refused,
        // or that it would have handed to the desktop; for the delegate no load took place.
        const QUrl url = info.url();
        static const QStringList ownSchemes{QString::fromLatin1(DocumentScheme::kName), QStringLiteral("qrc"),
                                            QStringLiteral("about")};
        const bool loadable = m_programPage ? ownSchemes.contains(url.scheme().toLower()) : isOutsideScheme(url.scheme());
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && (m_refused.remove(url) || !loadable)) {
            m_unreported.insert(url);
            return;
        }
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && m_unreported.remove(url))
            return;
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
            // The app's latest document did not show: its screen says so rather than stay white.
            if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus && url == m_document)
                setDocumentFailed(true);
            forgetUnneededDocuments();
        }
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus: notifyDidStart(); break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // Turned to before its page came: the focus waits in the view for its first heading.
            if (startsFromTop() && m_view->hasFocus())
                focusFirstText();
            notifyDidFinish();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            setStartsFromTop(false); // no page came whose top to read
            notifyDidFail(info.errorString());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            setStartsFromTop(false);
            notifyDidFail(QStringLiteral("stopped"));
            break;
        }
    });
    applyRegisteredUserAgent();
}

bool EngineWebView::engineLoads(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) const
{
    // The app's own document stays: only the app itself loads into the view (the engine calls
    // those loads typed, and no page can make one), whatever the page tries.
    if (m_programPage)
        return isMainFrame && type == QWebEnginePage::NavigationTypeTyped;
    // An outside page never reaches local files, inline documents or the app's resources. The
    // engine would hand a request of a scheme it cannot load to the desktop; no page gets to open
    // other programs that way.
    return isOutsideScheme(url.scheme());
}

EngineWebView::~EngineWebView()
{
    // The engine answers scripts still running with an empty result while the page is deleted;
    // the caller (a screen that is going away with this view) must not hear of it then.
    m_closing = true;
    // The page goes before the view that shows it.
    m_view->setPage(nullptr);
    delete m_page;
    if (DocumentScheme *scheme = documentScheme())
        for (auto it = m_documentBases.cbegin(); it != m_documentBases.cend(); ++it)
            scheme->withdraw(it.key());
}

void EngineWebView::applyRegisteredUserAgent()
{
    // A registered default agent holds for the whole process; apply it once it appears or changes.
    static QString applied;
    const QString registered = Preferences::instance().string(QStringLiteral("UserAgent"));
    if (!registered.isEmpty() && registered != applied) {
        applied = registered;
        sharedProfile()->setHttpUserAgent(registered);
    }
}

void EngineWebView::load(const QUrl &url)
{
    // Addresses come from outside; only web pages load.
    if (!WebAddress::isOpenable(url))
        return;
    applyRegisteredUserAgent();
    newPageAsked(false);
    ++m_asked;
    m_document = QUrl();
    forgetUnneededDocuments();
    m_programPage = false;
    m_zoom = 1.0;
    m_page->setZoomFactor(m_zoom);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    m_page->load(url);
}

void EngineWebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    applyRegisteredUserAgent();
    newPageAsked(true);
    ++m_asked;
    m_document = QUrl();
    forgetUnneededDocuments();
    m_programPage = true;
    // The app's documents are written for a phone's engine, which shows them at the scale their
    // viewport declares (the article pages' text size) and draws no scroll bars beside them; this
    // engine leaves both to the view.
    m_zoom = ViewportMeta::initialScale(html);
    m_page->setZoomFactor(m_zoom);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Served, not handed over as text: the engine caps a text page at 2 MB and shows nothing past it.
    m_document = documents().serve(html, baseUrl);
    m_documentBases.insert(m_document, baseUrl);
    m_page->load(m_document);
}

bool EngineWebView::loadPageAgain()
{
    // The app's document is still served: it is the view's latest. An outside page loads again
    // from where it stood, or from where it was going when it had not shown yet.
    QUrl again = m_document;
    if (!m_programPage) {
        again = m_page->url();
        if (again.isEmpty() || again.scheme() == QLatin1String("about"))
            again = m_page->requestedUrl();
        if (!WebAddress::isOpenable(again))
            return false;
    }
    if (again.isEmpty())
        return false;
    // After the engine has told the rest of the ended renderer's news.
    QMetaObject::invokeMethod(this, [this, again, asked = m_asked] {
        if (m_closing || asked != m_asked)
            return; // the app has asked for another page meanwhile
        // The ended renderer's news is told; what comes now is this load's, and the engine
        // reports no start for it when it takes the place of a load still under way.
        m_rendererEnded = false;
        m_againUrl = again;
        m_page->load(again);
    }, Qt::QueuedConnection);
    return true;
}

void EngineWebView::forgetUnneededDocuments()
{
    // A document stays served (and named by its base address) while the view shows it or is
    // about to; the others go.
    const QUrl shown = m_page->url();
    for (auto it = m_documentBases.begin(); it != m_documentBases.end();) {
        if (it.key() == shown || it.key() == m_document) {
            ++it;
            continue;
        }
        documents().withdraw(it.key());
        it = m_documentBases.erase(it);
    }
}

QUrl EngineWebView::shownAddress(const QUrl &engineUrl) const
{
    // For the screens and the bridge a document of the app stands at the base address it was
    // written for, as a page handed over as text does; a document without one is a blank page.
    const auto it = m_documentBases.constFind(engineUrl);
    if (it == m_documentBases.cend())
        return engineUrl;
    return it->isEmpty() ? QUrl(QStringLiteral("about:blank")) : *it;
}

void EngineWebView::scrollContentBy(QPoint delta, QPoint at)
{
    // The page's own pixels are the view's divided by its zoom. What scrolls is the nearest box
    // under the finger that still can, else the page itself, at once whatever the page's own
    // scrolling behaviour; the engine keeps each in its bounds.
    const double zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    static const QString script = QStringLiteral(
        "(function (x, y, dx, dy) {"
        " var by = {left: dx, top: dy, behavior: 'instant'};"
        " for (var e = document.elementFromPoint(x, y); e && e !== document.body && e !== document.documentElement;"
        "      e = e.parentElement) {"
        "  if (!/(auto|scroll)/.test(getComputedStyle(e).overflowY) || e.scrollHeight <= e.clientHeight) continue;"
        "  var top = e.scrollTop; e.scrollBy(by); if (e.scrollTop !== top) return;"
        " }"
        " window.scrollBy(by); })(%1, %2, %3, %4);");
    evaluate(script.arg(at.x() / zoom).arg(at.y() / zoom).arg(-delta.x() / zoom).arg(-delta.y() / zoom));
}

void EngineWebView::evaluate(const QString &script, ScriptResult done)
{
    if (done) {
        QPointer<EngineWebView> self(this);
        m_page->runJavaScript(script, QWebEngineScript::MainWorld, [self, done](const QVariant &v) {
            if (self && !self->m_closing)
                done(v);
        });
    } else {
        m_page->runJavaScript(script, QWebEngineScript::MainWorld);
    }
}

void EngineWebView::evaluateWhenLaidOut(const QString &script)
{
    // The page stands at its size when its width in its own pixels is the view's at the view's
    // zoom (the engine rounds it to a whole pixel). A zoom that reaches the page later changes
    // that width, and the page hears a resize.
    static const QString whenLaidOut = QStringLiteral(
        "(function (width, run) {"
        " function standing() { return Math.abs(window.innerWidth - width) < 1; }"
        " if (standing()) { run(); return; }"
        " window.addEventListener('resize', function wait() {"
        "  if (!standing()) return;"
        "  window.removeEventListener('resize', wait);"
        "  run();"
        " });"
        "})(%1, function () { %2; });");
    evaluate(whenLaidOut.arg(m_view->width() / m_zoom, 0, 'g', 10).arg(script));
}

void EngineWebView::goBack() { m_page->triggerAction(QWebEnginePage::Back); }
void EngineWebView::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }
bool EngineWebView::canGoBack() const { return m_page->history()->canGoBack(); }
bool EngineWebView::canGoForward() const { return m_page->history()->canGoForward(); }
void EngineWebView::reload() { m_page->triggerAction(QWebEnginePage::Reload); }
void EngineWebView::stop() { m_page->triggerAction(QWebEnginePage::Stop); }
QUrl EngineWebView::currentUrl() const { return shownAddress(m_page->url()); }

QString EngineWebView::title() const
{
    // A page without a title is titled by its address.
    const QString title = m_page->title();
    return title == m_page->url().toString() ? currentUrl().toString() : title;
}
void EngineWebView::setUserAgent(const QString &userAgent) { sharedProfile()->setHttpUserAgent(userAgent); }
QString EngineWebView::userAgent() const { return sharedProfile()->httpUserAgent(); }

// The engine keeps where its view stands on the screen: it places each node of the page there for
// a screen reader (its focus, its mouse review, its click) and opens its popups from there. It
// hears of it only when the widget that takes its input moves within its parent or the window moves
// on the screen; a screen slides in (from below the window when presented, from the right when
// pushed) by moving a widget the view stands in, so the view tells it of every move of those.
void EngineWebView::focusFirstText()
{
    // The first thing the page shows that a reader can hear, in the document's order: a heading,
    // a paragraph with text (named by it: a screen reader reading the app with its Qt script says
    // only a focused element's name), a named picture or a link.
    QPointer<EngineWebView> self(this);
    m_page->runJavaScript(QStringLiteral(
                              "(function () { var all = document.querySelectorAll("
                              "'h1, h2, h3, h4, h5, h6, [role=heading], p, img[aria-label], [role=button], a[href], [onclick]');"
                              " for (var i = 0; i < all.length; ++i) { var e = all[i];"
                              "  if (!e.getClientRects().length) continue;"
                              "  var text = (e.getAttribute('aria-label') || e.textContent || '').trim();"
                              "  if (!text) continue;"
                              "  if (e.tagName === 'P' && !e.hasAttribute('aria-label')) e.setAttribute('aria-label', text.slice(0, 2000));"
                              "  if (!e.hasAttribute('tabindex') && e.tabIndex < 0) e.tabIndex = -1;"
                              "  e.focus({preventScroll: true}); return true; }"
                              " return false; })()"),
                          QWebEngineScript::ApplicationWorld, [self](const QVariant &found) {
                              if (self && found.toBool())
                                  self->setStartsFromTop(false);
                          });
}

void EngineWebView::watchPlace()
{
    for (const QPointer<QWidget> &w : std::as_const(m_placeWatched))
        if (w)
            w->removeEventFilter(this);
    m_placeWatched.clear();
    for (QWidget *w = m_view; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_placeWatched << w;
        if (w->isWindow())
            break;
    }
}

bool EngineWebView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchPlace();
        tellPlace();
        break;
    case QEvent::Move:
    case QEvent::Show:
        tellPlace();
        break;
    default:
        break;
    }
    return WebView::eventFilter(watched, event);
}

void EngineWebView::tellPlace()
{
    QWidget *input = m_view->focusProxy();
    if (!input || !input->isVisible())
        return;
    // Heard as the input widget's own move: it puts the engine's view where the widget now stands
    // (and tells the engine only when that differs from what it knows).
    QMoveEvent moved(input->pos(), input->pos());
    QCoreApplication::sendEvent(input, &moved);
}

#include "EngineWebView.moc"
