/*
 * Shows one leader's news as a paged table with pull-down refresh and pull-up loading. viewDidLoad
 * builds the table, its header and its footer, and starts the header refreshing; refresh and
 * loadMore both call loadPage, which fetches on the network dispatcher and passes a Page back on
 * the main thread. A generation counter, raised by each refresh, drops replies that a newer
 * refresh has overtaken, and a QPointer drops replies that arrive after the controller is gone.
 * The data-source methods read m_newsItemFrames, and advert rows get a close button that leads to
 * closeAdvert.
 */
#include "affairs/XZNewsVController.h"

#include "DBHelper/AdvertMarkers.h"
#include "DBHelper/IndexNewsListDao.h"
#include "detail/HandleNewsClass.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AdvertNewsTableViewCell.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "net/LeaderNewsManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

// Registers the class with ClassRegistry during static initialisation, so the registry can make
// this controller by name.
static const ClassRegistry::Registration<XZNewsVController> registrationXZNewsVController;

namespace {
// Object name of the close button on an advert cell; cellForRow looks for it so that a cell
// configured again does not get a second button.
const char *const kXZNewsCloseName = "advertClose";
constexpr int kXZNewsCloseSide = 44; // a finger's width

// The close mark: a white cross on a dark disc, readable on any advert picture.
QPixmap xzNewsCloseMark()
{
    // Painted once, on the first call, and then handed out as a copy of the same pixmap. It is
    // drawn at twice the size with device pixel ratio 2, so the 22×22 logical mark stays sharp on
    // high-density screens.
    static const QPixmap mark = [] {
        const qreal ratio = 2;
        QPixmap p(QSize(22, 22) * ratio);
        p.setDevicePixelRatio(ratio);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0, 0, 0, 140));
        g.drawEllipse(QRectF(0, 0, 22, 22));
        g.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Both strokes span 7.5 to 14.5 on each axis: each is 7 units long and centred on the
        // disc's middle at 11.
        g.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 14.5));
        g.drawLine(QPointF(14.5, 7.5), QPointF(7.5, 14.5));
        return p;
    }();
    return mark;
}
}

XZNewsVController::XZNewsVController(QObject *parent) : ViewController(parent) {}

XZNewsVController::~XZNewsVController() = default;

// view() is called only for its effect of building the page, so m_table is set by the time it is
// returned.
TableView *XZNewsVController::table_view()
{
    view();
    return m_table;
}

QList<std::shared_ptr<BaseNewsItemFrame>> XZNewsVController::newsItemFramesWithNewsItems(
    const QList<IndexNewsItemModel> &items, const QString &classid)
{
    // An empty classid becomes nullopt, so the leader-news layout page is given no column at all
    // rather than an empty one.
    const std::optional<QString> column = classid.isEmpty() ? std::nullopt : std::optional<QString>(classid);
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::leaderNews(column), RowMetrics::current());
}

void XZNewsVController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void XZNewsVController::viewDidLoad()
{
    QWidget *root = view();
    m_table = new TableView(TableView::Style::Grouped, root);
    m_table->setGeometry(root->rect());
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The header and footer are children of the table. Their signals are the only way refresh and
    // loadMore are triggered from the page.
    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &XZNewsVController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &XZNewsVController::loadMore);
    // The filter is installed on root, which is why eventFilter compares watched with view().
    root->installEventFilter(this);
    // The header shows its refreshing state from the start. refresh ends it with endRefreshing
    // once page 0 answers, whether or not that page was accepted.
    m_refreshHeader->beginRefreshing();
}

bool XZNewsVController::eventFilter(QObject *watched, QEvent *event)
{
    // The table fills the page whatever size its host gives it.
    if (watched == view() && event->type() == QEvent::Resize && m_table)
        m_table->setGeometry(view()->rect());
    return ViewController::eventFilter(watched, event);
}

void XZNewsVController::teardown()
{
    // The table stops calling back into this controller as a data source or delegate once teardown
    // has run.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void XZNewsVController::loadPage(qint64 page, std::function<void(const Page &)> done)
{
    // The leader ID and the generation are copied on the main thread. The worker then reads
    // nothing of the controller, and self is dereferenced only back on the main thread.
    const std::optional<QString> leader = leaderModel.ID;
    const quint64 generation = m_generation;
    QPointer<XZNewsVController> self(this);
    Dispatch::network([self, leader, page, generation, done] {
        Page result;
        // A null optional from loadLeaderNewsList leaves accepted false. An empty list is still
        // accepted, but with no layouts.
        if (const auto items = LeaderNewsManager::loadLeaderNewsList(leader, page, PageLimit)) {
            result.accepted = true;
            QString classid;
            // The first item's ClassID is used as the column for the whole page. An empty page, or
            // a first item with no ClassID, gives an empty classid and so no column.
            if (!items->isEmpty())
                classid = items->first().ClassID.value_or(QString());
            result.layouts = newsItemFramesWithNewsItems(*items, classid);
        }
        Dispatch::main([self, result, generation, done] {
            // Example: refresh raises m_generation from 3 to 4. A loadMore reply captured with 3
            // then arrives and is dropped, so a page from before the refresh cannot be appended to
            // the fresh list.
            if (self && generation == self->m_generation)
                done(result);
        });
    });
}

void XZNewsVController::refresh()
{
    view();
    ++m_generation;
    m_refreshing = true;
    // A pull-up under way is closed here. Its reply will fail the generation check and never reach
    // its own endRefreshing.
    if (m_loadingMore) {
        m_loadingMore = false;
        m_footer->endRefreshing();
    }
    loadPage(0, [this](const Page &page) {
        m_refreshing = false;
        // On failure the old rows and the page counter stay as they were. The table still reloads
        // and the header still stops.
        if (page.accepted) {
            m_newsItemFrames = page.layouts;
            // Page 0 has been shown, so the next pull-up asks for page 1.
            m_currentPage = 1;
        }
        m_table->reloadData();
        m_refreshHeader->endRefreshing();
    });
}

void XZNewsVController::loadMore()
{
    view();
    // A pull-up while another load runs is refused. The footer is still ended, so it does not stay
    // spinning.
    if (m_loadingMore || m_refreshing) {
        m_footer->endRefreshing();
        return;
    }
    m_loadingMore = true;
    // The requested page is captured, so the reply works on the page it asked for even if
    // m_currentPage changed in the meantime.
    const qint64 page = m_currentPage;
    loadPage(page, [this, page](const Page &result) {
        m_loadingMore = false;
        // An accepted but empty page is treated like a failure: the toast shows and the counter
        // stays, so the next pull-up asks for the same page again.
        if (result.accepted && !result.layouts.isEmpty()) {
            // Page 0 comes through here only while no refresh has been accepted yet. Its rows
            // replace the list rather than being appended to it.
            if (page == 0)
                m_newsItemFrames = result.layouts;
            else
                m_newsItemFrames.append(result.layouts);
            m_currentPage = page + 1;
        } else {
            ApplicationUtils::showToast(view(), NoMoreText);
        }
        m_table->reloadData();
        m_footer->endRefreshing();
    });
}

void XZNewsVController::closeAdvert(int row)
{
    // Rows out of range, rows that are not adverts and adverts without a model are all ignored.
    if (row < 0 || row >= m_newsItemFrames.size())
        return;
    auto *advert = dynamic_cast<AdvertNewsItemFrame *>(m_newsItemFrames.at(row).get());
    if (!advert || !advert->newsItemModel())
        return;
    const IndexNewsItemModel &item = *advert->newsItemModel();
    // The advert is recorded through both DAOs before the row leaves the list. reloadData after
    // removeAt keeps the table's row count equal to the list's size.
    IndexAdvertNewsDao::saveAdvertNewsList(item.ID, item.ClassID);
    IndexNewsListDao::deleteNewsListByClassid(item.ClassID, item.ID);
    m_newsItemFrames.removeAt(row);
    m_table->reloadData();
}

int XZNewsVController::numberOfRows(TableView *, int) { return int(m_newsItemFrames.size()); }

TableViewCell *XZNewsVController::cellForRow(TableView *table, const IndexPath &index)
{
    const std::shared_ptr<BaseNewsItemFrame> &layout = m_newsItemFrames.at(index.row);
    // RowCells chooses the cell class from the layout, so only some rows are
    // AdvertNewsTableViewCell.
    TableViewCell *cell = RowCells::cellForLayout(table, layout);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    if (auto *advertCell = qobject_cast<AdvertNewsTableViewCell *>(cell)) {
        // The button is looked up by name on the cell itself, so a cell that is configured again
        // reuses its one button.
        auto *close = advertCell->findChild<Button *>(QLatin1String(kXZNewsCloseName));
        if (!close) {
            close = new Button(advertCell);
            close->setObjectName(QLatin1String(kXZNewsCloseName));
            close->setImage(xzNewsCloseMark());
            close->setContentHorizontalAlignment(Button::HorizontalAlignment::Right);
            close->setContentVerticalAlignment(Button::VerticalAlignment::Top);
            close->setContentEdgeInsets(QMargins(0, 6, 6, 0));
            // A picture only: a reader hears what it does.
            Accessible::setName(close, QStringLiteral("关闭推广"));
        }
        // Without this line, each new configuration of the cell would connect one more handler,
        // and a single tap would call closeAdvert several times.
        close->disconnect(this);
        // The top right corner of the picture: the title and its "推广" tag above stay clear.
        const QRectF picture = advertCell->advertItemFrame() ? advertCell->advertItemFrame()->newsBigPictureViewF() : QRectF();
        // Example: if the picture's top right is at (340, 50) in content coordinates and the
        // content view sits at the cell's origin, the button gets the geometry (296, 50, 44, 44).
        const QPoint corner = advertCell->contentView()->mapTo(advertCell, picture.topRight().toPoint());
        close->setGeometry(corner.x() - kXZNewsCloseSide, corner.y(), kXZNewsCloseSide, kXZNewsCloseSide);
        // raise keeps the button above the cell's own views, which include the picture it
        // overlaps.
        close->raise();
        close->show();
        // The row is found again on the tap: rows move when others close.
        connect(close, &Button::clicked, this, [this, advertCell] {
            if (const auto at = m_table->indexPathForCell(advertCell))
                closeAdvert(at->row);
        });
    }
    return cell;
}

int XZNewsVController::heightForRow(TableView *, const IndexPath &index)
{
    // The layout's height is rounded to the nearest whole pixel, so 87.5 becomes 88.
    return int(std::lround(m_newsItemFrames.at(index.row)->cellHeight()));
}

void XZNewsVController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Only rows inside the list are routed. The deselection below runs for every tap.
    if (index.row >= 0 && index.row < m_newsItemFrames.size()) {
        if (ViewController *screen = HandleNewsClass::getSkipClass(m_newsItemFrames.at(index.row))) {
            if (NavigationController *nav = navigationController())
                nav->pushViewController(screen, true);
            else
                screen->deleteLater();
        }
    }
    table->deselectRow(index, true);
}
