/*
 * Shows a web page with a title bar above it and a bar below for page back, page forward and the
 * load state, and acts as the page's delegate. After each finished load a script makes every
 * picture navigate to "imagePath:" plus its address. shouldStartLoad refuses those navigations and
 * downloads the picture, which then opens in a PictureZoomView over the page. dropWebView stops
 * and releases the page when the screen goes back or leaves its navigation stack. After that, late
 * picture results do nothing.
 */
#include "shell/ActityWebview.h"

#include "platform/controllers/NavigationController.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/PictureZoomView.h"

#include <QPalette>

namespace {
// Matched without regard to case in shouldStartLoad. The injected script writes it in exactly this
// form.
const QString kPicturePrefix = QStringLiteral("imagePath:");
const QString kLoading = QStringLiteral("加载中......");
const QString kLoaded = QStringLiteral("加载完成!");
// The top edge of the web view, below the title bar.
constexpr int TopBarHeight = 64;
}

ActityWebview::ActityWebview(QObject *parent) : ViewController(parent) {}

ActityWebview::~ActityWebview() = default;

QString ActityWebview::pictureScript()
{
    return QStringLiteral("var imgs=document.getElementsByTagName('img');for(var i=0;i<imgs.length;i++){"
                          "imgs[i].onclick=function(){ var url='imagePath:'+this.src;document.location=url;};}");
}

void ActityWebview::viewDidLoad()
{
    QWidget *root = view();
    // The width comes from the root view, the height from the screen.
    const int w = root->width(), h = Screen::height();

    m_back = new Button(root);
    // An empty imgStr gives the default back picture.
    m_back->setImage(Images::named(imgStr.isEmpty() ? QStringLiteral("icon_a15") : imgStr));
    m_back->setGeometry(0, Screen::StatusBarHeight, 44, 44);
    connect(m_back, &Button::clicked, this, &ActityWebview::back);
    DesktopInput::markBack(m_back);
    m_title = new Label(root);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::system(17));
    m_title->setGeometry(60, Screen::StatusBarHeight, w - 120, 44);
    if (!title.isEmpty())
        m_title->setText(title);

    m_web = WebView::create(root);
    // For a screen 568 high: 568 - 64 - 44 = 460 points of page.
    m_web->setGeometry(0, TopBarHeight, w, h - TopBarHeight - BarHeight);
    m_web->setDelegate(this);
    m_web->setAutoFillBackground(false);

    m_bottomBar = new QWidget(root);
    m_bottomBar->setGeometry(0, h - BarHeight, w, BarHeight);
    fillBackground(m_bottomBar, QColor(248, 248, 248));
    auto *pageBack = new Button(m_bottomBar);
    pageBack->setImage(Images::named(QStringLiteral("webview_0")));
    Accessible::setName(pageBack, QStringLiteral("后退"));
    pageBack->setGeometry(15, 10, 25, 25);
    connect(pageBack, &Button::clicked, this, &ActityWebview::backPage);
    auto *pageForward = new Button(m_bottomBar);
    pageForward->setImage(Images::named(QStringLiteral("webview_1")));
    Accessible::setName(pageForward, QStringLiteral("前进"));
    pageForward->setGeometry(59, 10, 25, 25);
    connect(pageForward, &Button::clicked, this, &ActityWebview::forward);
    HitArea::extend(pageBack);
    HitArea::extend(pageForward);
    m_loading = new Label(m_bottomBar);
    m_loading->setFont(Fonts::system(13));
    m_loading->setTextColor(QColor(120, 120, 120));
    m_loading->setGeometry(100, 0, w - 160, BarHeight);
    m_indicator = new ActivityIndicator(ActivityIndicator::Style::Gray, m_bottomBar);
    m_indicator->move(w - 40, (BarHeight - m_indicator->height()) / 2);

    // setBottomBarHide only stores the flag. It takes effect here, once the bar and the web view
    // exist.
    if (m_bottomBarHidden)
        hideBottomBar();
    // Loading starts last because the delegate callbacks use the indicator and the loading label.
    mainPage();
}

void ActityWebview::hideBottomBar()
{
    // Before viewDidLoad there is nothing to resize.
    if (!m_bottomBar || !m_web)
        return;
    m_bottomBar->setVisible(!m_bottomBarHidden);
    // A hidden bar gives its height to the page: on a 568-high screen the page is 504 instead of
    // 460.
    const int pageHeight = Screen::height() - TopBarHeight - (m_bottomBarHidden ? 0 : BarHeight);
    m_web->resize(m_web->width(), pageHeight);
}

void ActityWebview::dropWebView()
{
    // Does nothing once the page is dropped, so back() followed by viewDidDisappear drops it only
    // once.
    if (!m_web)
        return;
    m_web->stop();
    m_web->setDelegate(nullptr);
    m_web->hide();
    m_web->deleteLater();
    // With m_web null, every other method treats the page as gone.
    m_web = nullptr;
}

void ActityWebview::back()
{
    dropWebView();
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ActityWebview::backPage()
{
    if (m_web && m_web->canGoBack())
        m_web->goBack();
    else
        back();
}

void ActityWebview::forward()
{
    if (m_web && m_web->canGoForward())
        m_web->goForward();
}

void ActityWebview::mainPage()
{
    // The address comes with the advert.
    const QUrl address(url, QUrl::TolerantMode);
    // Nothing loads, and the indicator stays still, when the address is not openable.
    if (m_web && WebAddress::isOpenable(address))
        m_web->load(address);
}

void ActityWebview::refresh()
{
    if (m_web)
        m_web->reload();
}

bool ActityWebview::shouldStartLoad(WebView &, const QUrl &address, Navigation)
{
    // Started for every navigation, picture taps included. showPicture or its download stops it
    // again.
    m_indicator->startAnimating();
    const QString text = address.toString(QUrl::FullyEncoded);
    // Ordinary addresses load as usual. A tapped picture's address follows the 10-character prefix
    // and is parsed strictly.
    if (!text.startsWith(kPicturePrefix, Qt::CaseInsensitive))
        return true;
    showPicture(QUrl(text.mid(kPicturePrefix.size()), QUrl::StrictMode));
    // Refusing keeps the page where it is.
    return false;
}

void ActityWebview::showPicture(const QUrl &address)
{
    // The address comes from the page: only web pictures are fetched, in the background.
    if (!WebAddress::isOpenable(address)) {
        // No download will finish to stop the indicator, so it stops here.
        m_indicator->stopAnimating();
        return;
    }
    // The picture is scaled to fit the box the zoom view uses on this screen.
    const auto target = ImageDownloader::Target::fitting(PictureZoomView::pictureBox(view()));
    ImageDownloader::instance().load(address, target, this, [this](const QImage &picture) {
        m_indicator->stopAnimating();
        initImageShow(picture);
    });
}

void ActityWebview::initImageShow(const QImage &picture)
{
    // Once the page is dropped the screen is leaving, so a late download shows nothing.
    if (!m_web)
        return;
    // A newly tapped picture replaces the open zoom view instead of stacking on it.
    delete m_zoom.data();
    m_zoom = new PictureZoomView(picture, view());
}

void ActityWebview::didStartLoad(WebView &)
{
    m_indicator->startAnimating();
    m_loading->setText(kLoading);
}

void ActityWebview::didFinishLoad(WebView &view)
{
    // Run after every load, because the pictures of a new page have no click handlers yet.
    view.evaluate(pictureScript());
    m_indicator->stopAnimating();
    m_loading->setText(kLoaded);
}

void ActityWebview::didFailLoad(WebView &, const QString &)
{
    m_indicator->stopAnimating();
    m_loading->setText(kLoaded);
}

void ActityWebview::viewDidDisappear(bool)
{
    // Gone for good once it left its navigation controller (not when a screen covers it).
    NavigationController *nav = navigationController();
    // The page is dropped when the screen was popped or was never in a stack. A screen merely
    // covered stays in the stack and keeps its page.
    if (!nav || !nav->viewControllers().contains(this))
        dropWebView();
}
