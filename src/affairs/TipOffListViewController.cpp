/*
 * Builds the board list screen: a top bar with back, title and own-items buttons, a search strip,
 * a two-section drop-down filter bar (types, then areas) and a table filled page by page from
 * PoliticsManager. refresh (the pull), loadMore (the footer) and chooseAtSection (a filter choice)
 * all start their loads through request. request snapshots the filters and m_generation, fetches
 * on the network pool and hands the reply back on the main thread with a flag telling whether
 * m_generation is unchanged. refresh and chooseAtSection bump m_generation, but loadMore does not.
 * m_politicsArray and m_itemFrames are kept one frame per item, and the table callbacks read both.
 */
#include "affairs/TipOffListViewController.h"

#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffBoard.h"
#include "affairs/TipOffPictures.h"
#include "net/PoliticsManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "ui/DropDownListView.h"
#include "ui/HudOverlay.h"

#include <QPointer>

#include <cmath>

// Registers the controller with ClassRegistry at static initialisation, so it can be created by
// class name.
static const ClassRegistry::Registration<TipOffListViewController> registrationTipOffListViewController;

const QList<TipOffListViewController::TypeRow> &TipOffListViewController::typeRows()
{
    // Order matters: viewDidLoad builds the type section's titles from these rows in this order,
    // and chooseAtSection takes the cid at the chosen index. Index 0 is the row whose cid is
    // empty.
    static const QList<TypeRow> rows{
        {QStringLiteral("全部类型"), QString()},         {QStringLiteral("建议"), QStringLiteral("3")},
        {QStringLiteral("咨询"), QStringLiteral("2")},     {QStringLiteral("投诉"), QStringLiteral("1")},
        {QStringLiteral("单位回复"), QStringLiteral("100")}, {QStringLiteral("记者行动"), QStringLiteral("103")},
        {QStringLiteral("每周简报"), QStringLiteral("113")},
    };
    return rows;
}

TipOffListViewController::TipOffListViewController(QObject *parent) : ViewController(parent) {}

TipOffListViewController::~TipOffListViewController() = default;

TableView *TipOffListViewController::table_view()
{
    // view() is called for its side effect before reading m_table, which only viewDidLoad sets.
    view();
    return m_table;
}

QList<std::shared_ptr<TipOffItemFrame>>
TipOffListViewController::tipOffItemFramesWithTipOffListItems(const QList<PoliticsItem> &items)
{
    // Called once per list of items, so the frames appended line up one to one with the items
    // appended.
    return TipOffBoard::itemFrames(items);
}

// --- View -------------------------------------------------------------------------------------

void TipOffListViewController::loadView()
{
    auto *root = new QWidget;
    // Root fills the screen, and viewDidLoad takes every width and height from it.
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void TipOffListViewController::viewDidLoad()
{
    setTitle(Title);
    QWidget *root = view();
    const int w = root->width();
    const int h = root->height();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    const QPixmap back = TipOffPictures::named(QStringLiteral("icon_a15"));
    m_backButton = new Button(bar);
    m_backButton->setImage(back);
    // The back button's height follows the back image, and the title button reuses that same
    // height so the two line up.
    m_backButton->setGeometry(0, 30, 45, Images::pointSize(back).height());
    HitArea::extend(m_backButton);
    connect(m_backButton, &Button::clicked, this, &TipOffListViewController::backHome);
    DesktopInput::markBack(m_backButton);

    m_titleButton = new Button(bar);
    // The title button spans the middle third: for w = 375 it runs from x 125 to 250.
    m_titleButton->setGeometry(w / 3, 30, w / 3, Images::pointSize(back).height());
    HitArea::extend(m_titleButton);
    m_titleButton->setTitle(Title);
    m_titleButton->setTitleColor(Qt::black);
    m_titleButton->setAdjustsImageWhenHighlighted(false);
    Accessible::markTitle(m_titleButton);

    const QPixmap user = TipOffPictures::named(QStringLiteral("yonghu"));
    m_myItemsButton = new Button(bar);
    m_myItemsButton->setImage(user);
    Accessible::setName(m_myItemsButton, QStringLiteral("我的"));
    // The own-items button sits 40 points in from the right edge, at its image's natural size.
    m_myItemsButton->setGeometry(QRect(QPoint(w - 40, 30), Images::pointSize(user)));
    HitArea::extend(m_myItemsButton);
    connect(m_myItemsButton, &Button::clicked, this, &TipOffListViewController::MyPublicAcion);

    // The white strip under the bar with its hairlines.
    filledView(root, QRect(0, BarHeight, w, 41), Qt::white);
    filledView(root, QRect(0, BarHeight, w, 1), QColor(233, 233, 233));
    filledView(root, QRect(0, BarHeight + 40, w, 1), QColor(233, 233, 233));
    // Drawn after the lighter line at the same place, this darker one covers it.
    filledView(root, QRect(0, BarHeight, w, 1), QColor(204, 204, 204));

    // Rebuilt from scratch. Section 0 holds the type titles, and section 1 holds AllAreas alone
    // until the area reply replaces it through setAreas.
    m_chooseArray.clear();
    QStringList types;
    for (const TypeRow &row : typeRows())
        types << row.title;
    m_chooseArray << types << QStringList{AllAreas};
    // Started only after section 1 exists, because setAreas assigns m_chooseArray[1].
    loadAreas();

    // Half-point frames (64.5, 104.5, 144.5, 145.5) land on the next whole point.
    QWidget *searchStrip = filledView(root, QRect(0, 65, Screen::width(), 40), QColor(248, 248, 248));
    const QPixmap search = TipOffPictures::named(QStringLiteral("xwsousuo"));
    m_searchButton = new Button(searchStrip);
    m_searchButton->setImage(search);
    m_searchButton->setGeometry(QRect(QPoint(10, 5), Images::pointSize(search)));
    m_searchButton->setObjectName(QStringLiteral("search"));
    Accessible::setName(m_searchButton, QStringLiteral("搜索"));
    HitArea::extend(m_searchButton, root); // the strip is lower than a finger
    KeyFocus::markSearch(m_searchButton); // Ctrl+F and "/" press it
    connect(m_searchButton, &Button::clicked, this, &TipOffListViewController::rightAction);

    m_table = new TableView(TableView::Style::Plain, root);
    // The table starts at y 146, below the filter bar (y 105 to 145) and its hairline at 145.
    m_table->setGeometry(0, 146, w, h - 150);
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    // This controller is both the bar's data source and its delegate, answering numberOfSections
    // through chooseAtSection.
    m_filterBar = DropDownListView::initWithFrame(QRect(0, 105, w, 40), this, this, QStringLiteral("lightGrayColor"), root);
    m_filterBar->setMSuperView(root);
    filledView(root, QRect(0, 145, w, 1), QColor(204, 204, 204));

    // Paging state is reset before the first load; page 1 is always asked first.
    m_currentPage = 1;
    m_isLoading = false;
    m_cid.clear();
    m_aid.clear();
    m_politicsArray = QList<PoliticsItem>();
    m_itemFrames.clear();

    m_header = new RefreshHeader(m_table);
    connect(m_header, &RefreshHeader::refreshRequested, this, &TipOffListViewController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &TipOffListViewController::loadMore);
    // Starting the header's refresh is what triggers the first load, through refresh.
    m_header->beginRefreshing();

    m_tousuBtn = TipOffBoard::publishButton(root, PublishAboveBottom);
    connect(m_tousuBtn, &Button::clicked, this, &TipOffListViewController::publicAcion);
    // The filter bar's open list lies over everything below the bar, the button included.
    m_filterBar->raise();
}

void TipOffListViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // The bar is hidden on every appearance because this screen draws its own.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    // The guard covers the time before viewDidLoad has created the button.
    if (m_tousuBtn)
        m_tousuBtn->show();
}

void TipOffListViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    if (m_tousuBtn)
        m_tousuBtn->hide();
}

void TipOffListViewController::teardown()
{
    // Detaching the table means no data-source or delegate call reaches this controller after
    // teardown.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

// --- Filters ----------------------------------------------------------------------------------

void TipOffListViewController::loadAreas()
{
    // The QPointer lets the main-thread step see whether the controller was destroyed during the
    // fetch; if so, the reply is dropped.
    QPointer<TipOffListViewController> self(this);
    Dispatch::network([self] {
        const std::optional<QList<PoliticsArea>> areas = PoliticsManager().loadAreaData();
        Dispatch::main([self, areas] {
            // A reply with no value leaves section 1 holding AllAreas alone.
            if (self && areas)
                self->setAreas(*areas);
        });
    });
}

void TipOffListViewController::setAreas(const QList<PoliticsArea> &areas)
{
    m_areaArray = areas;
    // Title i (for i >= 1) is area i - 1; chooseAtSection relies on this offset of one.
    QStringList titles{AllAreas};
    for (const PoliticsArea &area : areas)
        titles << ShownText::bounded(area.name);
    m_chooseArray[1] = titles;
}

int TipOffListViewController::numberOfSections() { return int(m_chooseArray.size()); }

// value() gives an empty list for a section out of range, so the count is then 0.
int TipOffListViewController::numberOfRowsInSection(int section) { return int(m_chooseArray.value(section).size()); }

std::optional<QString> TipOffListViewController::titleInSection(int section, int index)
{
    // An index out of range yields an empty QString wrapped as a value, so this never returns
    // nullopt.
    return m_chooseArray.value(section).value(index);
}

// Every section opens with its first title shown.
int TipOffListViewController::defaultShowSection(int) { return 0; }

// A type index out of range gives an empty cid through value(). Area index 0 or below clears aid;
// with areas [A, B, C], index 2 picks B's id, or an empty one if B has none.
void TipOffListViewController::chooseAtSection(int section, int index)
{
    if (section == 0)
        m_cid = typeRows().value(index).cid;
    else if (section == 1)
        m_aid = index <= 0 ? QString() : m_areaArray.value(index - 1).id.value_or(QString());
    else
        return;

    // Whatever is in flight answers for the filters it was asked with: drop it.
    ++m_generation;
    // m_isLoading is left alone, so a pull or load-more in flight still clears it when its
    // now-stale reply arrives.
    m_currentPage = 1;
    // this is captured raw; request calls done only while its QPointer still holds the controller.
    request(1, [this](const Page &page, bool current) {
        if (!current)
            return;
        m_politicsArray = page;
        // A non-empty first page replaces the list, sets page 2 as next and scrolls to the top. An
        // empty page or no reply shows no rows, with m_currentPage left at 1.
        if (page && !page->isEmpty()) {
            m_itemFrames = tipOffItemFramesWithTipOffListItems(*page);
            m_currentPage = 2;
            m_table->reloadData();
            m_table->scrollToRow({0, 0}, TableView::ScrollPosition::Top, true);
        } else {
            m_itemFrames.clear();
            m_table->reloadData();
        }
    });
}

// --- Paging -----------------------------------------------------------------------------------

void TipOffListViewController::request(qint64 page, std::function<void(const Page &, bool)> done)
{
    // The filters and generation are copied now, so a later choice cannot change what is asked,
    // and the reply can be compared with the generation it was asked under.
    const QString cid = m_cid;
    const QString aid = m_aid;
    const quint64 generation = m_generation;
    QPointer<TipOffListViewController> self(this);
    Dispatch::network([self, cid, aid, page, generation, done] {
        // A fresh PoliticsManager is made for each call, on the network thread.
        const Page items = PoliticsManager().loadPoliticsList(cid, aid, page, PageSize);
        Dispatch::main([self, items, generation, done] {
            if (self)
                done(items, generation == self->m_generation);
        });
    });
}

void TipOffListViewController::refresh()
{
    view();
    // A pull made while any load is in flight is ended at once rather than queued.
    if (m_isLoading) {
        m_header->endRefreshing();
        return;
    }
    m_isLoading = true;
    // Bumping the generation makes earlier replies stale, including a load-more in flight, whose
    // reply then only clears the flag and ends the footer.
    ++m_generation;
    m_currentPage = 1;
    request(1, [this](const Page &page, bool current) {
        // Cleared whether the reply is current or not, since this reply closes the load that set
        // the flag.
        m_isLoading = false;
        if (current) {
            m_politicsArray = page;
            // With no reply, the list and its frames become empty, and the table shows no rows.
            m_itemFrames = page ? tipOffItemFramesWithTipOffListItems(*page) : QList<std::shared_ptr<TipOffItemFrame>>();
            // Any reply with a value, even an empty list, makes page 2 the next one asked.
            if (m_politicsArray)
                m_currentPage = 2;
            m_table->reloadData();
        }
        // Ended in every case, stale reply included, so the header never stays spinning.
        m_header->endRefreshing();
    });
}

void TipOffListViewController::loadMore()
{
    view();
    if (m_isLoading) {
        m_footer->endRefreshing();
        return;
    }
    m_isLoading = true;
    // After the first page, this asks page 2; each page appended moves it on by one, so after two
    // load-mores it is 4.
    request(m_currentPage, [this](const Page &page, bool current) {
        m_isLoading = false;
        if (!current) {
            m_footer->endRefreshing();
            return;
        }
        m_nextPageArray = page;
        // Items are appended only when the reply has some and a first page exists to extend. No
        // reply, an empty page or no first list all show NoMoreText for NoMoreDataMs (1200 ms).
        if (page && !page->isEmpty() && m_politicsArray) {
            m_politicsArray->append(*page);
            m_itemFrames.append(tipOffItemFramesWithTipOffListItems(*page));
            ++m_currentPage;
            m_table->reloadData();
        } else {
            // Other overlays are hidden first, so the notice does not stack on them.
            HudOverlay::hideAll(view());
            HudOverlay::showText(view(), NoMoreText, NoMoreDataMs, NoMoreDataMargin, NoMoreDataOffset);
        }
        m_footer->endRefreshing();
    });
}

// --- Table and actions ------------------------------------------------------------------------

int TipOffListViewController::numberOfRows(TableView *, int)
{
    return m_politicsArray ? int(m_politicsArray->size()) : 0;
}

TableViewCell *TipOffListViewController::cellForRow(TableView *table, const IndexPath &index)
{
    // When there is no item for the row, or the frames are fewer than the items, a plain grey cell
    // is returned. The direct children of its reused content view are removed so no former widgets
    // show.
    if (!m_politicsArray || index.row >= m_politicsArray->size() || index.row >= m_itemFrames.size()) {
        // No item for the row: an empty grey row.
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("tipofflistcell"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("tipofflistcell"));
        for (QWidget *child : cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->deleteLater();
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(QColor(248, 248, 248));
        return cell;
    }
    // TipOffBoard picks and fills the row cell for the frame.
    return TipOffBoard::rowCell(table, m_itemFrames.at(index.row));
}

int TipOffListViewController::heightForRow(TableView *, const IndexPath &index)
{
    const auto frame = m_itemFrames.value(index.row);
    // A row past the frames gets a null pointer from value() and so a height of 0. Otherwise the
    // height is rounded to the nearest whole number, so 87.5 becomes 88.
    return frame ? int(std::lround(frame->cellHeight())) : 0;
}

void TipOffListViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    if (m_politicsArray && index.row >= 0 && index.row < m_politicsArray->size())
        TipOffBoard::push(TipOffBoard::detailScreen(m_politicsArray->at(index.row)), this);
    // The row is deselected with animation even when the index had no item.
    table->deselectRow(index, true);
}

void TipOffListViewController::backHome()
{
    NavigationController *nav = navigationController();
    // With no navigation controller, the back button does nothing.
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

void TipOffListViewController::rightAction()
{
    // The search screen is made by class name and, when made, told through its comeFrom property
    // that it was opened from this board.
    ViewController *search = ClassRegistry::create(QStringLiteral("SearchTableViewController"));
    if (search)
        search->setProperty("comeFrom", QStringLiteral("tipoff"));
    TipOffBoard::push(search, this);
}

// Each press pushes a new own-items screen.
void TipOffListViewController::MyPublicAcion() { TipOffBoard::push(new MyTipOffViewController, this); }

// Publishing starts from the type chooser that TipOffBoard provides.
void TipOffListViewController::publicAcion() { TipOffBoard::push(TipOffBoard::typeChooser(), this); }
