/*
 * Runs the shared article screen for posts shown from an app template. A top bar carries back,
 * text size and share; a web view shows the page the subclass builds; a bottom bar carries comment
 * entry, comment list and favourite. Subclasses supply the item through the virtual hooks and call
 * itemShown once it is loaded. The page then talks back through the bridge handlers registered
 * here. Network and store work runs off the main thread and returns through a guarded pointer, and
 * m_liking and m_collecting allow one request of each kind at a time. The text-size chooser takes
 * the reader's place first, and m_place puts it back after the rebuilt page loads.
 */
#include "detail/TemplateDetailScreen.h"

#include "detail/ArticleCommentBar.h"
#include "detail/BuiltPage.h"
#include "detail/DetailPictures.h"
#include "detail/HandleNewsDetail.h"
#include "detail/PageNumber.h"
#include "detail/PagePlace.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "shell/PageShare.h"
#include "shell/ZaravevViewController.h"
#include "ui/HudOverlay.h"
#include "utils/ApplicationUtils.h"
#include "utils/FavouriteToast.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

const QColor TemplateGrey(102, 102, 102);
// Red of the count bubble's outline and of the comment list button's title.
const QColor TemplateRed(231, 0, 18);

// The comment-count bubble of the board item's bottom bar.
QPixmap templateCountBubble()
{
    // A 40x26 canvas holds a 38x19 rounded box from 1,1, with a tail drawn from 10,20 down to 8,25
    // and back up to 15,20.
    QPixmap p = Images::canvas(QSize(40, 26));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(TemplateRed, 1.4));
    g.drawRoundedRect(QRectF(1, 1, 38, 19), 5, 5);
    g.drawLine(QPointF(10, 20), QPointF(8, 25));
    g.drawLine(QPointF(8, 25), QPointF(15, 20));
    return p;
}

QPixmap templatePicture(const QString &name)
{
    if (name == u"tousucomment") {
        // Drawn once and reused on later calls.
        static const QPixmap bubble = templateCountBubble();
        return bubble;
    }
    return DetailPictures::named(name);
}

Button *templatePictureButton(QWidget *parent, const QString &picture, bool asBackground)
{
    auto *b = new Button(parent);
    const QPixmap image = templatePicture(picture);
    asBackground ? b->setBackgroundImage(image) : b->setImage(image);
    // Sized to the picture's point size, so the button matches its artwork.
    b->resize(Images::pointSize(image));
    return b;
}

void templateLine(QWidget *parent, int y, int width, int height)
{
    auto *l = new QLabel(parent);
    l->setPixmap(DetailPictures::named(QStringLiteral("topline")));
    l->setScaledContents(true);
    l->setGeometry(0, y, width, height);
    l->setAttribute(Qt::WA_TransparentForMouseEvents); // a drawn line takes no tap from the buttons
    Accessible::setRole(l, QAccessible::Separator); // a line, not a picture to a screen reader
}

}

TemplateDetailScreen::TemplateDetailScreen(QObject *parent) : ViewController(parent) {}

TemplateDetailScreen::~TemplateDetailScreen() = default;

QList<ImageView *> TemplateDetailScreen::imageViews() const
{
    QList<ImageView *> out;
    for (const auto &v : m_imageViews)
        out << v.data();
    return out;
}

int TemplateDetailScreen::browserIndexOfPagePicture(int pageNumber) const
{
    // Gives -1 for a page number beyond the page's pictures, or for one whose picture the browser
    // left out.
    return m_viewOfPicture.value(pageNumber, -1);
}

ArticleCommentBar *TemplateDetailScreen::commentBar() const { return m_commentBar; }

void TemplateDetailScreen::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    root->setAutoFillBackground(true);
    setView(root);
}

void TemplateDetailScreen::viewDidLoad()
{
    // Bars come first, because the bridge is built on m_web. Handlers are registered before the
    // load, so the page's first messages find them.
    buildBars(view());
    registerHandlers();
    showNewsDetail();
    // keyShow opens the comment bar as soon as the screen has loaded.
    if (keyShow)
        addCommentAction();
}

void TemplateDetailScreen::buildBars(QWidget *root)
{
    const int w = root->width();
    m_topBar = filledView(root, QRect(0, 0, w, TopBarHeight), QColor(249, 249, 249));
    m_back = templatePictureButton(m_topBar, QStringLiteral("icon_a15"), false);
    m_back->setGeometry(0, 30, 45, m_back->height());
    m_back->setTitleColor(Qt::white);
    connect(m_back, &Button::clicked, this, &TemplateDetailScreen::backHome);
    DesktopInput::markBack(m_back);
    m_share = templatePictureButton(m_topBar, QStringLiteral("icon_a20"), true);
    m_share->move(w - 40, 30);
    Accessible::setName(m_share, QStringLiteral("分享"));
    connect(m_share, &Button::clicked, this, &TemplateDetailScreen::shareAction);
    m_scale = templatePictureButton(m_topBar, QStringLiteral("AA"), true);
    m_scale->setTitleFont(Fonts::system(14));
    Accessible::setName(m_scale, QStringLiteral("字号"));
    // Placed left of the share button: with a 40-wide share button in a 375-wide view, x = 375 -
    // 80 - 30 = 265.
    m_scale->move(w - 2 * m_share->width() - 30, 32);
    connect(m_scale, &Button::clicked, this, &TemplateDetailScreen::showZihao);
    // Ctrl+plus and Ctrl+minus change the text size as the chooser does.
    DesktopInput::setKeys(root, [this](QKeyEvent *key) {
        return ZihaoChooseView::chooseByKey(key, this, [this] { takePlace(); });
    });
    templateLine(m_topBar, TopBarHeight - 1, w, 1);

    // The screen keeps a view of its own (the engine profile is shared), so a screen opened over
    // this one never takes its page away.
    m_web = WebView::create(root);
    // The view fills the height between the two bars, and its bottom edge is where the bottom bar
    // starts.
    m_web->setGeometry(0, TopBarHeight, w, Screen::height() - TopBarHeight - BottomBarHeight);
    m_web->show();
    const int webBottom = m_web->geometry().y() + m_web->height();
    templateLine(root, webBottom - 1, w, 1);

    m_bottomBar = filledView(root, QRect(0, webBottom, w, BottomBarHeight), QColor(245, 245, 245));
    const int listGap = commentListGap();
    QPixmap listPicture = templatePicture(commentListPicture());
    m_commentEntry = templatePictureButton(m_bottomBar, QStringLiteral("addComment"), true);
    // The entry box gives way so that the right-hand buttons keep their room in a narrow window.
    const int entryWidth = std::min(m_commentEntry->width(), w - 10 - listGap - Images::pointSize(listPicture).width() - 50 - 4);
    m_commentEntry->setGeometry(10, 11, entryWidth, m_commentEntry->height());
    m_commentEntry->setTitleFont(Fonts::system(14));
    Accessible::setName(m_commentEntry, QStringLiteral("写评论"));
    connect(m_commentEntry, &Button::clicked, this, &TemplateDetailScreen::addCommentAction);

    m_commentList = templatePictureButton(m_bottomBar, commentListPicture(), true);
    m_commentList->setTitleFont(Fonts::system(9));
    m_commentList->setTitleColor(TemplateRed);
    Accessible::setName(m_commentList, QStringLiteral("评论"));
    m_commentList->setContentEdgeInsets(QMargins(0, 0, 0, 3));
    m_commentList->move(10 + entryWidth + listGap,
                        m_commentEntry->geometry().center().y() - m_commentList->height() / 2);
    connect(m_commentList, &Button::clicked, this, &TemplateDetailScreen::entryCommentListAction);

    m_collectBtn = new Button(m_bottomBar);
    m_collectBtn->setImage(DetailPictures::named(QStringLiteral("live_collect")));
    m_collectBtn->setImage(DetailPictures::named(QStringLiteral("collect_over")), Button::Selected);
    Accessible::setName(m_collectBtn, QStringLiteral("收藏"));
    Accessible::setToggle(m_collectBtn);
    // A 50x50 tap area at the right edge, its top 28 points above the entry's centre.
    m_collectBtn->setGeometry(w - 50, m_commentEntry->geometry().center().y() - 3 - 25, 50, 50);
    connect(m_collectBtn, &Button::clicked, this, &TemplateDetailScreen::collectAction);
    // Small pictures, full places to tap.
    for (Button *b : {m_share.data(), m_scale.data(), m_back.data(), m_commentList.data(), m_commentEntry.data()})
        HitArea::extend(b);
}

void TemplateDetailScreen::registerHandlers()
{
    // No logging: the program writes none. Other messages get the bridge's acknowledgement.
    m_bridge = std::make_unique<BridgeCore>(*m_web, this);
    // NewsCallback and DingyueCallback are accepted and do nothing.
    auto nothing = [](const QJsonValue &, const BridgeCore::Reply &) {};
    m_bridge->registerHandler(QStringLiteral("testObjcCallback"), [this](const QJsonValue &data, const BridgeCore::Reply &) {
        // A value that is not a whole number opens no picture.
        if (const auto n = pageSentNumber(data))
            showPicture(*n);
    });
    m_bridge->registerHandler(QStringLiteral("NewsCallback"), nothing);
    m_bridge->registerHandler(QStringLiteral("DingyueCallback"), nothing);
    m_bridge->registerHandler(QStringLiteral("ToClassCallback"),
                              [this](const QJsonValue &, const BridgeCore::Reply &) { entryCommentListAction(); });
    m_bridge->registerHandler(QStringLiteral("ShareCallback"), [this](const QJsonValue &data, const BridgeCore::Reply &) {
        // The event is sent even when the target does not read as a number.
        Analytics::current().event(QStringLiteral("NewsDetailShare"));
        if (const auto target = pageSentNumber(data))
            shareTo(*target);
    });
    m_bridge->registerHandler(QStringLiteral("ZanCallback"),
                              [this](const QJsonValue &, const BridgeCore::Reply &) { likeAction(); });
    m_bridge->registerHandler(QStringLiteral("JuBaoCallback"),
                              [this](const QJsonValue &, const BridgeCore::Reply &) { reportAction(); });
}

void TemplateDetailScreen::itemShown()
{
    if (!hasItem())
        return;
    // Pictures are rebuilt before the page loads, so a tap on a page picture finds its browser
    // entry.
    rebuildPictures();
    showWebViewContent(ZihaoChooseView::storedScale());
    // Only turns the button on. A post that is not stored leaves the button as it was.
    if (m_collectBtn && storedAsFavourite()) {
        m_collected = true;
        m_collectBtn->setSelected(true);
    }
}

void TemplateDetailScreen::rebuildPictures()
{
    // Views from an earlier itemShown are deleted, so a reload leaves no stray hidden views
    // behind.
    for (const auto &v : std::as_const(m_imageViews))
        delete v.data();
    m_imageViews.clear();
    m_photo.clear();
    m_viewOfPicture.clear();
    const QPixmap placeholder = Images::named(QStringLiteral("bigplaceholder"));
    const bool skipEmpty = browserSkipsEmptyPictures();
    // The page numbers every picture; the browser may leave some out, so each page number maps
    // to its browser position here.
    for (const QString &url : pagePictures()) {
        if (url.isEmpty() && skipEmpty) {
            // With pictures [a, "", b] and skipping on, page numbers map to [0, -1, 1] and the
            // browser holds [a, b].
            m_viewOfPicture << -1;
            continue;
        }
        m_viewOfPicture << int(m_photo.size());
        m_photo << url;
        auto *image = new ImageView(view());
        // Kept hidden: the views only hold the loaded pictures for the photo browser.
        image->hide();
        image->setContentMode(ImageView::ContentMode::AspectFill);
        image->setClipsToBounds(true);
        if (!url.isEmpty())
            image->setImageUrl(url, placeholder);
        else
            image->setImage(placeholder);
        m_imageViews << image;
    }
}

void TemplateDetailScreen::showWebViewContent(double scale)
{
    if (!hasItem() || !m_web)
        return;
    BuiltPage::load(*m_web, pageHtml(scale));
}

bool TemplateDetailScreen::shouldStartLoad(WebView &, const QUrl &url, Navigation type)
{
    // Only the app's own documents load here: the page it builds (at the pages' base address) and
    // the empty page it leaves behind. Whatever the page itself starts stays out.
    if (type == Navigation::Typed || type == Navigation::Other) {
        const QUrl base = HandleNewsDetail::pageBaseUrl();
        // A typed load always passes. Other loads of these kinds pass only for the base address,
        // an empty or blank address, or a data address.
        return url == base || url.isEmpty() || url == QUrl(QStringLiteral("about:blank"))
            || url.scheme() == QLatin1String("data") || type == Navigation::Typed;
    }
    // Any kind other than a clicked link is refused. A clicked link the mail opener takes also
    // stays out of the view.
    if (type != Navigation::LinkClicked || UrlOpener::openMail(url))
        return false;
    // An openable link opens in a new ZaravevViewController pushed over this screen, and any other
    // link is dropped. Either way the view keeps its page.
    if (WebAddress::isOpenable(url)) {
        auto *page = new ZaravevViewController;
        page->urllink = url.toString();
        pushOnNavigation(page);
    }
    return false;
}

void TemplateDetailScreen::pushOnNavigation(ViewController *screen)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

void TemplateDetailScreen::showNotice(const QString &text)
{
    if (text.isEmpty())
        return; // an empty box tells the reader nothing
    HudOverlay::showText(view(), text, NoticeMs);
}

void TemplateDetailScreen::showLoadRefused(const QString &message)
{
    // An empty server message falls back to NotLoadedText.
    showNotice(message.isEmpty() ? NotLoadedText : message);
}

void TemplateDetailScreen::viewWillAppear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void TemplateDetailScreen::backHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

void TemplateDetailScreen::showZihao()
{
    new ::ZihaoChooseView(this);
    // The place is taken as the chooser opens, while the page still stands at the old size.
    takePlace();
}

void TemplateDetailScreen::ZihaoChooseView(double position)
{
    // Only positions 0 to 2 are known, and 1.7 truncates to 1. An unknown position still stores a
    // scale set earlier, but does not rebuild the page.
    const int step = int(position);
    const bool known = step >= 0 && step <= 2;
    if (known)
        m_webScale = ZihaoChooseView::scaleForPosition(step);
    // Written only when positive, so a scale that was never set is not stored.
    if (m_webScale > 0)
        Preferences::instance().setString(ZihaoChooseView::ScaleKey, ZihaoChooseView::storedText(m_webScale));
    if (!known)
        return;
    // The page is built anew at the new size; once it has loaded and stands at that size, the
    // reader is put back at the place taken when the chooser opened (the chooser covers the page,
    // so it cannot move).
    m_place.restoreOnNextLoad();
    showWebViewContent(m_webScale);
}

void TemplateDetailScreen::didFinishLoad(WebView &view)
{
    BuiltPage::loadFinished(view);
    // Runs on every finished load. The place is put back only when restoreOnNextLoad was called
    // before.
    m_place.loadFinished(view);
}

void TemplateDetailScreen::didFailLoad(WebView &view, const QString &)
{
    BuiltPage::loadFailed(view);
}

void TemplateDetailScreen::takePlace()
{
    // With no item there is no page to measure, so the place is forgotten instead.
    m_place.take(hasItem() ? m_web.data() : nullptr);
}

void TemplateDetailScreen::showPicture(int pageNumber)
{
    if (!hasItem())
        return;
    const int position = browserIndexOfPagePicture(pageNumber);
    // Page numbers with no browser picture, or beyond the views, are ignored.
    if (position < 0 || position >= m_imageViews.size())
        return;
    QList<PhotoBrowser::Entry> entries;
    for (const auto &v : std::as_const(m_imageViews))
        entries << PhotoBrowser::Entry{v ? v->image() : QPixmap(), v.data(), v ? v->imageUrl() : QString()};
    auto *browser = new PhotoBrowser(entries, position);
    browser->show(view());
}

void TemplateDetailScreen::likeAction()
{
    // One like per screen, one request at a time; the page shows it only once the server took it.
    if (m_liked || m_liking || !hasItem())
        return;
    if (!NetRequestUtils::isConnectionAvailable()) {
        showNotice(OfflineText);
        return;
    }
    const std::optional<QString> before = likeCount();
    // The new count is the held one plus one, so "12" becomes "13". With no held count the text is
    // empty.
    const QString count = before ? QString::number(TextNumbers::leadingInt(*before) + 1) : QString();
    m_liking = true;
    // The request is made here on the main thread and only run on the network queue.
    const Post post = likePost();
    QPointer<TemplateDetailScreen> self(this);
    Dispatch::network([self, post, count] {
        const std::optional<CommenReturnData> reply = post();
        Dispatch::main([self, reply, count] {
            if (self)
                self->liked(reply, count);
        });
    });
}

void TemplateDetailScreen::liked(const std::optional<CommenReturnData> &reply, const QString &count)
{
    // Cleared first and m_liked left false on failure, so a failed like can be tried again.
    m_liking = false;
    if (!reply || !reply->succeeded()) {
        // Shows the server's message when it has one, otherwise LikeFailedText.
        showNotice(reply && !reply->message.isEmpty() ? reply->message : LikeFailedText);
        return;
    }
    m_liked = true;
    // Without a count the page gets "" and the item counts its one like.
    if (m_bridge)
        m_bridge->callHandler(QStringLiteral("zanSucess"), count);
    setLikeCount(count.isEmpty() ? QStringLiteral("1") : count);
    // Runs only after the server took the like.
    recordLike();
}

void TemplateDetailScreen::reportAction()
{
    // Offline, a report does nothing and shows nothing.
    if (!NetRequestUtils::isConnectionAvailable())
        return;
    const Post post = reportPost();
    QPointer<TemplateDetailScreen> self(this);
    Dispatch::network([self, post] {
        const std::optional<CommenReturnData> reply = post();
        Dispatch::main([self, reply] {
            if (self)
                self->reported(reply);
        });
    });
}

void TemplateDetailScreen::reported(const std::optional<CommenReturnData> &reply)
{
    if (reply && reply->succeeded()) {
        HudOverlay::showPicture(view(), Images::named(QStringLiteral("commentok")),
                                reply->message.isEmpty() ? QStringLiteral("举报成功") : reply->message, NoticeMs);
        return;
    }
    // A refusal reads as one: a plain text, never the success picture.
    showNotice(reply && !reply->message.isEmpty() ? reply->message : ReportFailedText);
}

void TemplateDetailScreen::collectAction()
{
    if (!m_collectBtn || m_collecting)
        return;
    Analytics::current().event(QStringLiteral("ClickNewsCollect"));
    // The button's state decides: a stored favourite is removed. Otherwise the item is saved,
    // which needs a loaded item.
    const bool removing = m_collected;
    if (!removing && !hasItem()) {
        ApplicationUtils::showToast(view(), NotLoadedText);
        return;
    }
    m_collecting = true;
    // Disabled until favouriteWritten runs, so taps cannot queue a second write.
    m_collectBtn->setEnabled(false);
    const std::function<bool()> write = favouriteWrite(removing);
    QPointer<TemplateDetailScreen> self(this);
    // The store write runs on the global queue, and its result comes back to the main thread.
    Dispatch::global([self, write, removing] {
        const bool stored = write();
        Dispatch::main([self, removing, stored] {
            if (self)
                self->favouriteWritten(removing, stored);
        });
    });
}

void TemplateDetailScreen::favouriteWritten(bool removing, bool stored)
{
    m_collecting = false;
    // A failed write leaves m_collected as it was, so the button keeps showing the stored state.
    if (stored)
        m_collected = !removing;
    if (!m_collectBtn)
        return;
    ApplicationUtils::showToast(view(), favouriteWriteText(removing, stored));
    m_collectBtn->setSelected(m_collected);
    m_collectBtn->setEnabled(true);
    // The favouriteRemoved hook runs only when a removal really was written.
    if (stored && removing)
        favouriteRemoved();
}

void TemplateDetailScreen::addCommentAction()
{
    // The bar is made once, on first use, from the subclass's posting settings. Later calls only
    // open it again.
    if (!m_commentBar) {
        ArticleCommentBar::Posting posting;
        posting.prepare = commentPost();
        posting.acceptedText = commentAcceptedText();
        posting.quietWithoutAnswer = quietWithoutCommentAnswer();
        m_commentBar = new ArticleCommentBar(view(), std::move(posting), this);
    }
    m_commentBar->open();
}

void TemplateDetailScreen::clickBtnBackgroundBlock()
{
    if (m_commentBar)
        m_commentBar->close();
}

void TemplateDetailScreen::entryCommentListAction()
{
    if (!hasItem())
        return;
    // Nothing is pushed when the subclass gives no list screen.
    if (ViewController *list = commentList())
        pushOnNavigation(list);
}

void TemplateDetailScreen::shareAction()
{
    Analytics::current().event(QStringLiteral("NewsNavShare"));
    if (!hasItem())
        return;
    const QString link = shareUrl();
    ShareSheet::Content content;
    content.text = PageShare::articleText(shareBody(), link, PageShare::LineBreaks::Remove);
    content.image = PageShare::appPicture();
    content.title = shareTitle();
    content.url = link;
    content.defaultUrl = link;
    // The link is also kept under "copyurl" in the preferences.
    Preferences::instance().setString(QStringLiteral("copyurl"), link);
    content.copyText = link;
    ShareSheet::show(content, view());
}

void TemplateDetailScreen::shareTo(int target)
{
    // The page sends an index: 0, 1 and 2 pick these services in this order, and any other value
    // is ignored.
    static const QList<ShareSheet::Service> targets{ShareSheet::Service::Sina, ShareSheet::Service::WechatSession,
                                                    ShareSheet::Service::WechatTimeline};
    if (!hasItem() || target < 0 || target >= targets.size())
        return;
    ShareSheet::Content content;
    content.text = PageShare::articleText(shareBody(), shareUrl(), PageShare::LineBreaks::Keep);
    content.url = shareUrl();
    content.defaultUrl = shareUrl();
    // Target 0 is shared without a title.
    content.title = target == 0 ? QString() : shareTitle();
    const ShareSheet::Service service = targets[target];
    const QString picture = sharePicture();
    // Without a post picture, the app's own icon goes with the share at once.
    if (picture.isEmpty()) {
        content.image = DetailPictures::named(QStringLiteral("57-57.png")).toImage();
        ShareSheet::shareDirectly(service, content);
        return;
    }
    // Off the main thread: a picture that does not come still lets the share start, without it.
    PageShare::loadPicture(picture, this, [service, content](const QImage &image) mutable {
        content.image = image;
        ShareSheet::shareDirectly(service, content);
    });
}

void TemplateDetailScreen::teardown()
{
    // m_generation is advanced, so loads started before teardown no longer match it.
    ++m_generation;
    delete m_commentBar.data();
    if (m_web)
        m_web->loadHtml(QString());
    m_bridge.reset();
}
