/*
 * Builds a web view in the given frame and wires a script bridge to it with two handlers:
 * `openurl`, which spends one reader tap, reports the title to the owner's callback, then pushes
 * an in-app page when the data splits, and `clickcount`, which sends a named analytics event.
 * Offline, the view is covered by a blank page whose reload button loads the address.
 */
#include "discover/WebTabPage.h"

#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/Button.h"
#include "shell/QHSliderViewController.h"
#include "shell/ZaravevViewController.h"
#include "ui/EaseBlankPageView.h"
#include "ui/ViewCommon.h"

#include <QJsonValue>
#include <QUrl>

std::optional<WebTabPage::OpenUrl> WebTabPage::splitOpenUrl(const QString &data)
{
    const qsizetype at = data.indexOf(u'@');
    if (at < 0)
        return std::nullopt;
    return OpenUrl{data.left(at), data.mid(at + 1)};
}

WebTabPage::WebTabPage(QWidget *parent, const QRect &frame, const QString &address,
                       std::function<void(const QString &title)> onOpenUrl, QObject *owner)
    : QObject(owner)
    , m_address(address)
{
    m_web = WebView::create(parent);
    m_web->setGeometry(frame);
    m_bridge = std::make_unique<BridgeCore>(*m_web);
    // The handler holds a guarded pointer, so a message arriving after the view is destroyed is
    // ignored instead of touching a dead view.
    QPointer<WebView> web = m_web;
    m_bridge->registerHandler(QStringLiteral("openurl"), [onOpenUrl, web](const QJsonValue &data, const BridgeCore::Reply &) {
        // One screen per reader tap: what a page asks for on its own beyond that is dropped.
        if (!web || !web->takeReaderTap())
            return;
        const QString text = data.toString();
        const std::optional<OpenUrl> parts = splitOpenUrl(text);
        // Without an "@" the callback still hears the whole data, but nothing opens.
        if (onOpenUrl)
            onOpenUrl(parts ? parts->title : text);
        if (parts)
            openPage(parts->title, parts->address);
    });
    m_bridge->registerHandler(QStringLiteral("clickcount"), [](const QJsonValue &data, const BridgeCore::Reply &) {
        const QString name = data.toString();
        // An empty name sends no event.
        if (!name.isEmpty())
            Analytics::current().event(name);
    });
}

WebTabPage::~WebTabPage() = default;

void WebTabPage::load()
{
    if (m_web)
        m_web->load(QUrl(m_address));
}

void WebTabPage::loadOrShowBlankPage()
{
    if (NetRequestUtils::isConnectionAvailable()) {
        load();
        return;
    }
    // The reload button may be pressed after this object is gone; the guarded pointer turns that
    // into a no-op.
    QPointer<WebTabPage> self(this);
    ViewCommon::configBlankPage(m_web, 4, false, true, [self](QAbstractButton *) {
        if (!self)
            return;
        // The blank page is set up again with the other flags before the load; the network is not
        // checked again here.
        ViewCommon::configBlankPage(self->m_web, 4, true, false);
        self->load();
    });
}

bool WebTabPage::showsBlankPage() const
{
    EaseBlankPageView *page = m_web ? ViewCommon::blankPageView(m_web) : nullptr;
    // A blank page counts only while it is attached to a parent and not hidden.
    return page && page->parentWidget() && !page->isHidden();
}

void WebTabPage::reloadFromBlankPage()
{
    // Nothing happens when there is no web view or no blank page on it.
    if (EaseBlankPageView *page = m_web ? ViewCommon::blankPageView(m_web) : nullptr)
        page->reloadButtonClicked(page->reloadButton());
}

ViewController *WebTabPage::openPage(const QString &title, const QString &address)
{
    // The address comes from the page: only an http or https address with a host opens.
    if (address.isEmpty() || !WebAddress::isOpenable(address))
        return nullptr;
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *nav = slider ? slider->navigationController() : nullptr;
    // Without the shared container or its navigation controller, nothing opens and null is
    // returned.
    if (!nav)
        return nullptr;
    auto *page = new ZaravevViewController;
    page->titleName = title;
    page->urllink = address;
    nav->pushViewController(page, true);
    return page;
}
