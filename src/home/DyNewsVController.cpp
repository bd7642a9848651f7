/*
 * Runs a single column's page: a cloud-picture header with the column's title and description, a
 * subscribe button and a paged list of that column's news. A refresh bumps m_generation and
 * fetches page 0; a load-more captures the current generation, so a refresh started after it makes
 * its reply be dropped. Replies are fetched on a network thread and applied on the main thread
 * through applyPage, which moves the page counter, stores the rows and caches page 0. The
 * subscribe button flips the column's local subscription state and then reports it to the server,
 * or, when the column has no local row, only asks the server.
 */
#include "home/DyNewsVController.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "DBHelper/ColumnNewsListDao.h"
#include "DBHelper/DBUtils.h"
#include "detail/HandleNewsClass.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/HomePictures.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "utils/ApplicationUtils.h"
#include "utils/UserMgrInfo.h"

#include <QFont>

#include <cmath>

// Makes the page constructible by its class name through ClassRegistry.
static const ClassRegistry::Registration<DyNewsVController> registrationDyNewsVController;

namespace {

// Prefers the slider's navigation controller and falls back to this controller's own; the result
// can still be null, and both callers check for that.
NavigationController *dyRootNavigation(ViewController *fallback)
{
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *nav = slider ? slider->navigationController() : nullptr;
    return nav ? nav : fallback->navigationController();
}

// True only for text whose leading number is 1: "1" passes, while "", "0" and "12" do not.
bool dyReadsOne(const QString &text) { return !text.isEmpty() && TextNumbers::leadingInt(text) == 1; }

}

DyNewsVController::DyNewsVController(QObject *parent) : ViewController(parent) {}

DyNewsVController::~DyNewsVController() = default;

TableView *DyNewsVController::table_view()
{
    view();
    return m_table;
}

QString DyNewsVController::subscribePicture(const QString &defaults)
{
    // Example: defaults "1" gives the dingyue_over picture, and any other value gives dingyue.
    return dyReadsOne(defaults) ? QStringLiteral("dingyue_over") : QStringLiteral("dingyue");
}

QList<std::shared_ptr<BaseNewsItemFrame>>
DyNewsVController::newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const
{
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::singleColumn(classid), RowMetrics::current());
}

// --- Request (any thread) ---------------------------------------------------------------------

DyNewsVController::PageReply DyNewsVController::loadNewsListData(const QString &classid, qint64 page,
                                                                 const RowMetrics &metrics)
{
    // Unlike the feed's request, this one sends the single classid and no classstr list.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_news_list")},
        {QStringLiteral("classid"), classid},
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("limit"), QString::number(PageLimit)},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        // The desktop has no advertising identifier.
        {QStringLiteral("udid"), QString()},
        {QStringLiteral("mt"), QStringLiteral("1")},
    };
    const std::optional<QJsonValue> answer =
        NetRequestUtils::requestReplyByPost(AppConfig::instance().contentScriptUrl(), form);
    PageReply reply;
    const JsonView v(answer);
    if (!answer || !v.succeeded())
        return reply;
    reply.accepted = true;
    // Keeps only the entries ReplyReading::usableEntries accepts, judged by their ID and title
    // fields and capped at kMaxListRows.
    reply.rawItems = ReplyReading::usableEntries(v[QStringLiteral("data")].list(QStringLiteral("value")),
                                                 QStringLiteral("ID"), QStringLiteral("title"),
                                                 ReplyReading::kMaxListRows);
    reply.items = ModelMapper::listFromJson<IndexNewsItemModel>(reply.rawItems);
    reply.totalpages = v[QStringLiteral("data")].integer(QStringLiteral("totalpages"));
    // The flag is set when any item on the page carries an impression tracker; applyPage turns it
    // into UserMgrInfo's advSend.
    for (const IndexNewsItemModel &item : std::as_const(reply.items))
        reply.hasImpression = reply.hasImpression || item.hasImpTracker();
    reply.layouts = RowLayoutRule::layoutsForItems(reply.items, RowLayoutPage::singleColumn(classid), metrics);
    return reply;
}

// --- View -------------------------------------------------------------------------------------

void DyNewsVController::loadView()
{
    auto *root = new QWidget;
    // Fills the whole screen, because this page hides the navigation bar and draws its own back
    // button.
    root->resize(Screen::width(), Screen::height());
    fillBackground(root, Qt::white);
    setView(root);
}

void DyNewsVController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    m_currentPage = 0;
    m_isLoading = false;

    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, 0, w, root->height());
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    // The header: the cloud picture with the column's title and description; it stretches when
    // the list is pulled down.
    m_header = new QWidget;
    m_header->resize(w, HeaderHeight);
    // The picture is AspectFill and clipped, so stretchHeader can make it taller without
    // distorting it.
    m_picture = new ImageView(HomePictures::named(QStringLiteral("Clouds")), m_header);
    m_picture->setContentMode(ImageView::ContentMode::AspectFill);
    m_picture->setClipsToBounds(true);
    m_picture->setGeometry(0, 0, w, HeaderHeight);
    m_titleLabel = new Label(m_header);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // The title and description are fixed when the view loads; changing headTitle or desc
    // afterwards does not update the labels.
    m_titleLabel->setText(ShownText::bounded(headTitle));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setGeometry(20, 86, w - 40, 30);
    m_subtitleLabel = new Label(m_header);
    m_subtitleLabel->setTextFormat(Qt::PlainText);
    m_subtitleLabel->setText(ShownText::bounded(desc));
    m_subtitleLabel->setTextColor(Qt::white);
    m_subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_subtitleLabel->setNumberOfLines(2);
    QFont subFont = m_subtitleLabel->font();
    subFont.setPixelSize(13);
    m_subtitleLabel->setFont(subFont);
    m_subtitleLabel->setGeometry(20, 122, w - 40, 40);
    m_table->setTableHeaderView(m_header);
    connect(m_table, &ScrollView::scrolled, this, &DyNewsVController::stretchHeader);

    const QPixmap backPicture = HomePictures::named(QStringLiteral("dingyueback"));
    m_back = new Button(root);
    // The back button is as tall as its picture, and its touch area is then widened.
    m_back->setGeometry(5, 40, 50, Images::pointSize(backPicture).height());
    HitArea::extend(m_back);
    m_back->setImage(backPicture);
    m_back->setTitleColor(Qt::white);
    connect(m_back, &Button::clicked, this, &DyNewsVController::Back);
    DesktopInput::markBack(m_back);

    // 100 points wide at 80 from the right edge: the picture starts at the button's left.
    const QPixmap state = HomePictures::named(subscribePicture(defaults));
    m_rightbtn = new Button(root);
    m_rightbtn->setGeometry(w - 80, m_back->y(), 100, Images::pointSize(state).height());
    m_rightbtn->setContentHorizontalAlignment(Button::HorizontalAlignment::Left);
    Accessible::setName(m_rightbtn, QStringLiteral("订阅"));
    // The checked state follows the same rule as the picture: only defaults that read as 1 count
    // as subscribed.
    Accessible::setChecked(m_rightbtn, dyReadsOne(defaults));
    m_rightbtn->setTitleColor(Qt::white);
    connect(m_rightbtn, &Button::clicked, this, &DyNewsVController::dingyue);
    showSubscribeState();

    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &DyNewsVController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &DyNewsVController::loadMore);
    m_table->reloadData();
    // The page opens already refreshing; while it is, loadMore declines to run.
    m_refreshHeader->beginRefreshing();
}

void DyNewsVController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // Hidden again on every appearance, because screens pushed from this page may show the bar.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

void DyNewsVController::teardown()
{
    // Detached, so the table no longer calls back into this controller after teardown.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void DyNewsVController::stretchHeader(QPoint offset)
{
    // Nothing to stretch before the view has loaded.
    if (!m_picture || !m_header)
        return;
    // Pulled below the top: the picture grows upwards with the pull and stays anchored at the
    // bottom of the header.
    const int pull = qMax(0, -offset.y());
    m_picture->setGeometry(0, -pull, m_header->width(), HeaderHeight + pull);
}

void DyNewsVController::showSubscribeState()
{
    if (m_rightbtn) {
        // Called after every change to defaults, so the picture and the accessible checked state
        // stay in step.
        m_rightbtn->setImage(HomePictures::named(subscribePicture(defaults)));
        Accessible::setChecked(m_rightbtn, dyReadsOne(defaults)); // subscribed or not
    }
}

void DyNewsVController::toast(const QString &text) { ApplicationUtils::showToast(view(), text); }

void DyNewsVController::Back()
{
    NavigationController *nav = dyRootNavigation(this);
    if (!nav)
        return;
    // The bar is hidden before the pop, so the screen underneath appears without it.
    nav->setNavigationBarHidden(true, false);
    nav->popViewControllerAnimated(true);
}

// --- Loading ----------------------------------------------------------------------------------

void DyNewsVController::refresh()
{
    view();
    // The counter resets at once, so a load-more started after this one asks for page 0 again
    // until the refresh's reply moves the counter.
    m_currentPage = 0;
    // Each refresh gets a new generation; the increment also invalidates every load-more still
    // under way.
    const quint64 generation = ++m_generation;
    const QString id = classid;
    const RowMetrics metrics = RowMetrics::current();
    QPointer<DyNewsVController> self(this);
    Dispatch::network([self, id, metrics, generation] {
        const PageReply reply = loadNewsListData(id, 0, metrics);
        Dispatch::main([self, reply, generation] {
            if (!self)
                return;
            // Example: refresh A gets generation 1 and refresh B gets 2; when A's reply lands,
            // m_generation is 2, so A's rows are dropped. The empty toast, reload and end of
            // refreshing still run.
            if (generation == self->m_generation)
                self->applyPage(0, reply);
            if (self->m_newsItemFrames.isEmpty())
                self->toast(EmptyColumnText);
            self->m_table->reloadData();
            self->m_refreshHeader->endRefreshing();
        });
    });
}

void DyNewsVController::loadMore()
{
    view();
    // One load-more at a time; the one running ends the footer.
    if (m_isLoading)
        return;
    // A refresh under way brings the first page; a load-more now would ask for it again and,
    // finding no further page, say there is no more.
    if (m_refreshHeader->isRefreshing()) {
        m_footer->endRefreshing();
        return;
    }
    m_isLoading = true;
    // Captured without incrementing, so only a later refresh can invalidate this request.
    const quint64 generation = m_generation;
    const qint64 page = m_currentPage;
    const QString id = classid;
    const RowMetrics metrics = RowMetrics::current();
    QPointer<DyNewsVController> self(this);
    Dispatch::network([self, id, page, metrics, generation] {
        const PageReply reply = loadNewsListData(id, page, metrics);
        Dispatch::main([self, reply, page, generation] {
            if (!self)
                return;
            // Cleared even when the reply is dropped, so the footer is never left locked.
            self->m_isLoading = false;
            // A refresh started meanwhile: its rows stand, this page is dropped.
            if (generation == self->m_generation) {
                self->applyPage(page, reply);
                if (!reply.accepted)
                    self->toast(FailureText); // a failed reply is no sign of the column's end
                else if (self->m_nextNewsItemArray.isEmpty())
                    self->toast(NoMoreText);
            }
            self->m_table->reloadData();
            // The footer ends on every path, including a dropped page.
            self->m_footer->endRefreshing();
        });
    });
}

void DyNewsVController::applyPage(qint64 page, const PageReply &reply)
{
    if (!reply.accepted)
        return;
    // Only an accepted reply can set advSend, and the flag is set here but never cleared.
    if (reply.hasImpression)
        UserMgrInfo::instance()->advSend = true;
    // Pages after 0 are remembered even when empty; loadMore reads this to decide whether to toast
    // that there is no more.
    if (page != 0)
        m_nextNewsItemArray = reply.items;
    m_totalpages = reply.totalpages;
    // Example: with 4 pages in total, a reply for page 2 moves the counter from 2 to 3. A reply
    // for page 4 leaves it unchanged, so the next load-more asks for page 4 again.
    if (page < m_totalpages)
        m_currentPage += 1;
    if (reply.items.isEmpty())
        return;
    if (page != 0) {
        m_newsItemFrames.append(reply.layouts);
        return;
    }
    // Page 0 replaces the list, and its raw entries replace this column's cached list on a network
    // thread.
    m_newsItemFrames = reply.layouts;
    const QJsonArray raw = reply.rawItems;
    const QString id = classid;
    Dispatch::network([raw, id] { ColumnNewsListDao::replaceNewsList(raw, id); });
}

// --- Subscribe --------------------------------------------------------------------------------

void DyNewsVController::dingyue()
{
    view();
    // A column whose flag reads as 1 cannot be toggled; the reader is told it is always
    // subscribed.
    if (dyReadsOne(flag)) {
        toast(AlwaysSubscribedText);
        return;
    }
    if (classid.isEmpty())
        return;
    DBUtils *db = DBUtils::sharedManager();
    const std::optional<ColumnItem> row = db->getSingleColumnItem(classid);
    // The current state comes from the stored row, not from defaults, and any non-zero leading
    // number counts as subscribed.
    const bool subscribed = row && TextNumbers::leadingInt(row->defults.value_or(QString())) != 0;
    const bool wanted = !subscribed;
    // Marks the screen the reader came from for reloading, depending on clickFrom or comeFrom;
    // neither value triggers both.
    const auto raiseFlags = [this] {
        if (clickFrom == QLatin1String("SubscribeViewController"))
            UserMgrInfo::instance()->allColumnReload = true;
        if (comeFrom == QLatin1String("newsDetails"))
            UserMgrInfo::instance()->newsDetailColumnReload = true;
    };

    if (!row) {
        // Nothing to store the choice in: only the server can take it, and only its answer is
        // reported as a success.
        QPointer<DyNewsVController> self(this);
        // send returns false when the report could not be sent at all, and the callback is then
        // not relied on.
        const bool sent = ColumnSubscribeReport::send(
            classid, wanted, ColumnSubscribeReport::ColumnPageVersion, this,
            [self, wanted, raiseFlags](const ColumnSubscribeReport::Answer &answer) {
                if (!self)
                    return;
                if (!answer.accepted) {
                    self->toast(ColumnSubscribeReport::refusalText(answer));
                    return;
                }
                // The button and flags change only after the server accepts, since nothing is
                // stored locally.
                self->defaults = wanted ? QStringLiteral("1") : QStringLiteral("0");
                self->showSubscribeState();
                self->toast(wanted ? SubscribedText : CancelledText);
                raiseFlags();
            });
        if (!sent)
            toast(NotStoredText);
        return;
    }

    // The local row is written first; if the write fails, no state changes and nothing is sent to
    // the server.
    if (!db->updateSingleColumnItemState(*row, wanted ? QStringLiteral("dingyue") : QStringLiteral("cancledingyue"))) {
        toast(NotStoredText);
        return;
    }
    defaults = wanted ? QStringLiteral("1") : QStringLiteral("0");
    toast(wanted ? SubscribedText : CancelledText);
    raiseFlags();
    showSubscribeState();
    // The server is told after the local change, and its answer cannot undo that change.
    reportToServer(wanted);
}

void DyNewsVController::reportToServer(bool subscribe)
{
    QPointer<DyNewsVController> self(this);
    ColumnSubscribeReport::send(classid, subscribe, ColumnSubscribeReport::ColumnPageVersion, this,
                                [self](const ColumnSubscribeReport::Answer &answer) {
                                    // The local change stays; the reader learns the server did not take it.
                                    if (self && !answer.accepted)
                                        self->toast(ColumnSubscribeReport::refusalText(answer));
                                });
}

// --- Table ------------------------------------------------------------------------------------

int DyNewsVController::numberOfRows(TableView *, int) { return int(m_newsItemFrames.size()); }

TableViewCell *DyNewsVController::cellForRow(TableView *table, const IndexPath &index)
{
    // Reads m_newsItemFrames directly, so any reload shows every row fetched so far.
    return RowCells::cellForLayout(table, m_newsItemFrames.at(index.row), RowCells::TagRule::TagOnly);
}

int DyNewsVController::heightForRow(TableView *, const IndexPath &index)
{
    // Heights are rounded to the nearest whole point; for example, 120.5 becomes 121.
    return int(std::lround(m_newsItemFrames.at(index.row)->cellHeight()));
}

void DyNewsVController::didSelectRow(TableView *table, const IndexPath &index)
{
    if (index.row < 0 || index.row >= m_newsItemFrames.size())
        return;
    const std::shared_ptr<BaseNewsItemFrame> layout = m_newsItemFrames.at(index.row);
    // When the tap changes the row's stored state, the table reloads to redraw it.
    if (NewsVController::countTap(layout.get()))
        table->reloadData();
    QPointer<DyNewsVController> self(this);
    ViewController *screen = HandleNewsClass::getColumnSkipClass(layout);
    if (screen) {
        if (NavigationController *nav = dyRootNavigation(this))
            nav->pushViewController(screen, true);
        else
            screen->deleteLater();
    }
    // Checked again, because the push may have destroyed this controller or its table.
    if (self && m_table)
        m_table->deselectRow(index, true);
}
