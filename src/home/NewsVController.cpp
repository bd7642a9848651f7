/*
 * Runs one column's news list page: a table with a search header, an optional banner carousel,
 * pull-to-refresh and a load-more footer. Cached rows and banner items are shown first, then a
 * refresh asks the server. Requests run blocking on the network pool (Dispatch::network) and their
 * replies are applied on the main thread (Dispatch::main). A QPointer drops a reply if the page is
 * gone. The m_generation counter makes a reply that a newer refresh or city reload has overtaken
 * only finish its controls. m_isLoading, m_loadMoreInFlight, m_currentPage, m_totalpages and
 * m_rtime are shared between refresh and paging. Fresh replies replace the database caches, and
 * the write is delayed for the column stored as the first one.
 */
#include "home/NewsVController.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "DBHelper/FocusNewsListDao.h"
#include "DBHelper/IndexNewsListDao.h"
#include "detail/HandleNewsClass.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/FirstRowsProbe.h"
#include "home/HomePictures.h"
#include "home/RowCellParts.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "ui/CycleScrollView.h"
#include "ui/QelTitleButton.h"
#include "utils/ApplicationUtils.h"
#include "utils/UserMgrInfo.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>

#include <cmath>

// Registers the class with ClassRegistry when the program starts, so the class can be created by
// name, as the search and map screens are below.
static const ClassRegistry::Registration<NewsVController> registrationNewsVController;

namespace {

// Named column ids. The kLocalNews page swaps in stored real ids for its requests. reloadTableData
// acts only for kCapitalNews. Banner items of kPartnerChannel get that id as their ParentID.
const QString kLocalNews = QStringLiteral("2373");
const QString kCapitalNews = QStringLiteral("2388");
const QString kPartnerChannel = QStringLiteral("2847");

// Reads a string preference under a Latin-1 key.
QString listPref(const char *key) { return Preferences::instance().string(QString::fromLatin1(key)); }

}

NewsVController::NewsVController(QObject *parent) : ViewController(parent) {}

NewsVController::~NewsVController() = default;

TableView *NewsVController::table_view()
{
    // view() is called first so that the view, and with it m_table, is built before the table is
    // handed out.
    view();
    return m_table;
}

// --- Pure rules -------------------------------------------------------------------------------

QString NewsVController::bannerCaptionTitle(const QString &title)
{
    // A title longer than BannerTitleLimit keeps only its first BannerTitleLimit characters and
    // gains "...", so the result is three characters longer than the limit.
    if (title.size() > BannerTitleLimit)
        return title.left(BannerTitleLimit) + QStringLiteral("...");
    return title;
}

// Only a non-empty string of at most 9 digits is bumped, which keeps toLongLong in range. "9998"
// becomes "9999", "9999" stays as it is (the cap), "007" becomes "8", and "" or "1.2万" come back
// unchanged.
QString NewsVController::bumpedViewCount(const QString &show)
{
    bool whole = !show.isEmpty();
    for (QChar c : show)
        whole = whole && c.isDigit();
    if (!whole || show.size() > 9)
        return show;
    const qint64 count = show.toLongLong();
    return count <= 9998 ? QString::number(count + 1) : show;
}

// Finds the item behind the three row kinds that carry an IndexNewsItemModel; any other layout
// counts nothing. It returns true only when the count actually changed, so the caller knows to
// reload the table.
bool NewsVController::countTap(const BaseNewsItemFrame *layout)
{
    std::shared_ptr<IndexNewsItemModel> item;
    if (auto *f = dynamic_cast<const IndexNewsItemFrame *>(layout))
        item = f->newsItemModel();
    else if (auto *f = dynamic_cast<const BigPictureNewsItemFrame *>(layout))
        item = f->newsItemModel();
    else if (auto *f = dynamic_cast<const AtlasNewsItemFrame *>(layout))
        item = f->newsItemModel();
    if (!item)
        return false;
    const QString show = item->show.value_or(QString());
    const QString bumped = bumpedViewCount(show);
    if (bumped == show)
        return false;
    // The model is shared with the row's layout, so the bumped count shows in the row without
    // rebuilding layouts.
    item->show = bumped;
    return true;
}

// Takes the reply's data.value list and passes it through ReplyReading::usableEntries, keyed on ID
// and title, with the kMaxListRows limit.
QJsonArray NewsVController::rowEntries(const JsonView &reply)
{
    return ReplyReading::usableEntries(reply[QStringLiteral("data")].list(QStringLiteral("value")), QStringLiteral("ID"),
                                       QStringLiteral("title"), ReplyReading::kMaxListRows);
}

// Pushes on the shared slider controller's navigation, not on this page's own. A null screen does
// nothing. A screen with no navigation to take it is deleted later.
void NewsVController::pushOnRoot(ViewController *screen)
{
    if (!screen)
        return;
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    if (NavigationController *nav = slider ? slider->navigationController() : nullptr)
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

// The id's leading integer must lie in 2388 to 2401 inclusive: "2390" passes, and so does
// kCapitalNews. kLocalNews ("2373") does not.
bool NewsVController::isLocalNewsColumn(const QString &classid)
{
    const qint64 id = TextNumbers::leadingInt(classid);
    return id >= 2388 && id <= 2401;
}

// Only the kLocalNews page, and only when realClassid is stored, asks for and caches its rows
// under that stored id. Every other page uses its own classid.
QString NewsVController::requestColumnId() const
{
    const QString real = listPref("realClassid");
    return classid == kLocalNews && !real.isEmpty() ? real : classid;
}

// Same rule for the banner: the stored realFocusid on the kLocalNews page, otherwise the page's
// lunboid.
QString NewsVController::requestBannerId() const
{
    const QString real = listPref("realFocusid");
    return classid == kLocalNews && !real.isEmpty() ? real : lunboid;
}

// The metrics are read on the main thread and carried in each PageRequest, so layouts built on the
// network pool use them.
RowMetrics NewsVController::metrics() const { return RowMetrics::current(); }

// Builds a layout per item with the rule for this page's classid.
QList<std::shared_ptr<BaseNewsItemFrame>>
NewsVController::newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const
{
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::newsList(classid), metrics());
}

// The items are taken by value so ParentID can be changed on the copies. Each banner item becomes
// an IndexNewsItemFrame of type Banner, which didSelectBanner later hands to HandleNewsClass.
QList<std::shared_ptr<IndexNewsItemFrame>>
NewsVController::foucusItemFramesWithFoucusItems(QList<IndexNewsItemModel> items) const
{
    QList<std::shared_ptr<IndexNewsItemFrame>> out;
    const RowMetrics m = metrics();
    for (IndexNewsItemModel &item : items) {
        if (classid == kPartnerChannel)
            item.ParentID = kPartnerChannel;
        auto frame = std::make_shared<IndexNewsItemFrame>();
        frame->setNewsItemModel(std::make_shared<IndexNewsItemModel>(item), m);
        frame->setNewsItemType(DetailKind::Banner);
        out.append(frame);
    }
    return out;
}

// --- Requests (any thread) ----------------------------------------------------------------------

NewsVController::PageReply NewsVController::loadNewsItem(const PageRequest &request)
{
    // rtime is the lasttime from the last first page, page is zero-based, and token is the stored
    // login token.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_news_list")},
        {QStringLiteral("classid"), request.columnId},
        {QStringLiteral("page"), QString::number(request.page)},
        {QStringLiteral("limit"), QString::number(PageLimit)},
        {QStringLiteral("rtime"), request.rtime},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        // The desktop has no advertising identifier.
        {QStringLiteral("udid"), QString()},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("oauth_token"), listPref("token")},
    };
    // Blocking POST. It is called only from network-pool tasks.
    const std::optional<QJsonValue> answer =
        NetRequestUtils::requestReplyByPost(AppConfig::instance().contentScriptUrl(), form);
    PageReply reply;
    const JsonView v(answer);
    // lasttime is read before the success check, so a failed page 0 can still move m_rtime forward
    // in applyPage.
    if (v.contains(QStringLiteral("lasttime")))
        reply.lasttime = v.text(QStringLiteral("lasttime"));
    // With no answer or an unsuccessful one, the reply stays not accepted with no items, and
    // totalpages is left untouched.
    if (!answer || !v.succeeded())
        return reply;
    reply.accepted = true;
    reply.rawItems = rowEntries(v);
    reply.items = ModelMapper::listFromJson<IndexNewsItemModel>(reply.rawItems);
    reply.totalpages = v[QStringLiteral("data")].integer(QStringLiteral("totalpages"));
    // One item carrying an impression tracker is enough to set hasImpression.
    for (const IndexNewsItemModel &item : std::as_const(reply.items))
        reply.hasImpression = reply.hasImpression || item.hasImpTracker();
    // Layouts are built here, off the main thread, so applying a page only swaps lists.
    reply.layouts = RowLayoutRule::layoutsForItems(reply.items, RowLayoutPage::newsList(request.pageClassid),
                                                   request.metrics);
    return reply;
}

// Unlike the rows request, this one sends no page, limit or token. It fills only items and
// rawItems, not layouts or totalpages.
NewsVController::PageReply NewsVController::loadFoucusImage(const QString &bannerId)
{
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_news_list")},
        {QStringLiteral("classid"), bannerId},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("udid"), QString()},
        {QStringLiteral("mt"), QStringLiteral("1")},
    };
    const JsonView v(NetRequestUtils::requestReplyByPost(AppConfig::instance().contentScriptUrl(), form));
    PageReply reply;
    if (!v.succeeded())
        return reply;
    reply.accepted = true;
    reply.rawItems = rowEntries(v);
    reply.items = ModelMapper::listFromJson<IndexNewsItemModel>(reply.rawItems);
    return reply;
}

// --- View -------------------------------------------------------------------------------------

void NewsVController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::width(), Screen::height() - 114);
    fillBackground(root, Qt::white);
    setView(root);
}

void NewsVController::viewDidLoad()
{
    QWidget *root = view();
    // The table fills the whole view. The page header, refresh header and footer hang on it.
    m_table = new TableView(TableView::Style::Grouped, root);
    m_table->setGeometry(0, 0, root->width(), root->height());
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The filter is installed only while FirstRowsProbe is enabled, so eventFilter can note the
    // first paint that shows rows.
    if (FirstRowsProbe::enabled())
        m_table->contentWidget()->installEventFilter(this);

    // The header is SearchHeaderHeight high until a banner comes. layoutHeader then grows it.
    m_headerView = new QWidget;
    m_headerView->resize(Screen::width(), SearchHeaderHeight);
    m_searchButton = new Button(m_headerView);
    const QPixmap search = HomePictures::named(QStringLiteral("topsearch"));
    m_searchButton->setImage(search);
    Accessible::setName(m_searchButton, QStringLiteral("搜索"));
    m_searchButton->setGeometry(QRect(QPoint(0, 1), Images::pointSize(search)));
    KeyFocus::markSearch(m_searchButton); // Ctrl+F and "/" press it
    connect(m_searchButton, &Button::clicked, this, &NewsVController::rightAction);
    m_table->setTableHeaderView(m_headerView);
    // The header is lower than a finger: the search place reaches into the list under it.
    HitArea::extend(m_searchButton, m_table);
    auto *line = new ImageView(HomePictures::named(QStringLiteral("topline")), root);
    line->setGeometry(0, 0, root->width(), 1);
    line->setAttribute(Qt::WA_TransparentForMouseEvents); // it lies over the search button's top

    // The pull header runs refresh, and the footer runs loadMore.
    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &NewsVController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &NewsVController::loadMore);

    // The first row that shows an item with an impression address reports it.
    UserMgrInfo::instance()->advSend = true;
    // Cached rows and banner items are shown while the first refresh is still on its way.
    showCache();
    // Marks the cached rows for the probe, so their first paint is reported as "cached".
    if (!m_newsItemFrames.isEmpty())
        m_probePending = QStringLiteral("cached");
    // The carousel is built only when the cache held banner items. Otherwise showBanner builds it
    // when a reply brings some.
    if (!m_foucusData.isEmpty())
        setupBanner();
    m_table->reloadData();
    // Puts the header into its refreshing state right after the cached rows appear.
    m_refreshHeader->beginRefreshing();
}

// An empty cache leaves the current rows and banner as they are.
void NewsVController::showCache()
{
    // Read under the ids the page asks the server for, which are the ids it writes under.
    const QString bannerId = requestBannerId();
    // An empty banner id skips the banner cache altogether.
    if (!bannerId.isEmpty()) {
        const auto items = ModelMapper::listFromJson<IndexNewsItemModel>(FocusNewsListDao::getFocusNewsListByLunboid(bannerId));
        if (!items.isEmpty())
            m_foucusData = foucusItemFramesWithFoucusItems(items);
    }
    const auto rows = ModelMapper::listFromJson<IndexNewsItemModel>(IndexNewsListDao::getNewsListByClassid(requestColumnId()));
    if (!rows.isEmpty())
        m_newsItemFrames = newsItemFramesWithNewsItems(rows);
}

// Stops the carousel and detaches the table, so the table no longer calls back into this
// controller.
void NewsVController::teardown()
{
    stopBannerTimer();
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

// Restarts the carousel on every appearance, then picks up a city choice, but only on a local-news
// page.
void NewsVController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    startBannerTimer();
    // The city picker leaves its choice for the local-news page; that page alone takes it.
    const bool localPage = classid == kLocalNews || isLocalNewsColumn(classid);
    // A page that is not local returns before the flag is taken, because || stops early, so the
    // flag stays for the local-news page.
    if (!localPage || !UserMgrInfo::take(UserMgrInfo::instance()->reloadTableData))
        return;
    // The city is moved out and cleared, so a later appearance cannot act on it again.
    std::optional<CzCity> city = UserMgrInfo::instance()->cityModel;
    UserMgrInfo::instance()->cityModel.reset();
    Analytics::current().event(QStringLiteral("ClickNavColumn"), city ? city->cityName : cloumnName);
    // kLocalNews reloads from its stored real ids whatever the city. The generation bump makes any
    // reply still on its way be ignored.
    if (classid == kLocalNews) {
        stopBannerTimer();
        m_currentPage = 0;
        ++m_generation;
        loadFirstPage(requestColumnId(), requestBannerId(), false,
                      [this](const Loaded &loaded) { finishFirstPage(loaded, true); });
    } else if (city) {
        // reloadTableData acts only for kCapitalNews. Another id that isLocalNewsColumn accepts
        // takes and clears the city without reloading.
        reloadTableData(city);
    }
}

void NewsVController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    stopBannerTimer();
}

void NewsVController::startBannerTimer()
{
    if (m_banner)
        m_banner->resumeTimerAfterInterval();
}

void NewsVController::stopBannerTimer()
{
    if (m_banner)
        m_banner->pauseTimer();
}

void NewsVController::toast(const QString &text) { ApplicationUtils::showToast(view(), text); }

// --- Refresh, paging, city reload -------------------------------------------------------------

void NewsVController::loadFirstPage(const QString &columnId, const QString &bannerId, bool testReachability,
                                    std::function<void(const Loaded &)> done)
{
    // rtime and metrics are read now on the main thread. The network task must not touch members.
    const PageRequest request{columnId, 0, m_rtime, classid, metrics()};
    // The generation at the start. The main-thread step compares it with the current one to tell
    // whether this load is still the latest.
    const quint64 generation = m_generation;
    QPointer<NewsVController> self(this);
    Dispatch::network([=] {
        Loaded loaded;
        // Only refresh asks for a reachability check. City reloads assume the device is online.
        loaded.online = !testReachability || NetRequestUtils::isConnectionAvailable();
        loaded.columnId = columnId;
        // Offline, or with no banner id, no banner is asked for and the current one stays.
        if (loaded.online && !bannerId.isEmpty()) {
            // A banner of its own: a slow one must not hold the rows back.
            Dispatch::network([self, bannerId, generation] {
                const PageReply banner = loadFoucusImage(bannerId);
                Dispatch::main([self, banner, bannerId, generation] {
                    // A newer refresh or city reload took over: its own banner is on the way.
                    if (self && generation == self->m_generation)
                        self->showBanner(banner, bannerId);
                });
            });
        }
        // When offline, loaded.page stays empty, so finishFirstPage applies nothing.
        if (loaded.online)
            loaded.page = loadNewsItem(request);
        // done runs even for a stale load, so the caller can clear its flags and end its header.
        // finishFirstPage itself ignores a stale load.
        Dispatch::main([self, loaded, done, generation]() mutable {
            if (!self)
                return;
            // A newer refresh or city reload took over: this one only finishes its controls.
            loaded.current = generation == self->m_generation;
            done(loaded);
        });
    });
}

// Pull-to-refresh. Only one load, refresh or load-more, runs at a time.
void NewsVController::refresh()
{
    view();
    // The page counter is reset even when the refresh is refused below.
    m_currentPage = 0;
    // While a refresh or load-more is running, this refresh only ends its header.
    if (m_isLoading) {
        m_refreshHeader->endRefreshing();
        return;
    }
    m_isLoading = true;
    // Makes replies from earlier first-page loads and load-mores stale.
    ++m_generation;
    loadFirstPage(requestColumnId(), requestBannerId(), true, [this](const Loaded &loaded) {
        m_isLoading = false;
        m_prepareLoading = true;
        m_isNetWorkConnect = loaded.online;
        // A stale load stays quiet about being offline.
        if (!loaded.online && loaded.current)
            toast(OfflineText);
        finishFirstPage(loaded, true);
        m_refreshHeader->endRefreshing();
        // After the refresh, the list scrolls the search header out of sight if it can.
        hideSearchHeader();
    });
}

// Applies the first page of the current load only. A stale load reloads nothing.
void NewsVController::finishFirstPage(const Loaded &loaded, bool toastWhenEmpty)
{
    if (!loaded.current)
        return;
    // Offline, nothing is applied and no toast is shown here: refresh shows the offline text
    // itself. The table is still reloaded.
    if (loaded.online) {
        if (loaded.page) {
            if (loaded.page->accepted && FirstRowsProbe::enabled()) {
                FirstRowsProbe::note(QStringLiteral("reply"));
                m_probePending = QStringLiteral("network");
            }
            applyPage(0, *loaded.page, loaded.columnId);
        }
        // The city button names the chosen city also when no banner came with it.
        if (m_locationBtn)
            m_locationBtn->setTitle(listPref("cityName").isEmpty() ? QStringLiteral("汐城") : listPref("cityName"));
        // A reply that failed says so once; it is no sign of an empty column.
        m_firstPageFailed = loaded.page && !loaded.page->accepted;
        // The toasts are exclusive. A failed reply says FailureText. An accepted reply, or none
        // when no page came, says EmptyColumnText only when no rows are shown at all.
        if (m_firstPageFailed)
            toast(FailureText);
        else if (toastWhenEmpty && m_newsItemFrames.isEmpty())
            toast(EmptyColumnText);
    }
    // The table is reloaded and the carousel restarted for every current load, online or not.
    m_table->reloadData();
    startBannerTimer();
}

// Only the kCapitalNews page reacts, and only to a city that is set.
void NewsVController::reloadTableData(const std::optional<CzCity> &city)
{
    if (classid != kCapitalNews || !city)
        return;
    view();
    stopBannerTimer();
    m_currentPage = 0;
    // Overtakes any load on its way, so its late reply cannot overwrite the city's rows.
    ++m_generation;
    // The page's own ids stay; the city's rows are shown until the next refresh.
    loadFirstPage(city->newsID, city->focusID, false, [this](const Loaded &loaded) { finishFirstPage(loaded, true); });
}

// Footer action. It checks reachability off the main thread and then continues in
// continueLoadMore.
void NewsVController::loadMore()
{
    // A page without rows has nothing to follow on from; its footer, which an empty list shows
    // at once, ends quietly: the refresh has said what there is to say.
    if (m_newsItemFrames.isEmpty()) {
        m_footer->endRefreshing();
        return;
    }
    // Cleared until the load-more finishes. Every exit of continueLoadMore sets it again.
    m_prepareLoading = false;
    QPointer<NewsVController> self(this);
    // The check blocks, so it runs on the network pool. The QPointer drops the answer if the page
    // is gone.
    Dispatch::network([self] {
        const bool online = NetRequestUtils::isConnectionAvailable();
        Dispatch::main([self, online] {
            if (self)
                self->continueLoadMore(online);
        });
    });
}

// The checks run in order: offline, no more pages, a load already running, then request page
// m_currentPage.
void NewsVController::continueLoadMore(bool online)
{
    m_isNetWorkConnect = online;
    if (!online) {
        m_table->reloadData();
        toast(OfflineText);
        m_footer->endRefreshing();
        m_prepareLoading = true;
        return;
    }
    // With m_totalpages 3 and m_currentPage 3 there is nothing left to ask for, so the text says
    // no more.
    if (m_currentPage >= m_totalpages) {
        // After a failed first page the page count is unknown: its failure was said already.
        if (!m_firstPageFailed)
            toast(NoMoreText);
        m_footer->endRefreshing();
        m_prepareLoading = true;
        return;
    }
    // A running load makes this request end without loading anything.
    if (m_isLoading) {
        // A load-more already running ends the footer itself; a refresh does not.
        if (!m_loadMoreInFlight)
            m_footer->endRefreshing();
        return;
    }
    m_isLoading = true;
    m_loadMoreInFlight = true;
    const quint64 generation = m_generation;
    // The page asked for is captured. applyPage advances m_currentPage only when it is accepted
    // with items.
    const qint64 page = m_currentPage;
    const PageRequest request{requestColumnId(), page, m_rtime, classid, metrics()};
    QPointer<NewsVController> self(this);
    Dispatch::network([self, request, generation, page] {
        const PageReply reply = loadNewsItem(request);
        Dispatch::main([self, reply, generation, page, request] {
            if (!self)
                return;
            self->m_isLoading = false;
            self->m_loadMoreInFlight = false;
            // A reply overtaken by a refresh or city reload is dropped, but its flags, table and
            // footer are still settled.
            if (generation == self->m_generation) {
                self->applyPage(page, reply, request.columnId);
                if (!reply.accepted)
                    self->toast(FailureText);
            }
            self->m_prepareLoading = true;
            self->m_table->reloadData();
            self->m_footer->endRefreshing();
        });
    });
}

// Returns whether rows were shown: page 0 replaces them, later pages append.
bool NewsVController::applyPage(qint64 page, const PageReply &reply, const QString &columnId)
{
    // Any page-0 reply with lasttime moves rtime forward, even when it was not accepted.
    if (page == 0 && reply.lasttime)
        m_rtime = *reply.lasttime;
    if (!reply.accepted)
        return false;
    // advSend is only ever set to true here, never cleared.
    if (reply.hasImpression)
        UserMgrInfo::instance()->advSend = true;
    m_totalpages = reply.totalpages;
    // An empty page keeps what is shown and the caches, and is asked for again next time.
    if (reply.items.isEmpty())
        return false;
    // The counter stops at totalpages. With 2 pages, page 0 moves it to 1, page 1 moves it to 2,
    // and the next load-more reports no more.
    if (page < m_totalpages)
        m_currentPage += 1;
    if (page > 0) {
        m_newsItemFrames.append(reply.layouts);
        return true;
    }
    m_newsItemFrames = reply.layouts;
    // Only the first page replaces the rows cache, under the id it was requested with. That is the
    // city's news id after a city reload.
    writeCache(m_rowsCache, "firstclassId", FirstRowsCacheDelayMs, reply.rawItems, columnId,
               [this](const QJsonArray &items, const QString &id) { replaceRowsCache(items, id); });
    return true;
}

// Writes now, unless `id` is the column stored under `firstKey`. In that case one deferred write
// is scheduled.
void NewsVController::writeCache(DeferredWrite &slot, const char *firstKey, int delayMs, const QJsonArray &items,
                                 const QString &id, std::function<void(const QJsonArray &, const QString &)> write)
{
    // The first shown column writes later, with what its latest reply brought by then.
    const QString first = listPref(firstKey);
    // With no stored first column, or a different one, the cache is written right away.
    if (first.isEmpty() || first != id) {
        write(items, id);
        return;
    }
    // The slot always holds the newest reply. A reply that comes before the delay ends replaces
    // what the pending write will store, so that write runs only once.
    slot.items = items;
    slot.id = id;
    // The lambda reads the slot when it runs, so it writes what the slot holds at that moment, not
    // what it held when scheduled.
    if (!Scheduler::current().isPending(slot.task))
        slot.task = Scheduler::current().schedule(delayMs, this, [&slot, write] { write(slot.items, slot.id); });
}

// Applies a banner reply and, if there are any banner items, builds or refreshes the carousel and
// restarts its timer.
void NewsVController::showBanner(const PageReply &reply, const QString &bannerId)
{
    applyBanner(reply, bannerId);
    // When there are no banner items, from the cache or the reply, no carousel is built.
    if (m_foucusData.isEmpty())
        return;
    setupBanner();
    startBannerTimer();
}

// Replaces the banner items and their cache from an accepted reply.
void NewsVController::applyBanner(const PageReply &reply, const QString &bannerId)
{
    // A failed or empty reply keeps the current banner and cache.
    if (!reply.accepted || reply.items.isEmpty())
        return;
    m_foucusData = foucusItemFramesWithFoucusItems(reply.items);
    // Only a first page asks for the banner, so its reply always replaces the cache, whether
    // the rows came before it or not.
    writeCache(m_bannerCache, "firstfoucusId", FirstBannerCacheDelayMs, reply.rawItems, bannerId,
               [this](const QJsonArray &items, const QString &id) { replaceBannerCache(items, id); });
}

// The caches are written off the main thread and off Qt's pool, as every list's are: a commit
// waits for the database's lock and for the disk to hold it, seconds on a busy one.
void NewsVController::replaceRowsCache(const QJsonArray &items, const QString &columnId)
{
    // The lists are captured by value. The write runs after this method has returned.
    Dispatch::network([items, columnId] { IndexNewsListDao::replaceNewsList(items, columnId); });
}

void NewsVController::replaceBannerCache(const QJsonArray &items, const QString &bannerId)
{
    // The owning column's classid is stored with the banner items as well.
    Dispatch::network([items, bannerId, columnId = classid] {
        FocusNewsListDao::replaceFocusNewsList(items, bannerId, columnId);
    });
}

// --- Search header ----------------------------------------------------------------------------

void NewsVController::keepSearchHeaderInSight(bool keep)
{
    // While kept, hide requests are only noted. Releasing runs the one that was held.
    m_keepSearchHeader = keep;
    if (!keep && m_searchHeaderHideHeld) {
        m_searchHeaderHideHeld = false;
        hideSearchHeader();
    }
}

// Scrolls the header just out of sight: an offset of 0 animates to SearchHeaderHeight, but only
// when the list can scroll that far. A short list stays where it is.
void NewsVController::hideSearchHeader()
{
    if (m_keepSearchHeader) {
        m_searchHeaderHideHeld = true;
        return;
    }
    // After a refresh the list starts under the search header; pulling down shows it again.
    if (m_table->contentOffset().y() < SearchHeaderHeight
        && m_table->maximumContentOffset().y() >= SearchHeaderHeight)
        Animator::animate(HideSearchMs, m_table, "contentOffset", QPoint(0, SearchHeaderHeight));
}

// Reports the first paint that shows rows after a pending marker, then clears it so later paints
// report nothing. Every event is passed on.
bool NewsVController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_probePending.isEmpty() && !m_newsItemFrames.isEmpty()) {
        FirstRowsProbe::note(m_probePending);
        m_probePending.clear();
    }
    return ViewController::eventFilter(watched, event);
}

// Creates the screen by its registered name. pushOnRoot ignores a null result.
void NewsVController::rightAction() { pushOnRoot(ClassRegistry::create(QStringLiteral("SearchTableViewController"))); }

void NewsVController::showAllCityView() { pushOnRoot(ClassRegistry::create(QStringLiteral("CzMapViewController"))); }

// --- Banner -----------------------------------------------------------------------------------

QWidget *NewsVController::captionBand() const
{
    // The band is found among the carousel's children by its tag, or null when there is no
    // carousel.
    return m_banner ? ViewTag::find(m_banner, BandTag) : nullptr;
}

// The header is SearchHeaderHeight high, plus BannerHeight only when there are banner items and a
// carousel. Setting the header again makes the table take the new height.
void NewsVController::layoutHeader()
{
    const int bannerHeight = m_foucusData.isEmpty() || !m_banner ? 0 : BannerHeight;
    m_headerView->resize(Screen::width(), SearchHeaderHeight + bannerHeight);
    if (m_banner)
        m_banner->setVisible(bannerHeight > 0);
    m_table->setTableHeaderView(m_headerView);
}

// Builds the carousel under the search header, or reuses it when the number of banner items is
// unchanged.
void NewsVController::setupBanner()
{
    const QString cityTitle = listPref("cityName").isEmpty() ? QStringLiteral("汐城") : listPref("cityName");
    const int count = int(m_foucusData.size());
    // Deleting through the guarded pointer leaves it null, so the code below builds a fresh
    // carousel.
    if (m_banner && m_banner->totalPageCount() != count) {
        // A different number of items: a fresh carousel starts at the first one.
        delete m_banner.data();
    }
    // A reused carousel only updates its page count, city title and caption, and keeps its current
    // page.
    if (m_banner) {
        m_banner->setTotalPagesCount([count] { return count; });
        if (m_locationBtn)
            m_locationBtn->setTitle(cityTitle);
        showCaption(m_banner->currentPageIndex());
        layoutHeader();
        return;
    }
    const int w = Screen::width();
    // The carousel lies in the header view just below the search button and moves with the table.
    m_banner = new CycleScrollView(QRect(0, SearchHeaderHeight, w, BannerHeight), BannerIntervalSeconds, m_headerView);

    // A translucent black band (alpha 128) across the carousel's bottom holds the caption.
    auto *band = new QWidget(m_banner);
    band->setGeometry(0, BannerHeight - CaptionHeight, w, CaptionHeight);
    fillBackground(band, QColor(0, 0, 0, 128));
    // The tags let showCaption and fitCaptionTitle find the band's parts later.
    ViewTag::set(band, BandTag);

    // The rows' framed kind text, in white: "专题", "互动" and "直播" shrink to fit its frame.
    FittedLabel *kind = RowCellParts::tagLabel(band, Qt::white);
    // The kind label, 15 high, is centred vertically in the band.
    kind->setGeometry(5, (CaptionHeight - 15) / 2, 24, 15);
    kind->hide();
    ViewTag::set(kind, KindTag);

    const QPixmap tujiPicture = HomePictures::named(QStringLiteral("tuji"));
    auto *tuji = new ImageView(tujiPicture, band);
    tuji->setGeometry(QRect(QPoint(5, 6), Images::pointSize(tujiPicture)));
    tuji->hide();
    ViewTag::set(tuji, TujiTag);

    // Makes the two page-number labels. The band owns them, and they are found later by tag.
    const auto captionLabel = [band](const QRect &frame, const QColor &colour, int pixelSize, int tag) {
        auto *label = new Label(band);
        label->setGeometry(frame);
        label->setTextFormat(Qt::PlainText);
        label->setTextColor(colour);
        label->setFont(Fonts::system(pixelSize));
        ViewTag::set(label, tag);
    };
    // The title shrinks a little and is then cut at its tail, so that it ends before the page
    // number whatever its length.
    auto *title = new FittedLabel(band);
    title->setGeometry(5, 0, w - 30, CaptionHeight);
    title->setTextColor(Qt::white);
    title->setFont(Fonts::system(15));
    title->setNumberOfLines(1);
    title->setLineBreakMode(FittedLabel::LineBreak::TruncateTail);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumScaleFactor(0.8);
    ViewTag::set(title, TitleTag);
    // The 1-based page number in red, then "/ count" in white, at the band's right end.
    captionLabel(QRect(w - 30, 0, 10, CaptionHeight), Qt::red, 16, PositionTag);
    captionLabel(QRect(w - 19, 0, 20, CaptionHeight), Qt::white, 12, CountTag);

    // Only ids that isLocalNewsColumn accepts (2388 to 2401) get the city button; kLocalNews
    // itself does not.
    if (isLocalNewsColumn(classid)) {
        m_locationBtn = new QelTitleButton(m_banner);
        // At the banner's right: the page's view may not have its final width yet.
        m_locationBtn->setGeometry(w - 70, 30, 68, 24);
        m_locationBtn->setBackgroundColor(QColor(0, 0, 0, 102));
        const QPixmap mark = HomePictures::named(QStringLiteral("location"));
        m_locationBtn->setImage(mark, Button::Normal);
        m_locationBtn->setImage(mark, Button::Selected);
        m_locationBtn->setTitle(cityTitle);
        m_locationBtn->setTitleColor(Qt::white);
        m_locationBtn->setTitleFont(Fonts::system(14));
        m_locationBtn->setCornerRadius(7);
        connect(m_locationBtn, &Button::clicked, this, &NewsVController::showAllCityView);
        HitArea::extend(m_locationBtn);
    }

    // Pages are built on demand by index. Scrolling updates the caption, and a tap opens that
    // page's item.
    m_banner->fetchContentViewAtIndex = [this](int index) { return bannerItemView(index); };
    m_banner->scrollIndex = [this](int index) { showCaption(index); };
    m_banner->TapActionBlock = [this](int index) { didSelectBanner(index); };
    m_banner->setTotalPagesCount([count] { return count; });
    // Raises the band and the city button above the pages the carousel adds.
    band->raise();
    if (m_locationBtn)
        m_locationBtn->raise();
    showCaption(0);
    m_banner->show();
    layoutHeader();
}

// An index outside the items yields a null frame through value(), so the picture shows only the
// placeholder.
QWidget *NewsVController::bannerItemView(int index)
{
    auto *picture = new ImageView;
    picture->resize(Screen::width(), BannerHeight);
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    const auto &frame = m_foucusData.value(index);
    const auto item = frame ? frame->newsItemModel() : nullptr;
    picture->setImageUrl(item ? item->ypic.value_or(QString()) : QString(),
                         HomePictures::named(QStringLiteral("lunboplaceholder")));
    // A link to the article, named by its title (the band under the banner shows it).
    Accessible::setName(picture, item ? item->title.value_or(QString()) : QString());
    return picture;
}

// Fills the band for item `index` and places the title beside any mark. A bad index, a missing
// band or a missing item leaves the band unchanged.
void NewsVController::showCaption(int index)
{
    QWidget *band = captionBand();
    if (!band || index < 0 || index >= m_foucusData.size())
        return;
    const auto item = m_foucusData.at(index)->newsItemModel();
    if (!item)
        return;
    auto *kind = static_cast<Label *>(ViewTag::find(band, KindTag));
    auto *tuji = ViewTag::find(band, TujiTag);
    auto *title = static_cast<FittedLabel *>(ViewTag::find(band, TitleTag));
    // Index 2 of 5 items shows "3" and "/ 5".
    static_cast<Label *>(ViewTag::find(band, PositionTag))->setText(QString::number(index + 1));
    static_cast<Label *>(ViewTag::find(band, CountTag))->setText(QStringLiteral("/ %1").arg(m_foucusData.size()));
    // The two leading blanks are part of the text. fitCaptionTitle measures them.
    title->setText(QStringLiteral("  %1").arg(bannerCaptionTitle(item->title.value_or(QString()))));

    const int w = Screen::width();
    const auto placeTitle = [&](int x, int width) {
        title->setGeometry(x, 0, width, CaptionHeight);
        fitCaptionTitle();
    };
    // A direct item shows its kind text whether or not it is an atlas, and hides the picture mark.
    if (item->isDirect()) {
        kind->setText(QStringLiteral("直播"));
        kind->show();
        tuji->hide();
        placeTitle(25, w - 30);
        return;
    }
    // A plain item changes neither mark nor title frame; only the margins are fitted again.
    if (!item->IsAtlas) {
        fitCaptionTitle(); // no kind: the caption keeps its layout
        return;
    }
    // The picture mark shows for photo sets only. Topic and vote items show kind text instead.
    tuji->setVisible(item->kind() == IndexNewsItemModel::PhotoSet);
    switch (item->kind()) {
    case IndexNewsItemModel::PhotoSet:
        kind->hide();
        placeTitle(10, w - 55);
        break;
    case IndexNewsItemModel::Topic:
        kind->setText(QStringLiteral("专题"));
        kind->show();
        placeTitle(25, w - 55);
        break;
    case IndexNewsItemModel::Vote:
        kind->setText(QStringLiteral("互动"));
        kind->show();
        placeTitle(25, w - 55);
        break;
    default:
        kind->hide();
        placeTitle(0, w - 30);
        break;
    }
}

// Sets margins so the title starts 3 past the widest visible mark and ends 3 before the page
// number. Kind text at x 5, 24 wide, gives markRight 29. A title at x 25 whose two blanks measure
// 6 gets a left margin of max(0, 29 + 3 - 25 - 6) = 1.
void NewsVController::fitCaptionTitle()
{
    QWidget *band = captionBand();
    if (!band)
        return;
    auto *title = static_cast<FittedLabel *>(ViewTag::find(band, TitleTag));
    // The text starts clear of the mark shown before it (its leading blanks count) and ends
    // clear of the page number.
    constexpr int gap = 3;
    int markRight = 0;
    for (const int tag : {int(KindTag), int(TujiTag)})
        if (QWidget *mark = ViewTag::find(band, tag); mark && mark->isVisibleTo(band))
            markRight = qMax(markRight, mark->geometry().right() + 1);
    const QString text = title->text();
    int leading = 0;
    while (leading < text.size() && text.at(leading) == u' ')
        ++leading;
    // The blanks are measured at the smallest size the title may shrink to.
    QFont smallest = title->font();
    // A 15-pixel title with scale factor 0.8 is measured at 12 pixels.
    smallest.setPixelSize(int(std::floor(smallest.pixelSize() * title->minimumScaleFactor())));
    const int indent = int(std::floor(QFontMetricsF(smallest).horizontalAdvance(text.left(leading))));
    const int left = markRight > 0 ? qMax(0, markRight + gap - title->x() - indent) : 0;
    const int numberLeft = ViewTag::find(band, PositionTag)->x();
    // A title at x 25 that is w - 55 wide ends at w - 30, the page number's left edge, so the
    // right margin is 3. A title at x 25 that is w - 30 wide gets 28.
    const int right = qMax(0, title->geometry().right() + 1 + gap - numberLeft);
    title->setContentsMargins(left, 0, right, 0);
}

// Ignores an index outside the banner items. HandleNewsClass chooses the screen for the item.
void NewsVController::didSelectBanner(int index)
{
    if (index < 0 || index >= m_foucusData.size())
        return;
    pushOnRoot(HandleNewsClass::getSkipClass(m_foucusData.at(index)));
}

// --- Table ------------------------------------------------------------------------------------

int NewsVController::numberOfRows(TableView *, int) { return int(m_newsItemFrames.size()); }

// RowCells chooses the cell kind from the layout's type.
TableViewCell *NewsVController::cellForRow(TableView *table, const IndexPath &index)
{
    return RowCells::cellForLayout(table, m_newsItemFrames.at(index.row));
}

int NewsVController::heightForRow(TableView *, const IndexPath &index)
{
    // Rounds the layout's height half away from zero, so 90.5 becomes 91.
    return int(std::lround(m_newsItemFrames.at(index.row)->cellHeight()));
}

void NewsVController::didSelectRow(TableView *table, const IndexPath &index)
{
    if (index.row < 0 || index.row >= m_newsItemFrames.size())
        return;
    const std::shared_ptr<BaseNewsItemFrame> layout = m_newsItemFrames.at(index.row);
    // The bumped view count is shown before the item's screen is pushed.
    if (countTap(layout.get()))
        table->reloadData();
    pushOnRoot(HandleNewsClass::getSkipClass(layout));
    // The selection is cleared with animation after the push.
    table->deselectRow(index, true);
}
