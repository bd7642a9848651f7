/*
 * Shows one article in a web view between drawn bars, in a form chosen by a Variant: plain news, a
 * column's article, a page with only a top bar, or a bare biography page. viewDidLoad builds the
 * bars and web view, registers the page handlers the Variant lists, loads the article, and shows
 * the first-open guide. The article comes from the server when online, otherwise from the stored
 * offline copy. Each load bumps m_generation, and its answer is shown only if nothing has bumped
 * it since. The NewsContentReply kept in m_article feeds the page, the picture views, sharing,
 * favourites and the comment list.
 */
#include "detail/GeneralNewsDetailsController.h"

#include "DBHelper/DBUtils.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "DBHelper/NewsDetailDao.h"
#include "detail/ArticleCommentBar.h"
#include "detail/BuiltPage.h"
#include "detail/ColumnSubscription.h"
#include "detail/DetailPictures.h"
#include "detail/HandleNewsDetail.h"
#include "detail/PageNumber.h"
#include "detail/PagePlace.h"
#include "detail/VideoPlayerViewController.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "shell/QHSliderViewController.h"
#include "shell/ZaravevViewController.h"
#include "ui/HudOverlay.h"
#include "utils/ApplicationUtils.h"
#include "utils/CommonFunc.h"
#include "utils/UserMgrInfo.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <cmath>
#include <utility>

// Registers the class by name so it can be created through ClassRegistry, the way this file itself
// creates other screens.
static const ClassRegistry::Registration<GeneralNewsDetailsController> registrationGeneralNewsDetailsController;

namespace {

// An absent text reads as empty, so the page, share and property code below needs no checks of its
// own.
QString text(const std::optional<QString> &t) { return t.value_or(QString()); }

// The reverse: an empty string becomes absent, the form the stores take for classid and newsid.
std::optional<QString> present(const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); }

// asBackground chooses between the button's background image and its foreground image; either way
// the button starts at the picture's size in points.
Button *pictureButton(QWidget *parent, const QString &picture, bool asBackground)
{
    auto *b = new Button(parent);
    const QPixmap image = DetailPictures::named(picture);
    asBackground ? b->setBackgroundImage(image) : b->setImage(image);
    b->resize(Images::pointSize(image));
    return b;
}

// A full-width separator of the given height at y, made from the one-pixel topline picture
// stretched to fit.
QLabel *line(QWidget *parent, int y, int height)
{
    auto *l = new QLabel(parent);
    l->setPixmap(DetailPictures::named(QStringLiteral("topline")));
    l->setScaledContents(true);
    l->setGeometry(0, y, parent->width(), height);
    l->setAttribute(Qt::WA_TransparentForMouseEvents); // a drawn line takes no tap from the buttons
    Accessible::setRole(l, QAccessible::Separator); // a line, not a picture to a screen reader
    return l;
}

}

// The plain article: only its page builder is set, and every other choice keeps the Variant's
// defaults. The builder passes the related list and the recommendations, or empty lists when the
// reply had none.
GeneralNewsDetailsController::Variant GeneralNewsDetailsController::Variant::news()
{
    Variant v;
    v.page = [](const NewsContentReply &a, bool hideColumn, double scale) {
        return HandleNewsDetail::getHTMLDetail(*a.details, a.related.value_or(QList<NewsDetailRelatedModel>()),
                                               a.relatad.value_or(QList<NewsDetailRelatadModel>()), a.comment,
                                               hideColumn, scale);
    };
    return v;
}

// A column's article: the news page with the changes listed here. It pops one screen on back, uses
// a grey indicator and puts the favourite at the right edge. Only four page handlers are
// registered, so DingyueCallback, ToClassCallback and ToCommitCallback find none.
GeneralNewsDetailsController::Variant GeneralNewsDetailsController::Variant::column()
{
    Variant v = news();
    v.sendsDeviceId = false;
    v.sendsMt = false;
    v.alwaysHideColumn = true;
    v.keepsComments = false;
    v.back = Back::PopOne;
    v.refreshesColumnBox = false;
    v.handlers = QStringList{QStringLiteral("testObjcCallback"), QStringLiteral("NewsCallback"),
                             QStringLiteral("NewsAdCallback"), QStringLiteral("ShareCallback")};
    v.commentPoster = CommentPoster::ColumnNewsDetail;
    v.collectAtRightEdge = true;
    v.greyIndicator = true;
    v.rebuildsUnderRecommendation = true;
    return v;
}

// Its own page builder, given only the related list. Recommendations and comments are dropped on
// load, and only the top bar is built, which puts the favourite button there.
GeneralNewsDetailsController::Variant GeneralNewsDetailsController::Variant::redStar()
{
    Variant v;
    v.page = [](const NewsContentReply &a, bool hideColumn, double scale) {
        return HandleNewsDetail::getHTMLDetailVadOvovt(*a.details, a.related.value_or(QList<NewsDetailRelatedModel>()),
                                                       hideColumn, scale);
    };
    v.sendsDeviceId = false;
    v.keepsRecommendations = false;
    v.keepsComments = false;
    v.bars = Bars::TopOnly;
    v.handlers = QStringList{QStringLiteral("testObjcCallback"), QStringLiteral("NewsCallback"),
                             QStringLiteral("DingyueCallback"),  QStringLiteral("ToClassCallback"),
                             QStringLiteral("ShareCallback")};
    return v;
}

// A leader's biography, asked for with the get_leader_info action. It has no bars, so there is no
// text-size button and no guide. Its builder ignores the hide flag it is given and always passes
// true.
GeneralNewsDetailsController::Variant GeneralNewsDetailsController::Variant::biography()
{
    Variant v;
    v.page = [](const NewsContentReply &a, bool, double scale) {
        return HandleNewsDetail::getXZDetail(*a.details, a.related.value_or(QList<NewsDetailRelatedModel>()),
                                             a.relatad.value_or(QList<NewsDetailRelatadModel>()), a.comment, true,
                                             scale);
    };
    v.action = QStringLiteral("get_leader_info");
    v.alwaysHideColumn = true;
    v.bars = Bars::None;
    v.handlesAppearance = false;
    v.refreshesColumnBox = false;
    v.handlers = QStringList{QStringLiteral("testObjcCallback"), QStringLiteral("NewsCallback"),
                             QStringLiteral("NewsAdCallback"), QStringLiteral("ToCommitCallback")};
    return v;
}

// Without a Variant the screen shows plain news.
GeneralNewsDetailsController::GeneralNewsDetailsController(QObject *parent)
    : GeneralNewsDetailsController(Variant::news(), parent)
{
}

GeneralNewsDetailsController::GeneralNewsDetailsController(Variant variant, QObject *parent)
    : ViewController(parent), m_variant(std::move(variant))
{
}

GeneralNewsDetailsController::~GeneralNewsDetailsController() = default;

// The picture views as raw pointers; a view that has been deleted appears as null.
QList<ImageView *> GeneralNewsDetailsController::imageViews() const
{
    QList<ImageView *> out;
    for (const auto &v : m_imageViews)
        out << v.data();
    return out;
}

VideoPlayerViewController *GeneralNewsDetailsController::videoPlayer() const { return m_player; }

ArticleCommentBar *GeneralNewsDetailsController::commentBar() const { return m_commentBar; }

ActivityIndicator *GeneralNewsDetailsController::activityIndicator() const { return m_indicator; }

// A plain full-screen root; viewDidLoad fills it.
void GeneralNewsDetailsController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    root->setAutoFillBackground(true);
    setView(root);
}

// The order matters. The handlers need the web view buildBars makes, and must be in place before
// the page loads and calls them. The guide looks for the text-size button the bars made.
void GeneralNewsDetailsController::viewDidLoad()
{
    QWidget *root = view();
    buildBars(root);
    registerHandlers();
    showNewsDetail();
    showGuideOnce();
}

// Lays out one of three shapes. None gives the web view the whole root. TopAndBottom adds a
// 64-high bottom bar with the comment entry, comment list and favourite, and shortens the web view
// by BottomBarHeight. Any other value gives only a top bar, with back, share, text size and
// favourite.
void GeneralNewsDetailsController::buildBars(QWidget *root)
{
    const int w = root->width();
    if (m_variant.bars == Variant::Bars::None) {
        // The page alone; its host gives it its frame.
        m_web = WebView::create(root);
        m_web->setGeometry(0, 0, w, root->height());
        m_web->show();
        return;
    }
    const bool bottomBar = m_variant.bars == Variant::Bars::TopAndBottom;
    QWidget *top = filledView(root, QRect(0, 0, w, TopBarHeight), QColor(249, 249, 249));
    m_back = pictureButton(top, QStringLiteral("icon_a15"), false);
    // The back button sits at the left, 30 down and 45 wide whatever its picture.
    m_back->setGeometry(0, 30, 45, m_back->height());
    m_back->setTitleColor(Qt::white);
    connect(m_back, &Button::clicked, this, &GeneralNewsDetailsController::backHome);
    DesktopInput::markBack(m_back);
    m_share = pictureButton(top, QStringLiteral("icon_a20"), true);
    m_share->move(Screen::width() - 40, 30);
    m_share->setObjectName(QStringLiteral("share"));
    Accessible::setName(m_share, QStringLiteral("分享"));
    connect(m_share, &Button::clicked, this, &GeneralNewsDetailsController::shareAction);
    m_scale = pictureButton(top, QStringLiteral("AA"), true);
    Accessible::setName(m_scale, QStringLiteral("字号"));
    connect(m_scale, &Button::clicked, this, &GeneralNewsDetailsController::showZihao);
    // Ctrl+plus and Ctrl+minus change the text size as the chooser does.
    DesktopInput::setKeys(root, [this](QKeyEvent *key) {
        return ZihaoChooseView::chooseByKey(key, this, [this] { takePlace(); });
    });
    // The bar's bottom pixel row becomes its separator.
    line(top, TopBarHeight - 1, 1);

    // Each article screen keeps its own view (the profile is shared), so a screen opened over
    // this one never takes its page away.
    m_web = WebView::create(root);
    // The page fills from under the top bar down to the bottom bar, or to the screen's bottom when
    // there is none.
    m_web->setGeometry(0, TopBarHeight, w, Screen::height() - TopBarHeight - (bottomBar ? BottomBarHeight : 0));
    m_web->show();
    // geometry().bottom() is the last row inside the web view, so +1 puts the separator just under
    // it.
    line(root, m_web->geometry().bottom() + 1, 1);

    m_indicator = new ActivityIndicator(m_variant.greyIndicator ? ActivityIndicator::Style::Gray
                                                                : ActivityIndicator::Style::White, root);
    // The indicator shows at half opacity; the effect is parented to it and goes with it.
    auto *faded = new QGraphicsOpacityEffect(m_indicator);
    faded->setOpacity(0.5);
    m_indicator->setGraphicsEffect(faded);
    m_indicator->centreInParent();

    auto makeCollect = [this](QWidget *parent) {
        m_collectBtn = pictureButton(parent, QStringLiteral("live_collect"), false);
        m_collectBtn->setObjectName(QStringLiteral("favourite"));
        // Checked while the article is kept among the favourites.
        Accessible::setName(m_collectBtn, QStringLiteral("收藏"));
        Accessible::setToggle(m_collectBtn);
        m_collectBtn->setImage(DetailPictures::named(QStringLiteral("collect_over")), Button::Selected);
        connect(m_collectBtn, &Button::clicked, this, &GeneralNewsDetailsController::collectAction);
    };
    if (!bottomBar) {
        // The favourite sits in the top bar, the text size left of it.
        makeCollect(top);
        // The favourite goes 10 left of the share button's 40-point slot, and the text size 10
        // left of that, both gaps using the favourite's width. With a 26-wide favourite on a 375
        // screen that is x 299 and x 263.
        const int collectX = Screen::width() - 40 - 10 - m_collectBtn->width();
        m_collectBtn->move(collectX, m_share->geometry().center().y() - m_collectBtn->height() / 2);
        m_scale->move(collectX - 10 - m_collectBtn->width(), 32);
        for (Button *b : {m_share.data(), m_collectBtn.data(), m_scale.data(), m_back.data()})
            HitArea::extend(b);
        return;
    }
    // With a bottom bar the text size sits two share widths plus 30 from the right edge; with a
    // 30-wide share on a 375 screen, x 285.
    m_scale->move(w - 2 * m_share->width() - 30, 32);

    QWidget *bottom = filledView(root, QRect(0, m_web->geometry().bottom() + 1, w, 64), QColor(245, 245, 245));
    m_commentEntry = pictureButton(bottom, QStringLiteral("addComment"), true);
    Accessible::setName(m_commentEntry, QStringLiteral("写评论"));
    m_commentEntry->move(10, 11);
    connect(m_commentEntry, &Button::clicked, this, &GeneralNewsDetailsController::addCommentAction);
    m_commentList = pictureButton(bottom, QStringLiteral("comment_list"), true);
    Accessible::setName(m_commentList, QStringLiteral("评论"));
    // The list button sits 46 in from the right, 4 lower than the entry box.
    m_commentList->move(w - m_commentList->width() - 46, m_commentEntry->y() + 4);
    connect(m_commentList, &Button::clicked, this, &GeneralNewsDetailsController::entryCommentListAction);
    makeCollect(bottom);
    // collectAtRightEdge pins the favourite 10 from the right edge, level with the list button.
    // Otherwise it sits 10 right of the list button, centred on it vertically.
    if (m_variant.collectAtRightEdge)
        m_collectBtn->move(w - m_collectBtn->width() - 10, m_commentList->y());
    else
        m_collectBtn->move(m_commentList->geometry().right() + 1 + 10,
                           m_commentList->geometry().center().y() - m_collectBtn->height() / 2);
    // Small pictures, full places to tap.
    for (Button *b : {m_share.data(), m_scale.data(), m_back.data(), m_collectBtn.data(), m_commentList.data(),
                      m_commentEntry.data()})
        HitArea::extend(b);
}

void GeneralNewsDetailsController::registerHandlers()
{
    // The bridge is owned here and is released in teardown after the page is emptied.
    m_bridge = std::make_unique<BridgeCore>(*m_web, this);
    // Only handlers the Variant names are registered; the others are built and dropped, so a page
    // call to them finds no handler.
    auto add = [this](const QString &name, BridgeCore::Handler handler) {
        if (m_variant.handlers.contains(name))
            m_bridge->registerHandler(name, std::move(handler));
    };
    // Wraps a method taking an index. The page's data must read as a number through
    // pageSentNumber; otherwise the call is ignored.
    auto byIndex = [this](void (GeneralNewsDetailsController::*handler)(int)) {
        return [this, handler](const QJsonValue &data, const BridgeCore::Reply &) {
            if (const auto i = pageSentNumber(data))
                (this->*handler)(*i);
        };
    };
    add(QStringLiteral("testObjcCallback"), byIndex(&GeneralNewsDetailsController::showPicture));
    add(QStringLiteral("NewsCallback"), byIndex(&GeneralNewsDetailsController::openRelated));
    add(QStringLiteral("NewsAdCallback"), byIndex(&GeneralNewsDetailsController::openRecommendation));
    add(QStringLiteral("DingyueCallback"), [this](const QJsonValue &, const BridgeCore::Reply &) {
        // The box acts only while the article's column is not subscribed.
        if (m_article.details && m_article.details->ClassStore == 0)
            subscribeColumn();
    });
    add(QStringLiteral("ToCommitCallback"),
        [this](const QJsonValue &, const BridgeCore::Reply &) { entryCommentListAction(); });
    add(QStringLiteral("ToClassCallback"), [this](const QJsonValue &, const BridgeCore::Reply &) { openColumn(); });
    add(QStringLiteral("ShareCallback"), [this](const QJsonValue &data, const BridgeCore::Reply &) {
        Analytics::current().event(QStringLiteral("NewsDetailShare"));
        if (const auto target = pageSentNumber(data))
            shareTo(*target);
    });
    registerVariantHandlers(*m_bridge);
}

// The request form. zt carries the type only for topic items (newsItemType 1) and is "0"
// otherwise. deviceid and mt depend on the Variant. id and classid are left out when empty rather
// than sent blank, and the token comes from the stored preferences.
QVariantMap GeneralNewsDetailsController::articleForm(const QString &id, const QString &classId, qint64 type) const
{
    const QString device = DeviceIdentifiers::vendorId();
    QVariantMap form{
        {QStringLiteral("oauth_token"), Preferences::instance().string(QStringLiteral("token"))},
        {QStringLiteral("zt"), newsItemType == 1 ? QString::number(type) : QStringLiteral("0")},
        {QStringLiteral("action"), m_variant.action},
        {QStringLiteral("version"), QStringLiteral("3.9")},
        {QStringLiteral("DID"), device},
        // What the server expects of this app, whatever the desktop it runs on.
        {QStringLiteral("OS"), QStringLiteral("IOS")},
    };
    if (m_variant.sendsDeviceId)
        form.insert(QStringLiteral("deviceid"), device);
    if (m_variant.sendsMt)
        form.insert(QStringLiteral("mt"), QStringLiteral("1"));
    if (!id.isEmpty())
        form.insert(QStringLiteral("id"), id);
    if (!classId.isEmpty())
        form.insert(QStringLiteral("classid"), classId);
    return form;
}

void GeneralNewsDetailsController::showNewsDetail()
{
    // Online, the article always comes from the server; the reply itself fills the offline copy
    // when none is stored yet.
    if (NetRequestUtils::isConnectionAvailable()) {
        loadNewsDetail(newsid, classid, newsItemType);
        return;
    }
    // Offline: the stored copy alone, without the lists only a reply carries.
    const quint64 generation = ++m_generation;
    const auto classId = present(classid), newsId = present(newsid);
    QPointer<GeneralNewsDetailsController> self(this);
    // The store is read off the main thread. The screen is touched only back on the main thread,
    // through a QPointer that is null once the screen is gone.
    Dispatch::global([self, generation, classId, newsId] {
        const auto copy = NewsDetailDao::getNewsDetailByClassid(classId, newsId);
        // With no stored copy nothing is shown, and no notice is given.
        if (!copy)
            return;
        const NewsContentReply article = NewsContentReply::fromStoredCopy(*copy);
        Dispatch::main([self, generation, article] {
            if (self && generation == self->m_generation)
                self->showArticle(article);
        });
    });
}

void GeneralNewsDetailsController::loadNewsDetail(const QString &id, const QString &classId, qint64 type)
{
    // Each load takes a new generation, so the answer of an older load, such as a related article
    // tapped twice, is dropped when it arrives.
    const quint64 generation = ++m_generation;
    const QVariantMap form = articleForm(id, classId, type);
    const QString url = AppConfig::instance().contentScriptUrl();
    // m_loading is cleared only by the answer of the current generation.
    m_loading = true;
    QPointer<GeneralNewsDetailsController> self(this);
    Dispatch::network([self, generation, form, url, id, classId] {
        const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(url, form);
        const NewsContentReply article = NewsContentReply::fromReply(reply);
        // Only an accepted article is kept for offline reading, once, under the ids it was asked by.
        if (article.accepted && article.data && !NewsDetailDao::getNewsDetailByClassid(present(classId), present(id)))
            NewsDetailDao::saveNewsDetail(*article.data, present(classId), present(id));
        // The server's message is read whether or not the article came; on failure it becomes the
        // notice, or NotLoadedText when it is empty.
        const QString message = JsonView(reply).text(QStringLiteral("message"));
        Dispatch::main([self, generation, article, message] {
            if (!self || generation != self->m_generation)
                return;
            self->m_loading = false;
            if (article.accepted && article.details)
                self->showArticle(article);
            else
                self->showNotice(message.isEmpty() ? NotLoadedText : message);
        });
    });
}

void GeneralNewsDetailsController::showNotice(const QString &text)
{
    // Over the page, letting taps through: the bars still work.
    HudOverlay::showText(view(), text, NoticeMs);
}

void GeneralNewsDetailsController::showArticle(const NewsContentReply &article)
{
    if (!article.details)
        return;
    // Another article starts at its top.
    m_place.forget();
    m_article = article;
    // Variants that drop recommendations or comments clear them from the kept copy, so neither the
    // page nor openRecommendation sees them.
    if (!m_variant.keepsRecommendations)
        m_article.relatad.reset();
    if (!m_variant.keepsComments)
        m_article.comment.reset();
    initNewsDetailContent();
}

// Rebuilds the hidden picture views from the article's IMG list. m_viewOfPicture maps each IMG
// index to its view index, or to -1 when that picture has no address. For example, IMG addresses
// a, empty, b give m_photo [a, b] and m_viewOfPicture [0, -1, 1].
void GeneralNewsDetailsController::initNewsDetailContent()
{
    if (!m_article.details)
        return;
    // The previous article's views are deleted first, so view indexes start again from zero.
    for (const auto &v : std::as_const(m_imageViews))
        delete v.data();
    m_imageViews.clear();
    m_photo.clear();
    m_viewOfPicture.clear();
    const QPixmap placeholder = Images::named(QStringLiteral("bigplaceholder"));
    for (const NewsDetailImageModel &picture : m_article.details->IMG) {
        const QString url = text(picture.url);
        if (url.isEmpty()) {
            m_viewOfPicture << -1;
            continue;
        }
        m_viewOfPicture << int(m_photo.size());
        m_photo << url;
        // Hidden views that fetch the pictures; the photo browser opens from them.
        auto *image = new ImageView(view());
        image->hide();
        image->setContentMode(ImageView::ContentMode::AspectFill);
        image->setImageUrl(url, placeholder);
        m_imageViews << image;
    }
    m_detailIsStore = m_article.details->isStore;
    // The page is built at the text size kept in the preferences, which the chooser also writes.
    showWebViewContent(ZihaoChooseView::storedScale());
}

void GeneralNewsDetailsController::showWebViewContent(double scale)
{
    if (!m_article.details || !m_web)
        return;
    // The column box is hidden for variants that always hide it and for any item type other than
    // 0.
    BuiltPage::load(*m_web, m_variant.page(m_article, m_variant.alwaysHideColumn || newsItemType != 0, scale));
    if (!m_collectBtn)
        return;
    // Favourites are keyed by classid, newsid and a kind: topic_news for topic items and normal
    // otherwise, the same kind collectAction writes.
    const QString kind = newsItemType == 1 ? QStringLiteral("topic_news") : QStringLiteral("normal");
    // A stored favourite turns the button on and sets m_collected, which decides whether the next
    // tap adds or removes.
    if (NewsDetailCollectDao::getNewsDetailByClassid(present(classid), present(newsid), kind)) {
        m_collected = true;
        m_collectBtn->setSelected(true);
    }
}

bool GeneralNewsDetailsController::shouldStartLoad(WebView &, const QUrl &url, Navigation type)
{
    // The page is the app's own document and stays: the app's own loads go ahead, a reader's tap on
    // a web link opens that page in a new screen, one on a mail link the desktop's mail program,
    // and nothing else leaves the page.
    if (type == Navigation::Typed || type == Navigation::Other)
        return true;
    // A mail link goes to the mail program and the page stays; if openMail declines it, the checks
    // below treat it like any other link.
    if (type == Navigation::LinkClicked && UrlOpener::openMail(url))
        return false;
    if (type != Navigation::LinkClicked || !WebAddress::isOpenable(url))
        return false;
    auto *page = new ZaravevViewController;
    page->urllink = url.toString();
    pushOnNavigation(page);
    return false;
}

// Without a navigation controller the new screen is never shown, so it is deleted later rather
// than left behind.
void GeneralNewsDetailsController::pushOnNavigation(ViewController *screen)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

// Only a PopOne variant whose classFrom is "1" dismisses; every other case pops.
bool GeneralNewsDetailsController::backDismisses() const
{
    return m_variant.back == Variant::Back::PopOne && classFrom == QLatin1String("1");
}

// Back either dismisses, when backDismisses says so, or hides the bar and pops. PopOne variants
// and topic items pop one screen; the rest return to the navigation root.
void GeneralNewsDetailsController::backHome()
{
    if (backDismisses()) {
        dismissViewController(true);
        return;
    }
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    if (m_variant.back == Variant::Back::PopOne || newsItemType == 1)
        nav->popViewControllerAnimated(true);
    else
        nav->popToRootViewControllerAnimated(true);
}

// Each UserMgrInfo flag is read and cleared in one step with std::exchange, so each request acts
// on one appearance only: open the comment bar, toggle the favourite, or refresh the column box.
void GeneralNewsDetailsController::viewWillAppear(bool)
{
    if (!m_variant.handlesAppearance)
        return;
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    UserMgrInfo &flags = *UserMgrInfo::instance();
    if (std::exchange(flags.showComment, false))
        addCommentAction();
    if (std::exchange(flags.shoucangReload, false))
        collectAction();
    // The column's stored defults must read as 0 or 1. 1 sends the page dingyueSucess and 0 sends
    // dingyueCancel, and ClassStore follows so DingyueCallback knows the new state. A missing
    // column or any other value changes nothing.
    if (m_variant.refreshesColumnBox && std::exchange(flags.newsDetailColumnReload, false) && m_article.details) {
        const auto column = DBUtils::sharedManager()->getSingleColumnItemFromDB(m_article.details->ClassCn);
        bool readable = false;
        const int subscribed = column && column->defults ? column->defults->toInt(&readable) : -1;
        if (readable && (subscribed == 0 || subscribed == 1)) {
            m_bridge->callHandler(subscribed ? QStringLiteral("dingyueSucess") : QStringLiteral("dingyueCancel"),
                                  QString());
            m_article.details->ClassStore = subscribed;
        }
    }
}

void GeneralNewsDetailsController::viewWillDisappear(bool)
{
    // A guide left standing would point at a screen that is no longer in front.
    removeFromWindow();
}

void GeneralNewsDetailsController::showGuideOnce()
{
    // It points at the text-size button: a page without one (a leader's biography in its pane)
    // shows no guide, and leaves it for the first article the reader opens.
    Preferences &prefs = Preferences::instance();
    if (prefs.contains(GuideKey) || !m_scale)
        return;
    // The key is written before the guide is shown, so even a guide put away at once never shows
    // again.
    prefs.setString(GuideKey, QStringLiteral("1"));
    // The guide belongs to this screen: it slides in with it and goes when it goes.
    m_guideBackdrop = filledView(view(), view()->rect(), QColor(0, 0, 0, 153));
    // The guide is one button over the whole screen, as its words say: a tap anywhere on it puts
    // it away, and no tap on it is left for the page under it.
    std::optional<QPointF> ring;
    if (m_scale)
        ring = QRectF(m_scale->mapTo(view(), QPoint(0, 0)), m_scale->size()).center();
    m_guideView = new Button(m_guideBackdrop);
    m_guideView->setBackgroundImage(DetailPictures::guide(m_guideBackdrop->size(), ring));
    Accessible::setName(m_guideView, QStringLiteral("点这里调整正文字号，轻点任意处关闭")); // the words it draws
    m_guideView->setGeometry(m_guideBackdrop->rect());
    connect(m_guideView, &Button::clicked, this, &GeneralNewsDetailsController::removeFromWindow);
    // Escape puts the guide away as a tap on it does; the article stays.
    DesktopInput::setBack(m_guideBackdrop, [this] {
        removeFromWindow();
        return true;
    });
    m_guideBackdrop->show();
    m_guideBackdrop->raise();
    // Left alone, the guide also goes by itself after GuideMs.
    Scheduler::current().schedule(GuideMs, m_guideBackdrop, [this] { removeFromWindow(); });
}

// Puts the guide away. It is reached from a tap, Escape, the guide's timer, the screen going and
// teardown, and does nothing when no guide was made.
void GeneralNewsDetailsController::removeFromWindow()
{
    if (m_guideBackdrop) {
        // A guide that goes with the keyboard's focus on it (its time ran out, Escape) hands the
        // focus to the article's first control, not to the window where a reader hears nothing.
        QWidget *window = m_guideBackdrop->window();
        const bool focused = window && window->focusWidget() && m_guideBackdrop->isAncestorOf(window->focusWidget());
        m_guideBackdrop->hide();
        m_guideBackdrop->deleteLater();
        if (focused && KeyFocus::keyboardMode())
            KeyFocus::focusFirstIn(view());
    }
}

// Opens the text-size chooser, parented to this screen, and takes the reader's place before it
// covers the page. The leading :: names the chooser class, not this screen's method of the same
// name.
void GeneralNewsDetailsController::showZihao()
{
    new ::ZihaoChooseView(this);
    takePlace();
}

// The chooser's answer. Its position becomes a scale, which is stored as text in the preferences
// so storedScale finds it next time.
void GeneralNewsDetailsController::ZihaoChooseView(double position)
{
    m_webScale = ZihaoChooseView::scaleForPosition(int(position));
    Preferences::instance().setString(ZihaoChooseView::ScaleKey, ZihaoChooseView::storedText(m_webScale));
    // The page is built anew at the new size; once it has loaded and stands at that size, the
    // reader is put back at the place taken when the chooser opened (the chooser covers the page,
    // so it cannot move).
    m_place.restoreOnNextLoad();
    showWebViewContent(m_webScale);
}

// Both learn of the finished load; m_place puts the reader back only when restoreOnNextLoad asked
// for it.
void GeneralNewsDetailsController::didFinishLoad(WebView &view)
{
    BuiltPage::loadFinished(view);
    m_place.loadFinished(view);
}

void GeneralNewsDetailsController::didFailLoad(WebView &view, const QString &)
{
    BuiltPage::loadFailed(view);
}

// Without an article there is no page to take a place from, so a null view is passed.
void GeneralNewsDetailsController::takePlace()
{
    m_place.take(m_article.details ? m_web.data() : nullptr);
}

// Indexes come from the page. With a video, index 0 is the video and IMG picture k arrives as k+1;
// without one, indexes are IMG positions. For example, with a video, index 3 becomes IMG 2 and
// then its view through m_viewOfPicture. An IMG entry without an address maps to -1, and nothing
// opens.
void GeneralNewsDetailsController::showPicture(int index)
{
    if (!m_article.details)
        return;
    const QString video = text(m_article.details->videourl);
    if (index == 0 && !video.isEmpty()) {
        playVideo(video);
        return;
    }
    // The page counts pictures in `IMG`; pictures without an address have no view to show.
    const int picture = !video.isEmpty() && index > 0 ? index - 1 : index;
    const int position = m_viewOfPicture.value(picture, -1);
    if (position < 0 || position >= m_imageViews.size())
        return;
    // The browser gets every view and starts at the tapped one; a view deleted meanwhile gives an
    // empty entry rather than shifting the positions.
    QList<PhotoBrowser::Entry> entries;
    for (const auto &v : std::as_const(m_imageViews))
        entries << PhotoBrowser::Entry{v ? v->image() : QPixmap(), v.data(), v ? v->imageUrl() : QString()};
    auto *browser = new PhotoBrowser(entries, position);
    browser->show(view());
}

void GeneralNewsDetailsController::playVideo(const QString &address)
{
    // m_player keeps the latest player for videoPlayer(); the player is presented without
    // animation.
    auto *player = new VideoPlayerViewController(QUrl(address));
    m_player = player;
    // Only this screen's own player ends its playback.
    connect(player, &VideoPlayerViewController::playbackDidFinish, this, &GeneralNewsDetailsController::videoPlayOver);
    presentViewController(player, false);
}

void GeneralNewsDetailsController::videoPlayOver()
{
    // The phone turned its status bar back here; the window turns back to portrait by itself as
    // the landscape player goes, and the page under it was never laid out again.
}

// A related article loads into this same screen with the current item type, and supersedes any
// load still running. An index outside the list is ignored.
void GeneralNewsDetailsController::openRelated(int index)
{
    const auto &related = m_article.related;
    if (!related || index < 0 || index >= related->size())
        return;
    const NewsDetailRelatedModel &item = related->at(index);
    loadNewsDetail(text(item.ID), text(item.ClassID), newsItemType);
}

void GeneralNewsDetailsController::openRecommendation(int index)
{
    const auto &relatad = m_article.relatad;
    // Only a recommendation with an openable address opens; it opens in a new web-link screen.
    if (!relatad || index < 0 || index >= relatad->size() || !WebAddress::isOpenable(text(relatad->at(index).url)))
        return;
    auto *page = new ZaravevViewController;
    page->urllink = text(relatad->at(index).url);
    pushOnNavigation(page);
    if (m_variant.rebuildsUnderRecommendation) {
        // Coming back, the reader finds the article afresh at its top.
        QPointer<GeneralNewsDetailsController> self(this);
        Dispatch::main([self] {
            if (self)
                self->initNewsDetailContent();
        });
    }
}

// Opens the column's screen by name. The column is looked up by this screen's classid, while the
// new screen gets the article's ClassID and ClassCn. A flag of 1 counts as subscribed and passes
// the flag on. A missing column counts as not subscribed.
void GeneralNewsDetailsController::openColumn()
{
    if (!m_article.details || !m_article.details->ClassID)
        return;
    const auto column = DBUtils::sharedManager()->getSingleColumnItem(present(classid));
    Analytics::current().event(QStringLiteral("ClickNewsCollect"), column ? text(column->title) : QString());
    const bool always = column && column->flag && TextNumbers::leadingInt(*column->flag) == 1;
    const bool subscribed = column && TextNumbers::leadingInt(text(column->defults)) != 0;
    ViewController *page = ClassRegistry::create(QStringLiteral("DyNewsVController"));
    if (!page)
        return;
    page->setProperty("classid", text(m_article.details->ClassID));
    page->setProperty("headTitle", text(m_article.details->ClassCn));
    page->setProperty("defaults", subscribed || always ? QStringLiteral("1") : QStringLiteral("0"));
    page->setProperty("desc", column ? text(column->desc) : QString());
    page->setProperty("comeFrom", QStringLiteral("newsDetails"));
    if (always)
        page->setProperty("flag", text(column->flag));
    // Pushed on the shared slider's navigation when it has one, otherwise on this screen's; with
    // neither, the new screen is deleted.
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *nav = slider ? slider->navigationController() : nullptr;
    if (!nav)
        nav = navigationController();
    if (nav)
        nav->pushViewController(page, true);
    else
        page->deleteLater();
}

// The page's target: 0 is Sina, 1 a WeChat session and 2 the WeChat timeline, and any other number
// is ignored. Sina gets no title.
void GeneralNewsDetailsController::shareTo(int target)
{
    static const QList<ShareSheet::Service> targets{ShareSheet::Service::Sina, ShareSheet::Service::WechatSession,
                                                    ShareSheet::Service::WechatTimeline};
    if (!m_article.details || target < 0 || target >= targets.size())
        return;
    const ShareSheet::Service service = targets[target];
    // A service that cannot work here answers at once, before any picture is fetched for it.
    if (!ShareSheet::isAvailable(service)) {
        ShareSheet::showUnavailable(service, view());
        return;
    }
    const NewsDetailsModel &d = *m_article.details;
    ShareSheet::Content content;
    // The article's Content is Base64 text, decoded here, and text that does not decode shares as
    // empty. Line breaks are kept, unlike the share sheet in shareAction.
    content.text = PageShare::articleText(CommonFunc::textFromBase64String(text(d.Content)).value_or(QString()),
                                          text(d.Url), PageShare::LineBreaks::Keep);
    content.url = text(d.Url);
    content.defaultUrl = text(d.Url);
    content.title = target == 0 ? QString() : text(d.title);
    const QString picture = text(d.pic);
    // Without an article picture, the app's 57-point mark is sent at once.
    if (picture.isEmpty()) {
        content.image = DetailPictures::named(QStringLiteral("57-57.png")).toImage();
        ShareSheet::shareDirectly(service, content, view());
        return;
    }
    // Off the main thread: a picture that does not come still lets the share start, without it.
    PageShare::loadPicture(picture, this, [service, content](const QImage &image) mutable {
        content.image = image;
        ShareSheet::shareDirectly(service, content);
    });
}

// Toggles the favourite. m_collecting and the disabled button block a second tap until the store
// answers, and m_collected decides whether this tap removes or adds.
void GeneralNewsDetailsController::collectAction()
{
    if (!m_collectBtn || m_collecting)
        return;
    Analytics::current().event(QStringLiteral("ClickNewsCollect"));
    m_collecting = true;
    m_collectBtn->setEnabled(false);
    const bool removing = m_collected;
    const QString kind = newsItemType == 1 ? QStringLiteral("topic_news") : QStringLiteral("normal");
    // The article as it came, from a reply or from the offline copy: the favourites list shows
    // only favourites that carry it.
    const QJsonValue data = m_article.data ? QJsonValue(*m_article.data) : QJsonValue();
    QPointer<GeneralNewsDetailsController> self(this);
    // classid and newsid are copied into the task as they are now; the store is written off the
    // main thread.
    Dispatch::global([self, removing, kind, data, classId = classid, newsId = newsid] {
        const bool stored = removing ? NewsDetailCollectDao::deleteNewsDetailByClassid(classId, newsId)
                                     : NewsDetailCollectDao::saveNewsDetail(data, classId, newsId, kind, kind,
                                                                            QString(), QString());
        Dispatch::main([self, removing, stored] {
            if (self)
                self->collectWritten(removing, stored);
        });
    });
}

// m_collected changes only when the store reports success, so a failed write leaves the button as
// it was, and the toast names the failure.
void GeneralNewsDetailsController::collectWritten(bool removed, bool stored)
{
    m_collecting = false;
    if (stored)
        m_collected = !removed;
    if (!m_collectBtn)
        return; // the screen was taken down meanwhile
    const QString told = stored ? (removed ? QStringLiteral("取消收藏成功") : QStringLiteral("收藏成功"))
                                : (removed ? UncollectFailedText : CollectFailedText);
    ApplicationUtils::showToast(view(), told);
    m_collectBtn->setSelected(m_collected);
    m_collectBtn->setEnabled(true);
}

void GeneralNewsDetailsController::entryCommentListAction()
{
    if (!m_article.details)
        return;
    // The comment list is created by name. newsType 200 and pushType 2 are passed as they stand,
    // and clickFrom is topic for topic items, comment otherwise.
    ViewController *list = ClassRegistry::create(QStringLiteral("Zorvzixunpinglun"));
    if (!list)
        return;
    list->setProperty("Titlename", text(m_article.details->title));
    list->setProperty("Id", text(m_article.details->ID));
    list->setProperty("classid", text(m_article.details->ClassID));
    list->setProperty("clickFrom", newsItemType == 1 ? QStringLiteral("topic") : QStringLiteral("comment"));
    list->setProperty("newsType", QStringLiteral("200"));
    list->setProperty("pushType", QStringLiteral("2"));
    pushOnNavigation(list);
}

void GeneralNewsDetailsController::addCommentAction()
{
    // The bar is made once and reused. It gets commentDraft as a callback rather than a fixed
    // draft, so the ids come from whatever article is shown when it asks.
    if (!m_commentBar)
        m_commentBar = new ArticleCommentBar(view(), m_variant.commentPoster, [this] { return commentDraft(); }, this);
    m_commentBar->open();
}

void GeneralNewsDetailsController::clickBtnBackgroundBlock()
{
    // A tap on the backdrop closes the comment bar when one was made.
    if (m_commentBar)
        m_commentBar->close();
}

// The ids to comment under: the article's ID and ClassID once it is loaded, otherwise the draft's
// defaults, and topic for item type 1.
CommentDraft GeneralNewsDetailsController::commentDraft() const
{
    CommentDraft draft;
    if (m_article.details) {
        draft.tid = m_article.details->ID;
        draft.classid = m_article.details->ClassID;
    }
    draft.topic = newsItemType == 1;
    return draft;
}

// The general share sheet. It shares the text with line breaks removed and the app's own picture
// rather than the article's. The link is the copy text and is also saved under copyurl in the
// preferences. The indicator runs around the call that shows the sheet.
void GeneralNewsDetailsController::shareAction()
{
    Analytics::current().event(QStringLiteral("NewsNavShare"));
    if (!m_article.details)
        return;
    if (m_indicator)
        m_indicator->startAnimating();
    const NewsDetailsModel &d = *m_article.details;
    const QString link = text(d.Url);
    ShareSheet::Content content;
    content.text = PageShare::articleText(CommonFunc::textFromBase64String(text(d.Content)).value_or(QString()), link,
                                          PageShare::LineBreaks::Remove);
    content.image = PageShare::appPicture();
    content.title = text(d.title);
    content.url = link;
    content.defaultUrl = link;
    Preferences::instance().setString(QStringLiteral("copyurl"), link);
    content.copyText = link;
    ShareSheet::show(content, view());
    if (m_indicator)
        m_indicator->stopAnimating();
}

void GeneralNewsDetailsController::subscribeColumn()
{
    if (!m_article.details)
        return;
    QPointer<GeneralNewsDetailsController> self(this);
    // On success the page is told dingyueSucess, provided the screen and its bridge still exist.
    ColumnSubscription::subscribe(classid, *m_article.details, view(), AppWindow::instance(), [self] {
        if (self && self->m_bridge)
            self->m_bridge->callHandler(QStringLiteral("dingyueSucess"), QString());
    });
}

// Takes the screen down. The generation bump drops every answer still on its way, then the comment
// bar and guide go, the page is emptied, and the bridge is released last.
void GeneralNewsDetailsController::teardown()
{
    ++m_generation;
    delete m_commentBar.data();
    removeFromWindow();
    if (m_web)
        m_web->loadHtml(QString());
    m_bridge.reset();
}
