/*
 * Builds a screen with a bar (back arrow and section title) over a table, and fills the table with
 * row layouts fetched page by page. The pull-down (refresh) and the footer (loadMore) both go
 * through loadZtNewsListData, which fetches and lays out items on the network pool and hands a
 * Page back on the main thread. m_generation ties each reply to the pull-down that was current
 * when it was sent, m_loadingMore keeps at most one pull-up in flight, and m_currentPage holds the
 * next page to ask for.
 */
#include "home/TopicMoreListViewController.h"

#include "detail/HandleNewsClass.h"
#include "home/NewsListScreenParts.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "home/TopicPictures.h"
#include "net/TopicManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <cmath>

static const ClassRegistry::Registration<TopicMoreListViewController> registrationTopicMoreListViewController;

TopicMoreListViewController::TopicMoreListViewController(QObject *parent) : ViewController(parent) {}

TopicMoreListViewController::~TopicMoreListViewController() = default;

TableView *TopicMoreListViewController::table_view()
{
    // Calling view() first builds the screen if needed, and viewDidLoad is where m_table is set.
    view();
    return m_table;
}

QList<std::shared_ptr<BaseNewsItemFrame>>
TopicMoreListViewController::newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const
{
    // An empty classid passes no column, so the layout rule gets nullopt rather than an empty id.
    const std::optional<QString> column = classid.isEmpty() ? std::nullopt : std::optional<QString>(classid);
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::topic(column), RowMetrics::current());
}

void TopicMoreListViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void TopicMoreListViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    Button *backBtn = NewsListScreenParts::addBackArrow(bar);
    backBtn->setObjectName(QStringLiteral("back"));
    connect(backBtn, &Button::clicked, this, &TopicMoreListViewController::backHome);

    m_titleLabel = new Label(ShownText::bounded(titlename), bar);
    m_titleLabel->setGeometry(40, 22, w - 80, 35);
    m_titleLabel->setTextColor(QColor(231, 0, 18));
    m_titleLabel->setFont(Fonts::system(16));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    NewsListScreenParts::addBarLine(bar, BarHeight);

    m_currentPage = 0;
    m_table = NewsListScreenParts::addListTable(root, BarHeight, this, this);

    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &TopicMoreListViewController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &TopicMoreListViewController::loadMore);
    // Starting the header's refresh gives the page-0 load when the screen opens, through
    // refresh().
    m_refreshHeader->beginRefreshing();
}

void TopicMoreListViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void TopicMoreListViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    Analytics::current().endLogPageView(QStringLiteral("专题更多"));
}

void TopicMoreListViewController::teardown() { NewsListScreenParts::detachTable(m_table); }

void TopicMoreListViewController::loadZtNewsListData(qint64 page, std::function<void(const Page &)> done)
{
    // Copies classid, the generation, the column and the metrics on the main thread, so the
    // network task reads no member of the controller.
    const QString section = classid;
    const quint64 generation = m_generation;
    const std::optional<QString> column = classid.isEmpty() ? std::nullopt : std::optional<QString>(classid);
    const RowMetrics metrics = RowMetrics::current();
    QPointer<TopicMoreListViewController> self(this);
    Dispatch::network([self, section, page, generation, column, metrics, done] {
        Page result;
        if (const auto items = TopicManager::loadTopicList(section, page, PageLimit)) {
            result.accepted = true;
            result.layouts = RowLayoutRule::layoutsForItems(*items, RowLayoutPage::topic(column), metrics);
        }
        Dispatch::main([self, result, generation, done] {
            // Drops the reply if the screen is gone or a pull-down bumped the generation since the
            // request. For example, a request sent at generation 3 is dropped once a pull-down
            // makes it 4.
            if (self && generation == self->m_generation)
                done(result);
        });
    });
}

void TopicMoreListViewController::refresh()
{
    view();
    // Bumping the generation here makes every reply still under way stale, pull-ups included.
    ++m_generation;
    // A pull-down takes over from a pull-up still under way, whose reply is then dropped.
    if (m_loadingMore) {
        m_loadingMore = false;
        m_footer->endRefreshing();
    }
    loadZtNewsListData(0, [this](const Page &page) {
        // A failed pull-down keeps the old rows and counter. A successful one replaces the rows
        // and makes page 1 the next to fetch.
        if (page.accepted) {
            m_newsItemFrames = page.layouts;
            m_currentPage = 1;
        }
        m_table->reloadData();
        m_refreshHeader->endRefreshing();
    });
}

void TopicMoreListViewController::loadMore()
{
    view();
    // A second pull-up while one is pending is ignored, so the same page is never appended twice.
    if (m_loadingMore)
        return;
    m_loadingMore = true;
    // Captures the page at request time. If no page 0 has come through yet, page is 0 and the
    // reply replaces the rows instead of appending.
    const qint64 page = m_currentPage;
    loadZtNewsListData(page, [this, page](const Page &result) {
        m_loadingMore = false;
        if (result.accepted) {
            if (page == 0)
                m_newsItemFrames = result.layouts;
            else
                m_newsItemFrames.append(result.layouts);
            // The counter moves on an accepted reply even when it is empty. For example, an empty
            // page 2 still sets the counter to 3, while a failed page 2 leaves it at 2 so page 2
            // is asked for again.
            m_currentPage = page + 1;
        }
        // Both a failure and an empty page show the "no more" toast.
        if (!result.accepted || result.layouts.isEmpty())
            ApplicationUtils::showToast(view(), NoMoreText);
        m_table->reloadData();
        m_footer->endRefreshing();
    });
}

void TopicMoreListViewController::backHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

int TopicMoreListViewController::numberOfRows(TableView *, int) { return int(m_newsItemFrames.size()); }

TableViewCell *TopicMoreListViewController::cellForRow(TableView *table, const IndexPath &index)
{
    TableViewCell *cell = RowCells::cellForLayout(table, m_newsItemFrames.at(index.row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    return cell;
}

int TopicMoreListViewController::heightForRow(TableView *, const IndexPath &index)
{
    return NewsListScreenParts::rowHeight(m_newsItemFrames.at(index.row));
}

void TopicMoreListViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Only an index inside the current rows opens a screen; the row is deselected either way.
    if (index.row >= 0 && index.row < m_newsItemFrames.size())
        NewsListScreenParts::pushRowScreen(this, HandleNewsClass::getSkipClass(m_newsItemFrames.at(index.row)));
    table->deselectRow(index, true);
}
