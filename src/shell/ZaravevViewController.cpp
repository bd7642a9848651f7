#include "shell/ZaravevViewController.h"

#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "shell/ClassRegistry.h"
#include "shell/PageHandlers.h"
#include "shell/PageShare.h"
#include "shell/PageUserInfo.h"
#include "shell/WebPageHooks.h"
#include "ui/ViewCommon.h"

#include <QJsonDocument>
#include <QApplication>
#include <QPalette>

// Pushes and the router open this screen by name.
static const ClassRegistry::Registration<ZaravevViewController> registrationZaravevViewController;

namespace {
const QColor kBarGrey(248, 248, 248);
const QColor kBarLine(233, 233, 233);

QString textOf(const QJsonValue &data)
{
    if (data.isString())
        return data.toString();
    if (data.isDouble())
        return QString::number(data.toDouble());
    if (data.isObject())
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    if (data.isArray())
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

const QJsonValue kNoData(QJsonValue::Undefined);
}

ZaravevViewController::ZaravevViewController(QObject *parent) : ViewController(parent) {}

ZaravevViewController::~ZaravevViewController() = default;

QString ZaravevViewController::userAgentText()
{
    return QStringLiteral("qel-3.1-Mozilla/5.0 (%1; CPU iPhone OS %2 like Mac OS X) AppleWebKit/537.51.2 "
                          "(KHTML, like Gecko) Mobile/11D167")
        .arg(DeviceIdentifiers::deviceModel(), DeviceIdentifiers::systemVersion());
}

void ZaravevViewController::viewDidLoad()
{
    m_paperTag = false;
    QWidget *root = view();

    // No bar of its own: the page's title names it, as it comes.
    if (title().trimmed().isEmpty())
        KeyFocus::awaitTitle(root);
    m_web = WebView::create(root);
    m_web->setGeometry(0, root->y() + Screen::StatusBarHeight, root->width(), Screen::height() - 64);

    m_bar = new QWidget(root);
    m_bar->setGeometry(0, Screen::height() - ToolbarHeight, root->width(), ToolbarHeight);
    fillBackground(m_bar, kBarGrey);

    m_shareUrl = urllink;
    m_shareContent = titleName;

    // The portal's own pages recognise the app by its agent; once registered it holds for every
    // page view of the run.
    const QString portalDomain = AppConfig::instance().value(QStringLiteral("PORTAL_DOMAIN"));
    if (!portalDomain.isEmpty() && urllink.contains(portalDomain))
        Preferences::instance().registerDefaults({{QStringLiteral("UserAgent"), userAgentText()}});

    const QSize buttonSize = Images::pointSize(Images::named(QStringLiteral("webview_0")));
    for (int i = 0; i < 5; ++i) {
        auto *button = new Button(m_bar);
        button->setImage(Images::named(QStringLiteral("webview_%1").arg(i)));
        // In the order of their tags: the page back and on, share, reload, close.
        static const char16_t *const names[] = {u"后退", u"前进", u"分享", u"刷新", u"关闭"};
        Accessible::setName(button, QString::fromUtf16(names[i]));
        if (BackTag + i == CloseTag)
            DesktopInput::markClose(button);
        const int x = i < 2 ? 15 + 44 * i : 85 + 50 * i;
        button->setGeometry(QRect(QPoint(x, 10), buttonSize));
        const int tag = BackTag + i;
        ViewTag::set(button, tag);
        connect(button, &Button::clicked, this, [this, tag] { replyToToolBarAction(tag); });
        HitArea::extend(button);
    }
    ViewCommon::addLineUp(m_bar, true, false, kBarLine);
    m_web->show();
    m_bar->show();

    m_bridge = std::make_unique<BridgeCore>(*m_web, this);
    registerHandlers();
    m_logintag = false;
    loadExamplePage();
}

void ZaravevViewController::loadExamplePage()
{
    // The start address comes from a reply, a push, an advert or a menu entry.
    if (m_web && WebAddress::isOpenable(urllink))
        m_web->load(QUrl(urllink));
}

QUrl ZaravevViewController::pageUrl() const { return m_bridge ? m_bridge->pageUrl() : QUrl(); }

Button *ZaravevViewController::toolbarButton(int tag) const
{
    return m_bar ? qobject_cast<Button *>(ViewTag::find(m_bar, tag)) : nullptr;
}

void ZaravevViewController::registerHandlers()
{
    m_bridge->registerHandler(QStringLiteral("getLocationInfo"), [this](const QJsonValue &, const BridgeCore::Reply &reply) {
        reply(PageUserInfo::locationJson(pageUrl(), location.latitude, location.longitude));
    });
    m_bridge->registerHandler(QStringLiteral("getUserInfo"), [this](const QJsonValue &, const BridgeCore::Reply &reply) {
        if (!PageHandlers::answerUserInfo(*m_bridge, reply) && WebPageHooks::presentSignIn(this))
            m_logintag = true;
    });
    m_bridge->registerHandler(QStringLiteral("getUserInfoForVote"), PageHandlers::userInfoForVote(m_bridge.get()));
    m_bridge->registerHandler(QStringLiteral("getshare"), PageHandlers::share(m_bridge.get(), view(), true));
    m_bridge->registerHandler(QStringLiteral("downApp"), [this](const QJsonValue &data, const BridgeCore::Reply &) {
        if (!PageHandlers::actsForApp(*m_bridge))
            return;
        const QString text = textOf(data);
        if (!text.section(u'@', 0, 0).isEmpty())
            UrlOpener::open(QUrl(text));
    });
    m_bridge->registerHandler(QStringLiteral("shareHandler"), [this](const QJsonValue &data, const BridgeCore::Reply &reply) {
        if (!PageHandlers::actsForApp(*m_bridge))
            return;
        const PageShare::Fields fields = PageShare::parse(data);
        m_shareContent = fields.des;
        m_shareImageUrl = fields.img;
        m_shareUrl = fields.url;
        m_webTitle = fields.title;
        m_paperTag = true;
        reply(kNoData);
    });
}

void ZaravevViewController::viewWillAppear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    // The reader is back from the sign-in a page asked for: tell the page how it went, once.
    if (m_logintag && m_bridge) {
        m_logintag = false;
        m_bridge->callHandler(QStringLiteral("LoginBack"), PageUserInfo::userJson(pageUrl()));
    }
}

void ZaravevViewController::replyToToolBarAction(int tag)
{
    if (!m_web)
        return;
    switch (tag) {
    case BackTag:
        // At the first page of the history, back starts the page over.
        if (m_web->canGoBack())
            m_web->goBack();
        else
            loadExamplePage();
        break;
    case ForwardTag:
        m_web->goForward();
        break;
    case ShareTag:
        shareAction();
        break;
    case RefreshTag:
        m_web->load(m_web->currentUrl());
        break;
    case CloseTag:
        closePage();
        break;
    default:
        break;
    }
}

void ZaravevViewController::updateHistoryButtons(WebView &view)
{
    if (Button *back = toolbarButton(BackTag))
        back->setEnabled(view.canGoBack());
    if (Button *forward = toolbarButton(ForwardTag))
        forward->setEnabled(view.canGoForward());
}

void ZaravevViewController::didStartLoad(WebView &view) { updateHistoryButtons(view); }

void ZaravevViewController::didFailLoad(WebView &view, const QString &) { updateHistoryButtons(view); }

void ZaravevViewController::didFinishLoad(WebView &view)
{
    // A page enters the history only as it finishes; at its start the buttons still see the old one.
    updateHistoryButtons(view);
    m_webTitle = view.title();
    m_shareUrl = view.currentUrl().toString(QUrl::FullyEncoded);
    // A page without a title of its own is titled by its address: no name to say.
    if ((title().isEmpty() || m_titledByPage) && !m_webTitle.trimmed().isEmpty()
        && m_webTitle != view.currentUrl().toString()) {
        m_titledByPage = true;
        setTitle(m_webTitle);
    }
}

void ZaravevViewController::shareAction()
{
    if (!m_web)
        return;
    QPointer<ZaravevViewController> self(this);
    m_web->evaluate(QStringLiteral("document.title"), [self](const QVariant &title) {
        if (!self || !self->m_web)
            return;
        self->m_web->evaluate(QStringLiteral("window.location.href"), [self, title](const QVariant &href) {
            if (!self)
                return;
            const QString location = href.toString();
            if (!self->m_paperTag) {
                self->m_shareUrl = location;
                self->showShareSheet(location, title.toString(), location);
            } else {
                self->showShareSheet(self->m_shareUrl, self->m_webTitle, location);
            }
        });
    });
}

void ZaravevViewController::showShareSheet(const QString &address, const QString &title, const QString &location)
{
    Preferences::instance().setString(QStringLiteral("copyurl"), location);
    ShareSheet::Content content;
    content.text = PageShare::text(PageShare::cleanBody(m_shareContent), address);
    content.title = title;
    content.url = address;
    content.defaultUrl = urllink;
    content.copyText = Preferences::instance().string(QStringLiteral("copyurl"));
    PageShare::present(view(), content, m_shareImageUrl);
}

void ZaravevViewController::closePage()
{
    QWidget *focus = QApplication::focusWidget();
    if (m_web && focus && (focus == m_web || m_web->isAncestorOf(focus))) {
        // The reader is in the page: it is let go but stays as it is, in place, and goes with the
        // screen, so that the focus goes from it straight back to what opened the screen as that
        // shows again; a page taken away or emptied (the engine makes its view anew) would leave
        // the focus to the window, which a screen reader says first.
        m_bridge.reset();
        m_web->setDelegate(nullptr);
        m_web = nullptr;
    } else {
        PageHandlers::discard(m_web, m_bridge);
    }
    if (pushtype == QLatin1String("1")) {
        if (ViewController *presenter = presentingViewController())
            presenter->dismissViewController(true);
    } else if (pushtype == QLatin1String("2")) {
        if (TextNumbers::leadingInt(WebPageHooks::backGEnter()) != 1)
            WebPageHooks::buildMainScreen();
        dismissViewController(true);
    } else if (NavigationController *nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

void ZaravevViewController::teardown()
{
    // The bridge goes before the view it is the delegate of.
    m_bridge.reset();
}
