/*
 * Shows a web page on a screen whose bar leads back. viewDidLoad builds the web view and loads
 * urllink if it is openable. It also hooks a swipe and the current-address notification, then
 * builds the script bridge with its handlers. viewWillAppear puts a back button and a title button
 * on the bar each time the screen appears. BackHome discards the web view and bridge, then
 * dismisses or pops according to pushtype; teardown removes the observer and drops the bridge.
 */
#include "shell/WebDetailViewController.h"

#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/SwipeGestureRecognizer.h"
#include "shell/PageHandlers.h"
#include "shell/PageShare.h"
#include "shell/WebPageHooks.h"


WebDetailViewController::WebDetailViewController(QObject *parent) : ViewController(parent) {}

WebDetailViewController::~WebDetailViewController() = default;

QString WebDetailViewController::shownTitle(const QString &title)
{
    // A 20-character title shows its first 15 characters followed by "...", 18 in all; a title of
    // 15 characters shows whole.
    return title.size() > TitleLimit ? title.left(TitleLimit) + QStringLiteral("...") : title;
}

void WebDetailViewController::viewDidLoad()
{
    QWidget *root = view();

    m_web = WebView::create(root);
    m_web->setGeometry(0, 0, Screen::width(), root->height() - 64);
    m_web->setAutoFillBackground(false);
    // An address that is not openable leaves the page blank.
    if (WebAddress::isOpenable(urllink))
        m_web->load(QUrl(urllink));
    m_web->show();

    // Both directions are recognized, but only Right acts, in handleSwipeFrom.
    auto *swipe = new SwipeGestureRecognizer(root, SwipeGestureRecognizer::Right | SwipeGestureRecognizer::Left);
    connect(swipe, &SwipeGestureRecognizer::swiped, this,
            [this](SwipeGestureRecognizer::Direction d) { handleSwipeFrom(d); });

    // Only this screen's own page moves its address; other screens' pages announce theirs too.
    NotificationCenter::instance().addObserver(
        QString::fromLatin1(BridgeCore::kCurrentUrlNotification), this,
        [this](const Notification &n) { showCurrentURL(n.userInfo); }, m_web.data());

    // Bound to this screen's web view; registerHandlers needs it straight after.
    m_bridge = std::make_unique<BridgeCore>(*m_web);
    registerHandlers();
}

void WebDetailViewController::registerHandlers()
{
    m_bridge->registerHandler(QStringLiteral("getUserInfoForVote"), PageHandlers::userInfoForVote(m_bridge.get()));
    m_bridge->registerHandler(QStringLiteral("getshare"), PageHandlers::share(m_bridge.get(), view(), false));
    m_bridge->registerHandler(QStringLiteral("getUserInfo"), [this](const QJsonValue &, const BridgeCore::Reply &reply) {
        // The page hears nothing after a sign-in it started here.
        if (!PageHandlers::answerUserInfo(*m_bridge, reply))
            WebPageHooks::presentSignIn(this);
    });
}

void WebDetailViewController::viewWillAppear(bool)
{
    NavigationController *nav = navigationController();
    // Does nothing when the screen is not inside a navigation controller.
    if (!nav)
        return;
    NavigationBar *bar = nav->navigationBar();
    bar->setBackgroundColor(QColor(248, 248, 248));

    auto *back = new Button;
    const QPixmap backImage = Images::named(QStringLiteral("icon_a15"));
    back->setBackgroundImage(backImage);
    back->setTitleColor(Qt::white);
    back->resize(Images::pointSize(backImage));
    connect(back, &Button::clicked, this, &WebDetailViewController::BackHome);
    DesktopInput::markBack(back);
    navigationItem()->setLeftWidget(back);
    m_back = back;

    auto *title = new Button;
    title->resize(200, 35);
    title->setTitle(shownTitle(titleName));
    title->setTitleColor(Qt::black);
    title->setTitleFont(Fonts::system(14));
    navigationItem()->setTitleView(title);
    m_titleButton = title;

    // Shows the bar, which the navigation controller may have hidden.
    nav->setNavigationBarHidden(false);
}

void WebDetailViewController::handleSwipeFrom(int direction)
{
    if (direction == SwipeGestureRecognizer::Right)
        BackHome();
}

void WebDetailViewController::showCurrentURL(const QVariantMap &userInfo)
{
    if (userInfo.contains(QStringLiteral("url")))
        urllink = userInfo.value(QStringLiteral("url")).toString();
}

void WebDetailViewController::BackHome()
{
    // Done before leaving, in both branches.
    PageHandlers::discard(m_web, m_bridge);
    // "1" means presented. Anything else, empty included, pops, and nothing happens when there is
    // no navigation controller.
    if (pushtype == QLatin1String("1")) {
        dismissViewController(true);
    } else if (NavigationController *nav = navigationController()) {
        // The bar this screen showed is hidden again as it leaves.
        nav->setNavigationBarHidden(true);
        nav->popViewControllerAnimated(true);
    }
}

// The title and address go into the share sheet; the address fills url, defaultUrl and copyText
// alike.
void WebDetailViewController::shareAction()
{
    ShareSheet::Content content;
    content.text = titleName + QStringLiteral("  分享自@鹭洲晨刊");
    content.title = titleName;
    content.url = urllink;
    content.defaultUrl = urllink;
    content.copyText = urllink;
    PageShare::present(view(), content, QString());
}

void WebDetailViewController::teardown()
{
    // Stops current-address updates and drops the bridge and its handlers.
    NotificationCenter::instance().removeObserver(this);
    m_bridge.reset();
}
