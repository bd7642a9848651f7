/*
 * Shows one item's comments in one of two modes. BoardMode reads and posts through
 * PoliticsManager; any other set mode uses the content script's form post. Pages load on the
 * network thread through Dispatch::network and come back through Dispatch::main. A generation
 * counter, raised by every first-page load, lets replies for an older list be dropped. m_rows
 * holds CommentItem or PoliticsCommentModel rows, deduplicated by identityOf as pages arrive.
 * Posting raises a message input view over a dimming block, and ExitEdit puts both away after
 * taps, when the keyboard hides, when the screen disappears, and when it is left.
 */
#include "viewers/Zorvzixunpinglun.h"

#include "net/CommentPost.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "net/PoliticsManager.h"
#include "net/RequestFields.h"
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "utils/DateHelpers.h"
#include "viewers/ZorvPinglunCell.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

// Lets ClassRegistry make this screen from its class name.
static const ClassRegistry::Registration<Zorvzixunpinglun> registrationZorvzixunpinglun;

namespace {

// The red used for the 原文 button's title and border.
const QColor kAccent(231, 0, 18);

QString withoutLineBreaks(QString text)
{
    // Removes carriage returns, line feeds, and the Unicode line and paragraph separators. The
    // expression is built once, on first call.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    return text.remove(breaks);
}

// Reads a stored preference. The keys used here are token, locality, photo and UserName.
QString prefText(const char *key) { return Preferences::instance().string(QString::fromLatin1(key)); }

// A comment's author and text as the list shows and measures them.
QString authorOf(const Zorvzixunpinglun::Row &row)
{
    // Both row types have author and content fields, so one generic visitor reads either type.
    return ShownText::bounded(std::visit([](const auto &r) -> const std::optional<QString> & { return r.author; }, row));
}

QString contentOf(const Zorvzixunpinglun::Row &row)
{
    return ShownText::bounded(std::visit([](const auto &r) -> const std::optional<QString> & { return r.content; }, row));
}

// The comment as its row draws it, on one run of lines.
QString shownContentOf(const Zorvzixunpinglun::Row &row) { return withoutLineBreaks(contentOf(row)); }

QString timeText(const std::optional<QString> &seconds)
{
    if (!seconds)
        return QString();
    // The stored time is epoch seconds kept as text. It is read through TextNumbers::leadingInt
    // and shown relative to now; a missing time shows nothing.
    return DateCommon::stringTimesAgo(QDateTime::fromSecsSinceEpoch(TextNumbers::leadingInt(*seconds)));
}

// What makes one comment: the forum's post id for news, the board's comment id on its item. A row
// without one (the reader's own just posted, say) is never taken for another.
std::optional<QStringList> identityOf(const Zorvzixunpinglun::Row &row)
{
    if (const auto *news = std::get_if<CommentItem>(&row)) {
        if (!news->pid || news->pid->isEmpty())
            return std::nullopt;
        return QStringList{*news->pid};
    }
    const auto &board = std::get<PoliticsCommentModel>(row);
    if (!board.cmtid || board.cmtid->isEmpty())
        return std::nullopt;
    // Board comments also carry the item id and isNews, so the same cmtid on different items stays
    // distinct. Missing parts read as empty.
    return QStringList{*board.cmtid, board.id.value_or(QString()), board.isNews.value_or(QString())};
}

// The rows of `page` that are neither in `listed` nor earlier in the page. Pages are asked by
// number, so a comment posted since the last page pushes the page boundary back by one row.
Zorvzixunpinglun::Rows unlisted(const Zorvzixunpinglun::Rows &listed, const Zorvzixunpinglun::Rows &page)
{
    // The listed rows seed the set. For example, listed A, B and a page of B, C, C leave only C.
    QSet<QStringList> seen;
    for (const Zorvzixunpinglun::Row &row : listed)
        if (const auto id = identityOf(row))
            seen.insert(*id);
    Zorvzixunpinglun::Rows rows;
    for (const Zorvzixunpinglun::Row &row : page) {
        const auto id = identityOf(row);
        if (id && seen.contains(*id))
            continue;
        // A row with no identity is never recorded as seen, so every such row is kept.
        if (id)
            seen.insert(*id);
        rows.append(row);
    }
    return rows;
}

// Wraps each record in the Row variant as whichever alternative T is.
template <typename T>
Zorvzixunpinglun::Rows rowsOf(const QList<T> &records)
{
    Zorvzixunpinglun::Rows rows;
    rows.reserve(records.size());
    for (const T &r : records)
        rows.append(r);
    return rows;
}

}

// What a page load needs of the screen, read on the main thread.
struct Zorvzixunpinglun::PageRequest
{
    // Copied into the network task, so the load reads no member of the screen off the main thread.
    std::optional<QString> mode, itemId, classid, isNews;
    QString token;
    qint64 page = 0;
    qint64 limit = PageLimit;
    bool topic = false;
};

struct Zorvzixunpinglun::PostRequest
{
    // board picks PoliticsManager. Otherwise only form is sent, built on the main thread from the
    // screen's ids.
    bool board = false;
    std::optional<QString> itemId, isNews;
    QString content;
    QVariantMap form; // news mode
};

Zorvzixunpinglun::Zorvzixunpinglun(QObject *parent) : BaseViewController(parent) {}

Zorvzixunpinglun::~Zorvzixunpinglun() { delete m_myMsgInputView; }

void Zorvzixunpinglun::setTitlename(const QString &v)
{
    // Stored even before the views exist. createViews shows it, and later calls update the label
    // directly.
    m_Titlename = v;
    if (m_PinlunTitle)
        m_PinlunTitle->setText(ShownText::bounded(v));
}

// Building --------------------------------------------------------------------------------------

void Zorvzixunpinglun::createViews()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int w = root->width();
    const int h = Screen::height();

    m_navigationBarBackImageView = new ImageView(root);
    // A 64-point grey band across the top stands in for the navigation bar, which this screen
    // hides.
    m_navigationBarBackImageView->setGeometry(0, 0, w, 64);
    m_navigationBarBackImageView->setBackgroundColor(QColor(248, 248, 248));
    // The band is the screen's bar: a back arrow (a whole 44-point target) and the title.
    m_barBackButton = new Button(root);
    m_barBackButton->setImage(Images::named(QStringLiteral("icon_a15")));
    m_barBackButton->setGeometry(0, BarItemsTop, BarTarget, BarTarget);
    DesktopInput::markBack(m_barBackButton);
    m_barTitle = new Label(QStringLiteral("评论"), root);
    setProperty("qiyuBarTitle", m_barTitle->text()); // what a screen reader says as the list opens
    // Sits between two 44-point spans, so the title stays centred while the back button takes the
    // left one.
    m_barTitle->setGeometry(BarTarget, BarItemsTop, w - 2 * BarTarget, BarTarget);
    m_barTitle->setAlignment(Qt::AlignCenter);
    m_barTitle->setTextColor(Qt::black);
    QFont barFont = m_barTitle->font();
    barFont.setPixelSize(18);
    m_barTitle->setFont(barFont);

    m_PinlunTitle = new Label(root);
    // The item's title fills the space from the band's bottom at 64 down to where the list starts.
    m_PinlunTitle->setGeometry(0, 64, w, ListTop - 64);
    m_PinlunTitle->setBackgroundColor(Qt::white);
    m_PinlunTitle->setNumberOfLines(2);
    m_PinlunTitle->setContentsMargins(10, 0, 10, 0);
    QFont titleFont = m_PinlunTitle->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_PinlunTitle->setFont(titleFont);
    m_PinlunTitle->setText(ShownText::bounded(Titlename()));

    m_tableView = new TableView(TableView::Style::Plain, root);
    // Down to the comment bar: the last row the list shows is never cut off above the bar.
    const int barTop = h - (h == 480 ? 40 : BottomBarHeight);
    m_tableView->setGeometry(0, ListTop, Screen::width(), barTop - ListTop);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setAllowsSelection(false);
    // cellForRow dequeues by this identifier and casts the result to ZorvPinglunCell, so only this
    // factory should be registered under it.
    m_tableView->registerCell(ZorvPinglunCell::Identifier, [] { return new ZorvPinglunCell; });

    auto *line = new ImageView(Images::named(QStringLiteral("bor_a1")), root);
    line->setGeometry(10, ListTop, 300, 1);

    auto *bottom = new QWidget(root);
    bottom->setGeometry(0, barTop, w, BottomBarHeight);
    fillBackground(bottom, QColor(245, 245, 245));
    const QPixmap field = Images::named(QStringLiteral("commentlist_add"));
    m_addButton = new Button(bottom);
    m_addButton->setBackgroundImage(field);
    Accessible::setName(m_addButton, QStringLiteral("写评论"));
    // Leaves 60 points on the right for the 原文 button. Its height is the field picture's height.
    m_addButton->setGeometry(5, 8, Screen::width() - 60, Images::pointSize(field).height());
    const int backHeight = Images::pointSize(Images::named(QStringLiteral("yuanwen"))).height() - 5;
    m_backButton = new Button(bottom);
    m_backButton->setTitle(QStringLiteral("原文"));
    m_backButton->setTitleColor(kAccent);
    m_backButton->setTitleFont(Fonts::system(14));
    m_backButton->setCornerRadius(5);
    m_backButton->setBorder(1, kAccent);
    // Centred vertically on the comment box, 5 points shorter than the yuanwen picture, 40 points
    // wide and 55 points in from the right edge.
    m_backButton->setGeometry(w - 55, m_addButton->geometry().center().y() - backHeight / 2, 40, backHeight);
    // The small "原文" box gets a full place to tap, as does the comment box.
    HitArea::extend(m_backButton);
    HitArea::extend(m_addButton);

    m_noneimage = new ImageView(Images::named(QStringLiteral("nocomment")), root);
    m_noneimage->sizeToFit();
    // Centred in the root, and shown only when a first-page load leaves no rows listed.
    m_noneimage->move((w - m_noneimage->width()) / 2, (root->height() - m_noneimage->height()) / 2);
    m_noneimage->hide();

    // Covers the list while the comment bar is up; a tap on it puts the bar away.
    m_btnBlock = new QWidget(root);
    m_btnBlock->setGeometry(root->rect());
    m_btnBlock->setAttribute(Qt::WA_StyledBackground);
    m_btnBlock->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 60);"));
    Accessible::setRole(m_btnBlock, QAccessible::Button);
    Accessible::setName(m_btnBlock, QStringLiteral("收起评论框"));
    // A screen reader's press does what a tap does.
    Accessible::setPress(m_btnBlock, [this] { ExitEdit(); });
    m_btnBlock->hide();
    KeyFocus::markBackdrop(m_btnBlock);

    // Made before the first tap. AddPinlun makes another when none is held.
    m_myMsgInputView = UIMessageInputView::messageInputViewWithType(0);
    // A hidden cell used only to measure row heights in heightForRow.
    m_tempCell = new ZorvPinglunCell(root);
    m_tempCell->resize(m_tableView->width(), ZorvPinglunCell::BaseHeight);
    m_tempCell->hide();

    // Starts with no rows, nothing loading, and no further pages until the first page says
    // otherwise.
    m_isLoading = false;
    m_isCanLoadMore = false;
    m_rows.clear();
}

void Zorvzixunpinglun::createEvents()
{
    connect(m_addButton, &Button::clicked, this, &Zorvzixunpinglun::AddPinlun);
    connect(m_backButton, &Button::clicked, this, &Zorvzixunpinglun::Back);
    connect(m_barBackButton, &Button::clicked, this, &Zorvzixunpinglun::Back);
    // Only a right swipe acts, as handled in handleSwipeFrom.
    auto *swipe = new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Right | SwipeGestureRecognizer::Left);
    connect(swipe, &SwipeGestureRecognizer::swiped, this, &Zorvzixunpinglun::handleSwipeFrom);
    auto *blockTap = new TapGestureRecognizer(m_btnBlock);
    connect(blockTap, &TapGestureRecognizer::tapped, this, &Zorvzixunpinglun::ExitEdit);
    // Whenever the keyboard hides, the bar and the block go too. The token is kept so
    // destroyEvents can remove the observer.
    m_keyboardObserver = NotificationCenter::instance().addObserver(Keyboard::WillHideNotification, this,
                                                                    [this](const Notification &) { ExitEdit(); });
}

void Zorvzixunpinglun::destroyEvents()
{
    NotificationCenter::instance().removeObserver(m_keyboardObserver);
}

void Zorvzixunpinglun::loadDataSource()
{
    // Loading starts by putting the header into its refreshing state. reloadFirstPage(true) is
    // what the header's refreshRequested runs.
    m_header = new RefreshHeader(m_tableView);
    m_currentPage = startPage();
    connect(m_header, &RefreshHeader::refreshRequested, this, [this] { reloadFirstPage(true); });
    m_footer = new LoadMoreFooter(m_tableView);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &Zorvzixunpinglun::footerLoadMore);
    m_header->beginRefreshing();
}

void Zorvzixunpinglun::setNavigationBarHidden(bool hidden)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(hidden);
}

void Zorvzixunpinglun::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Hidden again on each appearance and after it, because this screen draws its own band and
    // back button.
    setNavigationBarHidden(true);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view()->setPalette(palette);
}

void Zorvzixunpinglun::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    setNavigationBarHidden(true);
}

void Zorvzixunpinglun::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Leaves no comment bar open on a screen that is no longer shown.
    ExitEdit();
}

void Zorvzixunpinglun::teardown()
{
    // Only a loaded view can have the comment bar up.
    if (isViewLoaded())
        ExitEdit();
    delete m_myMsgInputView;
    BaseViewController::teardown();
}

// Loading ---------------------------------------------------------------------------------------

Zorvzixunpinglun::PageRequest Zorvzixunpinglun::pageRequest(qint64 page) const
{
    // Everything a load needs is copied here on the main thread, including the stored token. topic
    // marks lists opened from a topic.
    PageRequest r;
    r.mode = m_newsType;
    r.itemId = m_Id;
    r.classid = m_classid;
    r.isNews = m_isNews;
    r.token = prefText("token");
    r.page = page;
    r.topic = m_clickFrom == QLatin1String("topic");
    return r;
}

std::optional<Zorvzixunpinglun::Rows> Zorvzixunpinglun::loadPage(const PageRequest &r)
{
    // With no mode set, nothing is loaded and the result counts as a failed load.
    if (!r.mode)
        return std::nullopt;
    if (*r.mode == BoardMode) {
        // Board pages go by item id and isNews; the classid is not sent.
        const auto comments = PoliticsManager().loadPoliticsComments(r.itemId, r.isNews, r.page, r.limit);
        return comments ? std::optional(rowsOf(*comments)) : std::nullopt;
    }
    QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_news_reply")},
        {QStringLiteral("oauth_token"), r.token},
        {QStringLiteral("page"), QString::number(r.page)},
        {QStringLiteral("limit"), QString::number(r.limit)},
        {QStringLiteral("deviceid"), RequestFields::deviceId()},
        {QStringLiteral("cityname"), prefText("locality")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("type"), r.topic ? QStringLiteral("1") : QStringLiteral("0")},
    };
    RequestFields::putWhenSet(form, {{"aid", r.itemId}, {"classid", r.classid}});
    // Posts the form to the content script and parses the reply into comment items. A reply that
    // fails to parse gives nothing.
    const auto comments = DictionaryToModelParse::DictToModel_CommentListData(
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form));
    return comments ? std::optional(rowsOf(*comments)) : std::nullopt;
}

std::optional<Zorvzixunpinglun::Rows> Zorvzixunpinglun::loadCommentsListData(const std::optional<QString> &itemId,
                                                                           const QString &token, qint64 page,
                                                                           qint64 limit,
                                                                           const std::optional<QString> &mode) const
{
    // Starts from the screen's own request and replaces its id, token, limit and mode with the
    // arguments.
    PageRequest r = pageRequest(page);
    r.itemId = itemId;
    r.token = token;
    r.limit = limit;
    r.mode = mode;
    return loadPage(r);
}

void Zorvzixunpinglun::reloadFirstPage(bool fromHeader)
{
    if (m_noneimage)
        m_noneimage->hide();
    // Each first-page load raises the generation, so every page started before it compares unequal
    // and is dropped.
    const quint64 generation = ++m_generation;
    const PageRequest request = pageRequest(startPage());
    // The QPointer makes a reply for a closed screen do nothing.
    QPointer<Zorvzixunpinglun> self(this);
    Dispatch::network([self, request, generation, fromHeader] {
        const std::optional<Rows> rows = loadPage(request);
        Dispatch::main([self, rows, generation, fromHeader] {
            if (self)
                self->applyFirstPage(generation, rows, fromHeader);
        });
    });
}

void Zorvzixunpinglun::headerRefresh()
{
    if (m_header)
        m_header->beginRefreshing();
}

void Zorvzixunpinglun::applyFirstPage(quint64 generation, const std::optional<Rows> &rows, bool fromHeader)
{
    // A stale first page still ends the header's refresh below.
    if (generation == m_generation) {
        // A failed or empty load keeps the rows already shown. The list is redrawn either way, and
        // the empty picture shows only when nothing is listed.
        if (rows && !rows->isEmpty()) {
            // Deduplicating against an empty list still drops repeats within the page.
            m_rows = unlisted({}, *rows);
            m_currentPage = startPage() + 1;
            // Only a full page of PageLimit rows means another page may follow. A shorter page
            // ends paging.
            m_isCanLoadMore = rows->size() >= PageLimit;
        }
        m_tableView->reloadData();
        m_noneimage->setVisible(m_rows.isEmpty());
    }
    if (fromHeader)
        m_header->endRefreshing();
}

void Zorvzixunpinglun::footerLoadMore()
{
    // Only one next page loads at a time. m_isLoading is cleared in applyNextPage or
    // showNoMoreData.
    if (m_isLoading)
        return;
    m_isLoading = true;
    if (m_footer && !m_footer->isRefreshing())
        m_footer->beginRefreshing(); // started by code rather than by the reader's scroll
    // With no more pages known, no request goes out, but the footer still stops and the no-more
    // notice shows.
    if (!m_isCanLoadMore) {
        showNoMoreData();
        return;
    }
    // Off the main thread; a page that comes back after the list started again is dropped.
    const quint64 generation = m_generation;
    const PageRequest request = pageRequest(m_currentPage);
    QPointer<Zorvzixunpinglun> self(this);
    Dispatch::network([self, request, generation] {
        const std::optional<Rows> rows = loadPage(request);
        Dispatch::main([self, rows, generation] {
            if (self)
                self->applyNextPage(generation, rows);
        });
    });
}

void Zorvzixunpinglun::applyNextPage(quint64 generation, const std::optional<Rows> &rows)
{
    // A page for an older list is thrown away, but the loading flag and the footer are still
    // reset.
    if (generation != m_generation) {
        m_isLoading = false;
        m_footer->endRefreshing();
        return;
    }
    // Appends only rows not yet listed and redraws. A failed load appends nothing.
    initVideoCommentList(rows);
    // Whether more may come goes by the rows received, listed before or not: a page of comments
    // already listed still moves on to the next.
    if (rows && !rows->isEmpty()) {
        ++m_currentPage;
        m_isCanLoadMore = rows->size() >= PageLimit;
        // The footer stops refreshing after DoneDelayMs rather than at once.
        Dispatch::mainAfter(DoneDelayMs, [this] { doneWithView(); }, this);
        m_isLoading = false;
        return;
    }
    // A failed or empty page leaves m_isCanLoadMore and m_currentPage as they were, so the next
    // pull asks for the same page again.
    showNoMoreData();
}

void Zorvzixunpinglun::showNoMoreData()
{
    Dispatch::mainAfter(DoneDelayMs, [this] { doneWithView(); }, this);
    // Hides any notice still showing so the no-more text does not stack on it.
    HudOverlay::hideAll(view());
    HudOverlay::showText(view(), QStringLiteral("没有更多数据"), NoMoreDataMs, NoMoreDataMargin, NoMoreDataOffset);
    m_isLoading = false;
}

void Zorvzixunpinglun::initVideoCommentList(const std::optional<Rows> &list)
{
    if (list)
        m_rows.append(unlisted(m_rows, *list));
    m_tableView->reloadData();
}

void Zorvzixunpinglun::doneWithView()
{
    m_tableView->reloadData();
    m_footer->endRefreshing();
}

// Rows ------------------------------------------------------------------------------------------

int Zorvzixunpinglun::numberOfRows(TableView *, int) { return int(m_rows.size()); }

TableViewCell *Zorvzixunpinglun::cellForRow(TableView *table, const IndexPath &index)
{
    // The identifier's factory makes only ZorvPinglunCell, which the cast relies on.
    auto *cell = static_cast<ZorvPinglunCell *>(table->dequeueReusableCell(ZorvPinglunCell::Identifier));
    fillCell(cell, m_rows.at(index.row));
    return cell;
}

void Zorvzixunpinglun::fillCell(ZorvPinglunCell *cell, const Row &row) const
{
    // user_a1 is the picture for anyone without one of their own.
    const QPixmap anonymous = Images::named(QStringLiteral("user_a1"));
    cell->lbName()->setText(authorOf(row));
    cell->lbContent()->setText(shownContentOf(row));
    cell->userHeader()->setClipsToBounds(true);
    if (const auto *news = std::get_if<CommentItem>(&row)) {
        // Sets the reader's own picture, though the cell keeps it hidden: the stored photo when
        // ChekInfo is true, otherwise the anonymous picture.
        if (AppDelegate::ChekInfo())
            cell->readerPicture()->setImageUrl(prefText("photo"), anonymous);
        else
            cell->readerPicture()->setImage(anonymous);
        if (news->avatar && !news->avatar->isEmpty())
            cell->userHeader()->setImageUrl(*news->avatar, Images::named(QStringLiteral("placeholder")));
        else
            cell->userHeader()->setImage(anonymous);
        // A radius of 17 is half the 34-point side, so news avatars show as circles.
        cell->userHeader()->setCornerRadius(17);
        cell->lbTime()->setText(timeText(news->dateline));
    } else {
        const auto &board = std::get<PoliticsCommentModel>(row);
        cell->userHeader()->setImage(anonymous);
        cell->lbTime()->setText(timeText(board.time));
    }
    // Sizes the cell to the text just set, capped at 3000 points.
    cell->initLblContent();
}

void Zorvzixunpinglun::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    // Lets keyboard users tab onto each row as it comes into view.
    cell->setFocusPolicy(Qt::TabFocus);
}

int Zorvzixunpinglun::heightForRow(TableView *table, const IndexPath &index)
{
    // Measured as the row will draw it: at the row's width, without the line breaks the row drops.
    m_tempCell->resize(table->width(), m_tempCell->height());
    // 48 points above the text's height: text 40 points tall gives an 88-point row. The cap here
    // is 5000, not the 3000 initLblContent uses.
    return m_tempCell->contentHeight(shownContentOf(m_rows.at(index.row)), 5000) + 48;
}

// Posting ---------------------------------------------------------------------------------------

void Zorvzixunpinglun::AddPinlun()
{
    // The dimming block goes up first, so taps on the list close the bar instead of reaching the
    // rows.
    m_btnBlock->show();
    m_btnBlock->raise();
    if (!m_myMsgInputView)
        m_myMsgInputView = UIMessageInputView::messageInputViewWithType(0);
    m_myMsgInputView->setIsAlwaysShow(true);
    // Sent text comes back through messageInputViewSendText.
    m_myMsgInputView->setDelegate(this);
    m_myMsgInputView->prepareToShow();
    m_myMsgInputView->notAndBecomeFirstResponder();
}

void Zorvzixunpinglun::messageInputViewSendText(UIMessageInputView *, const QString &text)
{
    // The bar closes whatever was typed. Blank text only shows the notice.
    ExitEdit();
    // Text of only spaces or line breaks counts as empty.
    if (text.trimmed().isEmpty()) {
        HudOverlay::showPicture(view(), Images::named(QStringLiteral("cuowu.png")), QStringLiteral("请输入评论内容"),
                                EmptyCommentMs);
        return;
    }
    addCommentsToWeb(m_Id, text, m_newsType);
}

void Zorvzixunpinglun::addCommentsToWeb(const std::optional<QString> &itemId, const QString &content,
                                        const std::optional<QString> &mode)
{
    PostRequest post;
    // Only a mode equal to BoardMode picks the board. An unset mode posts through the news form.
    post.board = mode == BoardMode;
    post.itemId = itemId;
    post.isNews = m_isNews;
    post.content = content;
    if (!post.board) {
        // Built here on the main thread, since it reads the classid and clickFrom.
        post.form = CommentPost::form(CommentPoster::CommentList,
                                      {itemId, m_classid, content, m_clickFrom == QLatin1String("topic")});
    }
    HudOverlay *progress = HudOverlay::showProgress(view());
    QPointer<HudOverlay> progressGuard(progress);
    QPointer<Zorvzixunpinglun> self(this);
    Dispatch::network([self, post, progressGuard] {
        const std::optional<CommenReturnData> reply =
            post.board ? PoliticsManager().addPoliticsComment(post.itemId, post.isNews, post.content)
                       : CommentPost::send(post.form);
        Dispatch::main([self, post, reply, progressGuard] {
            // The progress overlay goes whether or not the screen still exists. Through the
            // QPointer, deleting an overlay that is already gone does nothing.
            delete progressGuard.data();
            if (self)
                self->postAnswered(post, reply);
        });
    });
}

void Zorvzixunpinglun::postAnswered(const PostRequest &post, const std::optional<CommenReturnData> &reply)
{
    const QPixmap ok = Images::named(QStringLiteral("commentok"));
    // A refused post shows the server's own message.
    if (!reply || !reply->succeeded()) {
        // Nothing came back at all: say so rather than showing an empty box. The text goes back
        // into the bar so the reader can send it again.
        HudOverlay::showText(view(), reply ? reply->message : QStringLiteral("当前网络异常，请检查网络设置"),
                             PostResultMs);
        if (m_myMsgInputView)
            m_myMsgInputView->restoreUnsentText(post.content);
        return;
    }
    if (m_myMsgInputView)
        m_myMsgInputView->clearSentText(post.content);
    // Board comments wait for review, so the list reloads from the server instead of showing the
    // post.
    if (post.board) {
        HudOverlay::showPicture(view(), ok, QStringLiteral("评论成功，审核通过后可见"), PostResultMs);
        // false, because the header did not start this load, so it is not told to end.
        reloadFirstPage(false);
        return;
    }
    HudOverlay::showPicture(view(), ok, QStringLiteral("评论成功"), PostResultMs);
    // Shown at once at the top, built from the stored user name and photo. It has no pid, so
    // deduplication never matches it.
    CommentItem mine;
    const QString name = prefText("UserName");
    mine.author = name.isEmpty() ? QStringLiteral("栖屿用户") : name;
    mine.dateline = QString::number(QDateTime::currentSecsSinceEpoch());
    mine.content = withoutLineBreaks(post.content);
    mine.avatar = prefText("photo");
    m_rows.prepend(mine);
    m_noneimage->hide();
    m_tableView->reloadData();
    // The delegate gets the new count, the number of rows now listed, only if it has a
    // setCommetCount(QString) method Qt can invoke.
    if (m_delegate && m_delegate->metaObject()->indexOfMethod("setCommetCount(QString)") >= 0)
        QMetaObject::invokeMethod(m_delegate, "setCommetCount", Q_ARG(QString, QString::number(m_rows.size())));
}

// Leaving ---------------------------------------------------------------------------------------

void Zorvzixunpinglun::Back()
{
    ExitEdit();
    delete m_myMsgInputView;
    setNavigationBarHidden(true);
    // A list whose clickFrom is push was presented and is dismissed. Any other list is popped from
    // its navigation stack.
    if (m_clickFrom == QLatin1String("push")) {
        dismissViewController(true);
    } else if (NavigationController *nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

void Zorvzixunpinglun::handleSwipeFrom(SwipeGestureRecognizer::Direction direction)
{
    if (direction != SwipeGestureRecognizer::Right)
        return;
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->popViewControllerAnimated(true);
    // After the pop, the bar is shown only when pushType is 2.
    nav->setNavigationBarHidden(m_pushType != QLatin1String("2"));
}

void Zorvzixunpinglun::ExitEdit()
{
    // Giving up the focus hides the keyboard, whose notice brings us back here.
    if (m_exitingEdit)
        return;
    m_exitingEdit = true;
    if (m_btnBlock)
        m_btnBlock->hide();
    // Only an input view that is in a widget tree is told to dismiss.
    if (m_myMsgInputView && m_myMsgInputView->parentWidget())
        m_myMsgInputView->prepareToDismiss();
    if (QWidget *focused = isViewLoaded() ? view()->focusWidget() : nullptr)
        focused->clearFocus();
    m_exitingEdit = false;
}
