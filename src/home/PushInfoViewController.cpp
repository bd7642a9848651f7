/*
 * Shows a paged list of news items fetched with a blocking POST, run on the network pool, in a
 * table with a pull-down header and a load-more footer. request hands each reply back on the main
 * thread through a callback. applyPage then folds the reply into m_newsItemFrames, the one list
 * that the table's data-source methods read. refresh increments m_generation, so any reply to a
 * request started before it arrives as not current and is dropped. m_isLoading lets only one
 * load-more run at a time. Back either dismisses the screen or pops it, depending on how it was
 * shown.
 */
#include "home/PushInfoViewController.h"

#include "detail/HandleNewsClass.h"
#include "home/NewsListScreenParts.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "home/TopicPictures.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <QPointer>

#include <cmath>

static const ClassRegistry::Registration<PushInfoViewController> registrationPushInfoViewController;

// Read by the title its bar draws, so that it is what a reader hears as the screen opens.
PushInfoViewController::PushInfoViewController(QObject *parent) : ViewController(parent) { setTitle(Title); }

PushInfoViewController::~PushInfoViewController() = default;

// view() is called only for its effect before m_table is read, because m_table is assigned in
// viewDidLoad.
TableView *PushInfoViewController::table_view()
{
    view();
    return m_table;
}

QList<std::shared_ptr<BaseNewsItemFrame>>
PushInfoViewController::newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items)
{
    // With the pushHistory page there are no advert rows, and each item's own ClassID decides
    // whether it counts as local news.
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::pushHistory(), RowMetrics::current());
}

PushInfoViewController::PushPage PushInfoViewController::getPushInfoListWithPage(qint64 page, const QString &userid)
{
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_push_list")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("userid"), userid},
        {QStringLiteral("page"), QString::number(page)},
    };
    const std::optional<QJsonValue> answer =
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
    const JsonView v(answer);
    PushPage reply;
    // A failed request or an unsuccessful answer gives a reply with accepted false and empty
    // lists, which applyPage ignores entirely.
    if (!answer || !v.succeeded())
        return reply;
    reply.accepted = true;
    reply.items = ModelMapper::listFromJson<IndexNewsItemModel>(v[QStringLiteral("data")].list(QStringLiteral("value")));
    reply.totalpages = v[QStringLiteral("data")].integer(QStringLiteral("totalpages"));
    // Layouts are built here, on the network thread, so the main thread only has to copy them in.
    reply.layouts = newsItemFramesWithNewsItems(reply.items);
    return reply;
}

// --- View -------------------------------------------------------------------------------------

void PushInfoViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void PushInfoViewController::viewDidLoad()
{
    m_currentPage = 0;
    m_isLoading = false;
    QWidget *root = view();
    const int w = root->width();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    m_backButton = NewsListScreenParts::addBackArrow(bar);
    m_backButton->setTitleColor(Qt::white);
    connect(m_backButton, &Button::clicked, this, &PushInfoViewController::backHome);

    m_titleButton = new Button(bar);
    // This centres a 100-wide button: for example, w = 375 gives x = 137.
    m_titleButton->setGeometry(w / 2 - 50, 22, 100, 35);
    HitArea::extend(m_titleButton);
    m_titleButton->setTitle(Title);
    m_titleButton->setTitleColor(QColor(231, 0, 18));
    m_titleButton->setAdjustsImageWhenHighlighted(false);
    Accessible::markTitle(m_titleButton);

    NewsListScreenParts::addBarLine(bar, BarHeight);

    m_table = NewsListScreenParts::addListTable(root, BarHeight, this, this);
    // A zero-height footer takes the place of the table's default footer.
    auto *emptyFooter = new QWidget;
    emptyFooter->resize(w, 0);
    m_table->setTableFooterView(emptyFooter);

    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &PushInfoViewController::loadMore);
    m_header = new RefreshHeader(m_table);
    connect(m_header, &RefreshHeader::refreshRequested, this, &PushInfoViewController::refresh);
    // Starts the first load through the header, which is the same path a pull-down takes.
    m_header->beginRefreshing();
}

void PushInfoViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setBackgroundColor(QColor(248, 248, 248));
    }
}

void PushInfoViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    Analytics::current().endLogPageView(QStringLiteral("推送"));
}

void PushInfoViewController::teardown() { NewsListScreenParts::detachTable(m_table); }

// --- Paging -----------------------------------------------------------------------------------

void PushInfoViewController::request(qint64 page, std::function<void(const PushPage &, bool)> done)
{
    // No registration yet: the server is asked with an empty id.
    const QString userid = Preferences::instance().string(QStringLiteral("registrationID"));
    // The generation is captured now and compared on the main thread, and only refresh changes it.
    const quint64 generation = m_generation;
    // If the controller is destroyed while the request runs, the QPointer is null and done, which
    // captures this, is never called.
    QPointer<PushInfoViewController> self(this);
    Dispatch::network([self, page, userid, generation, done] {
        const PushPage reply = getPushInfoListWithPage(page, userid);
        Dispatch::main([self, reply, generation, done] {
            if (self)
                done(reply, generation == self->m_generation);
        });
    });
}

void PushInfoViewController::applyPage(qint64 page, const PushPage &reply)
{
    // A rejected reply leaves everything unchanged, including the page counter and totalpages.
    if (!reply.accepted)
        return;
    // Only pages after 0 set this, even when they are empty, and loadMore reads it to decide on
    // the no-more toast.
    if (page != 0)
        m_nextNewsItemArray = reply.items;
    m_totalpages = reply.totalpages;
    // The page after the one answered, so that two answers to one page never skip the next.
    if (page < m_totalpages)
        m_currentPage = page + 1;
    // Empty layouts leave the list untouched even for page 0, so a refresh that returns nothing
    // keeps the old rows.
    if (reply.layouts.isEmpty())
        return;
    if (page == 0)
        m_newsItemFrames = reply.layouts;
    else
        m_newsItemFrames.append(reply.layouts);
}

void PushInfoViewController::refresh()
{
    view();
    // Makes any refresh or load-more still in flight stale. It does not touch m_isLoading.
    ++m_generation;
    m_currentPage = 0;
    request(0, [this](const PushPage &reply, bool current) {
        if (!current)
            return;
        applyPage(0, reply);
        if (m_newsItemFrames.isEmpty())
            ApplicationUtils::showToast(view(), EmptyText);
        m_table->reloadData();
        m_header->endRefreshing();
    });
}

void PushInfoViewController::loadMore()
{
    view();
    // A second pull-up while one is in flight is ignored.
    if (m_isLoading)
        return;
    m_isLoading = true;
    // The page is captured so that applyPage gets the page actually asked for, even if a refresh
    // resets m_currentPage meanwhile.
    const qint64 page = m_currentPage;
    request(page, [this, page](const PushPage &reply, bool current) {
        // This runs for stale replies too, so the flag and the footer's spinner always end.
        m_isLoading = false;
        if (current) {
            applyPage(page, reply);
            // nullopt means no later page has come through yet, so the toast also shows when this
            // request was rejected.
            if (!m_nextNewsItemArray || m_nextNewsItemArray->isEmpty())
                ApplicationUtils::showToast(view(), NoMoreText);
            m_table->reloadData();
        }
        m_footer->endRefreshing();
    });
}

// --- Table and leaving ------------------------------------------------------------------------

int PushInfoViewController::numberOfRows(TableView *, int) { return int(m_newsItemFrames.size()); }

TableViewCell *PushInfoViewController::cellForRow(TableView *table, const IndexPath &index)
{
    // Uses the default KindAndTag rule.
    TableViewCell *cell = RowCells::cellForLayout(table, m_newsItemFrames.at(index.row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return cell;
}

int PushInfoViewController::heightForRow(TableView *, const IndexPath &index)
{
    return NewsListScreenParts::rowHeight(m_newsItemFrames.at(index.row));
}

void PushInfoViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // An out-of-range row opens nothing, but is still deselected.
    if (index.row >= 0 && index.row < m_newsItemFrames.size())
        NewsListScreenParts::pushRowScreen(this, HandleNewsClass::getColumnSkipClass(m_newsItemFrames.at(index.row)));
    table->deselectRow(index, true);
}

bool PushInfoViewController::presentedOnItsOwn() const
{
    const NavigationController *nav = navigationController();
    // True only when this is the root of its navigation controller and that controller was
    // presented. value(0) on an empty list gives null.
    return nav && nav->viewControllers().value(0) == this && nav->presentingViewController();
}

void PushInfoViewController::backHome()
{
    NavigationController *nav = navigationController();
    if (nav)
        nav->setNavigationBarHidden(true);
    if (presentedOnItsOwn())
        dismissViewController(true);
    else if (nav)
        nav->popViewControllerAnimated(true);
}
