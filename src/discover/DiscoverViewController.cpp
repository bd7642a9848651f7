/*
 * Runs the discover tab. A refresh fetches the page's blocks and the first page of cards on the
 * network pool, then fills the banner and the table on the main thread. Loading more asks for the
 * next card page and appends it. Each refresh bumps a generation counter, and any reply carrying
 * an older generation is dropped. The table shows the icon row as row 0 and the cards below it,
 * and all of them open through openEntry.
 */
#include "discover/DiscoverViewController.h"

#include "discover/AvatarMenuButton.h"
#include "discover/BusinessViewController.h"
#include "discover/DiscoverPictures.h"
#include "discover/DiscoverScrollCell.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "shell/ZaravevViewController.h"
#include "ui/CycleScrollView.h"
#include "ui/HudOverlay.h"

static const ClassRegistry::Registration<DiscoverViewController> registrationDiscoverViewController;

// The base class gets the tab title and the menu kind of left button. The avatar button set up in
// createViews takes the left button's place.
DiscoverViewController::DiscoverViewController(QObject *parent)
    : TitledScreen(QStringLiteral("发现"), LeftButton::Menu, parent)
{
}

DiscoverViewController::~DiscoverViewController() = default;

// --- Requests -----------------------------------------------------------------------------------

std::optional<DiscoverData> DiscoverViewController::loadDiscoverData()
{
    // The page request sends only the action and the content version; DictToModel_NewDiscoverData
    // returns nothing when the post gives nothing usable.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_faxian_list")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
    };
    return DictionaryToModelParse::DictToModel_NewDiscoverData(
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form));
}

std::optional<QList<DiscoverItem>> DiscoverViewController::loadMoreDiscoverData(qint64 page)
{
    // Cards are asked for ten at a time, with the page number sent as text.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_faxian_more")},
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("size"), QStringLiteral("10")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
    };
    return DictionaryToModelParse::DictToModel_NewDiscoverMoreData(
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form));
}

QString DiscoverViewController::bannerTitle(const QString &title)
{
    // A title longer than 18 characters becomes the first 18 plus "...". Twenty characters give 2
    // + 18 + 3 = 23, and exactly 18 are kept whole. Two leading spaces are added in both cases.
    if (title.size() > BannerTitleLength)
        return QStringLiteral("  ") + title.left(BannerTitleLength) + QStringLiteral("...");
    return QStringLiteral("  ") + title;
}

ViewController *DiscoverViewController::openEntry(const DiscoverItem &item, bool evenWithoutAddress)
{
    const QString url = item.url.value_or(QString());
    // Rows and icon tiles pass false, so an entry without an address opens nothing. The banner
    // passes true, so its entry opens a page with an empty link.
    if (url.isEmpty() && !evenWithoutAddress)
        return nullptr;
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *nav = slider ? slider->navigationController() : nullptr;
    // Returns null when there is no shared slider or it has no navigation controller, and no page
    // is made in that case.
    if (!nav)
        return nullptr;
    auto *page = new ZaravevViewController;
    page->urllink = url;
    nav->pushViewController(page, true);
    return page;
}

// --- Building -----------------------------------------------------------------------------------

void DiscoverViewController::createViews()
{
    TitledScreen::createViews();
    setTitleStyle(Fonts::system(19), QColor(231, 0, 18));
    QWidget *root = view();
    const int w = root->width();
    // A freshly built view starts with no cards, page 0 and no load in flight. m_data and
    // m_generation carry over.
    m_cards.clear();
    m_currentPage = 0;
    m_isLoading = false;

    // The base class's left button is hidden and the avatar button takes its place on the bar: 10
    // points from the left, its bottom 8 points above the bar's bottom edge.
    leftBtn()->hide();
    m_avatar = new AvatarMenuButton(navigationView());
    m_avatar->move(10, barHeight() - 8 - m_avatar->height());
    m_avatar->setObjectName(QStringLiteral("avatar"));
    connect(m_avatar, &Button::clicked, this, &DiscoverViewController::leftAction);
    setRightBtnImage(DiscoverPictures::named(QStringLiteral("cooperate")));
    Accessible::setName(rightBtn(), QStringLiteral("商务合作"));

    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, barHeight(), w, root->height() - barHeight());
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setBackgroundColor(QColor(248, 248, 248));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The table starts at the bar's height and lies below the bar in stacking order, so it never
    // covers the bar.
    m_table->stackUnder(navigationView());
}

void DiscoverViewController::destroyViews()
{
    if (m_table) {
        // Data source and delegate are cleared before the base class takes the views down, so the
        // table no longer points at this screen while that happens.
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    TitledScreen::destroyViews();
}

void DiscoverViewController::viewDidLoad()
{
    TitledScreen::viewDidLoad();
    // Header and footer are attached to the table made in createViews. The header is started at
    // once, so the list is asked for as the screen loads.
    m_header = new RefreshHeader(m_table);
    connect(m_header, &RefreshHeader::refreshRequested, this, &DiscoverViewController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &DiscoverViewController::loadMore);
    m_header->beginRefreshing();
}

void DiscoverViewController::viewWillAppear(bool animated)
{
    TitledScreen::viewWillAppear(animated);
    // The avatar is refreshed on every appearance.
    if (m_avatar)
        m_avatar->refresh();
}

void DiscoverViewController::leftAction()
{
    if (QHSliderViewController *slider = QHSliderViewController::sharedSliderController())
        slider->showLeftViewController();
}

void DiscoverViewController::rightAction() { swhzAction(); }

void DiscoverViewController::swhzAction()
{
    Analytics::current().event(QStringLiteral("ClickDisBusiness"));
    presentViewController(new NavigationController(new BusinessViewController), true);
}

// --- Paging -------------------------------------------------------------------------------------

void DiscoverViewController::refresh()
{
    // Makes sure the view and its table exist before the reply reaches for them.
    view();
    // Anything still under way belongs to the list this refresh replaces.
    const quint64 generation = ++m_generation;
    // While this is set, loadMore asks for nothing, because the page to ask for is not known until
    // this reply arrives.
    m_refreshing = true;
    QPointer<DiscoverViewController> self(this);
    // Both requests block and run one after the other on the network pool. Only the QPointer and
    // the generation number cross to the main thread.
    Dispatch::network([self, generation] {
        const std::optional<DiscoverData> page = loadDiscoverData();
        const std::optional<QList<DiscoverItem>> cards = loadMoreDiscoverData(0);
        Dispatch::main([self, generation, page, cards] {
            // The reply is dropped if the screen is gone or a newer refresh has started. In that
            // case m_refreshing stays set for the newer one.
            if (!self || generation != self->m_generation)
                return;
            self->m_refreshing = false;
            self->m_data = page;
            // A failed card request leaves the list empty, and numberOfRows then shows no rows at
            // all.
            self->m_cards = cards.value_or(QList<DiscoverItem>());
            // The next page follows whenever the first one showed cards, banner or not.
            self->m_currentPage = self->m_cards.isEmpty() ? 0 : 1;
            // The banner header is built or updated only when the new data has banner entries.
            if (page && page->focusModel && !page->focusModel->content.isEmpty())
                self->addTableFocusHeader();
            self->m_table->reloadData();
            self->m_header->endRefreshing();
        });
    });
}

void DiscoverViewController::loadMore()
{
    view();
    if (m_isLoading)
        return;
    // The page to ask for is known once the refresh under way has answered.
    if (m_refreshing) {
        // The footer is stopped so it does not keep spinning while nothing was asked for.
        m_footer->endRefreshing();
        return;
    }
    m_isLoading = true;
    // The generation and page are taken now, so a refresh that starts meanwhile makes this reply
    // stale.
    const quint64 generation = m_generation;
    const qint64 page = m_currentPage;
    QPointer<DiscoverViewController> self(this);
    Dispatch::network([self, generation, page] {
        const std::optional<QList<DiscoverItem>> cards = loadMoreDiscoverData(page);
        Dispatch::main([self, generation, page, cards] {
            if (!self)
                return;
            // Loading ends and the footer stops before the staleness check, so even a dropped
            // reply releases the next loadMore.
            self->m_isLoading = false;
            self->m_footer->endRefreshing();
            if (generation != self->m_generation)
                return;
            // Cards are appended only when the reply has cards and the page data has a cards
            // block. The next page is the one after the page that answered: page 1 answered means
            // page 2 comes next.
            const bool cardBlock = self->m_data && self->m_data->cardsModel;
            if (cards && !cards->isEmpty() && cardBlock) {
                self->m_cards.append(*cards);
                self->m_currentPage = page + 1;
                self->m_table->reloadData();
                return;
            }
            // An empty reply, a failed request or missing page data all end here. Any HUD on the
            // screen is hidden first, then the no-more text shows for 1200 ms.
            QWidget *root = self->view();
            HudOverlay::hideAll(root);
            HudOverlay::showText(root, NoMoreText, NoMoreMs, 10, 150);
        });
    });
}

// --- Banner -------------------------------------------------------------------------------------

QList<DiscoverItem> DiscoverViewController::bannerItems() const
{
    // Returns a copy, or an empty list before any page data or when the page has no banner block.
    return m_data && m_data->focusModel ? m_data->focusModel->content : QList<DiscoverItem>();
}

void DiscoverViewController::addTableFocusHeader()
{
    const int w = view()->width();
    // The header and its callbacks are built once. Later refreshes only update the page count and
    // the strip below.
    if (!m_focus) {
        auto *head = new QWidget;
        head->resize(w, BannerHeight);
        m_focus = new CycleScrollView(QRect(0, 0, w, BannerHeight), 0, head);
        // A half-transparent black strip over the banner's bottom 25 points (y 125 to 150) holds
        // the title and the position. For w = 375 the title spans 0–345, the position 345–355 and
        // the count 356–376.
        QWidget *strip = filledView(head, QRect(0, BannerHeight - 25, w, 25), QColor(0, 0, 0, 128));
        m_focusTitle = new Label(strip);
        m_focusTitle->setGeometry(0, 0, w - 30, 25);
        m_focusTitle->setTextColor(Qt::white);
        m_focusTitle->setFont(Fonts::system(15));
        m_focusPosition = new Label(strip);
        m_focusPosition->setGeometry(w - 30, 0, 10, 25);
        m_focusPosition->setTextColor(Qt::red);
        m_focusPosition->setFont(Fonts::system(16));
        m_focusCount = new Label(strip);
        m_focusCount->setGeometry(w - 19, 0, 20, 25);
        m_focusCount->setTextColor(Qt::white);
        m_focusCount->setFont(Fonts::system(12));
        QPointer<DiscoverViewController> self(this);
        // Builds a fresh picture for each page the carousel asks for. value(index) turns an
        // out-of-range index into an empty entry, which shows the placeholder. The width is the
        // one captured when the header was first built.
        m_focus->fetchContentViewAtIndex = [self, w](int index) -> QWidget * {
            auto *picture = new ImageView;
            picture->resize(w, BannerHeight);
            picture->setContentMode(ImageView::ContentMode::AspectFill);
            picture->setClipsToBounds(true);
            // The carousel can outlive the screen. Without the screen, the picture is returned
            // blank.
            if (self) {
                picture->setImageUrl(self->bannerItems().value(index).picurl.value_or(QString()),
                                     DiscoverPictures::named(QStringLiteral("lunboplaceholder")));
                Accessible::setName(picture, self->bannerItems().value(index).title.value_or(QString()));
            }
            return picture;
        };
        m_focus->scrollIndex = [self](int index) {
            if (self)
                self->showBannerEntry(index);
        };
        m_focus->TapActionBlock = [self](int index) {
            if (self)
                self->tapBanner(index);
        };
        m_table->setTableHeaderView(head);
    }
    // With one entry scrolling is turned off. Zero or several entries leave it on.
    const int count = int(bannerItems().size());
    // One entry stands still: there is nothing to wrap to.
    m_focus->scrollView()->setScrollEnabled(bannerWraps(count));
    // The count is captured by value, so the carousel sees this refresh's count until the next
    // call replaces the function.
    m_focus->setTotalPagesCount([count] { return count; });
    // The strip is refilled for whatever page the carousel is on now.
    showBannerEntry(m_focus->currentPageIndex());
}

void DiscoverViewController::showBannerEntry(int index)
{
    const QList<DiscoverItem> items = bannerItems();
    // Does nothing before the header exists or for an index outside the current entries.
    if (index < 0 || index >= items.size() || !m_focusTitle)
        return;
    m_focusTitle->setText(bannerTitle(items.at(index).title.value_or(QString())));
    // The position and count show as "3" and "/ 5" for the third of five entries.
    m_focusPosition->setText(QString::number(index + 1));
    m_focusCount->setText(QStringLiteral("/ %1").arg(items.size()));
}

void DiscoverViewController::tapBanner(int index)
{
    const QList<DiscoverItem> items = bannerItems();
    // Banner taps force opening even when the entry has no address.
    if (index >= 0 && index < items.size())
        openEntry(items.at(index), true);
}

// --- Table --------------------------------------------------------------------------------------

int DiscoverViewController::numberOfRows(TableView *, int)
{
    // Row 0 is the icon row and the cards follow, so ten cards give 11 rows. With no cards the
    // table is empty, even when the icon row has entries.
    return m_cards.isEmpty() ? 0 : int(m_cards.size()) + 1;
}

// Row 0 is 100 high to match DiscoverScrollCell's own height; card rows are 160.
int DiscoverViewController::heightForRow(TableView *, const IndexPath &index) { return index.row == 0 ? 100 : 160; }

TableViewCell *DiscoverViewController::cellForRow(TableView *, const IndexPath &index)
{
    const int w = view()->width();
    if (index.row == 0) {
        // Each call builds a new cell and reuses none.
        auto *cell = new DiscoverScrollCell(w);
        cell->setContentView(m_data && m_data->scrollsModel ? m_data->scrollsModel->content : QList<DiscoverItem>());
        // The icon row opens its entries without forcing, like the cards do.
        connect(cell, &DiscoverScrollCell::openEntry, this, [](const DiscoverItem &item) { openEntry(item, false); });
        return cell;
    }
    const DiscoverItem &item = m_cards.at(index.row - 1);
    auto *cell = new TableViewCell;
    cell->setObjectName(QStringLiteral("card"));
    cell->setBackgroundColor(QColor(248, 248, 248));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setSeparatorInset(-1);
    QWidget *content = cell->contentView();
    // Cards keep their 300-point width and sit centred on wider windows.
    const int x = qMax(10, (w - 300) / 2);
    auto *picture = new ImageView(content);
    // The picture fills y 10 to 130 and the two-line title 130 to 160, with hairlines at y 10 and
    // y 159.
    picture->setGeometry(x, 10, 300, 120);
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setImageUrl(item.picurl.value_or(QString()), DiscoverPictures::named(QStringLiteral("bigplaceholder")));
    filledView(content, QRect(x, 10, 300, 1), QColor(230, 230, 230));
    auto *title = new Label(ShownText::bounded(item.title), content);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(x, 130, 300, 30);
    title->setBackgroundColor(Qt::white);
    title->setFont(Fonts::named(QStringLiteral("Arial"), 15));
    title->setNumberOfLines(2);
    title->setLineBreakMode(Label::LineBreak::WordWrap);
    filledView(content, QRect(x, 159, 300, 1), QColor(230, 230, 230));
    return cell;
}

void DiscoverViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &index)
{
    // The service row opens nothing itself: the keyboard goes to its services one by one.
    if (index.row == 0 && qobject_cast<DiscoverScrollCell *>(cell))
        cell->setFocusPolicy(Qt::NoFocus);
}

void DiscoverViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Row 0 and rows past the cards open nothing. The row is deselected in every case.
    if (index.row >= 1 && index.row <= m_cards.size())
        openEntry(m_cards.at(index.row - 1), false);
    table->deselectRow(index, true);
}
