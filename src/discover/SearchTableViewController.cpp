/*
 * Runs the search screen. It swaps between two tables: the saved keyword history and the results.
 * In news mode results come from SearchManager; in board mode they come from PoliticsManager, with
 * that mode's own history store. A search, a refresh and a load-more each post a blocking request
 * to the network pool through request(). Every new search or refresh bumps a generation number,
 * and a reply whose number no longer matches does nothing to the results. m_isLoading and
 * m_searching keep refresh and loading more from running over each other.
 */
#include "discover/SearchTableViewController.h"

#include "DBHelper/KeywordHistory.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "discover/DiscoverPictures.h"
#include "discover/SearchManager.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/NetRequestUtils.h"
#include "net/PoliticsManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/TextMeasurer.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "ui/HudOverlay.h"
#include "utils/ApplicationUtils.h"
#include "utils/DateHelpers.h"

#include <QDateTime>

#include <cmath>
#include <utility>

static const ClassRegistry::Registration<SearchTableViewController> registrationSearchTableViewController;

namespace {

QFont searchTitleFont() { return Fonts::system(18); }

// Prefers the slider's navigation controller and falls back to this screen's own.
NavigationController *searchNavigation(ViewController *screen)
{
    if (QHSliderViewController *slider = QHSliderViewController::sharedSliderController())
        if (NavigationController *nav = slider->navigationController())
            return nav;
    return screen->navigationController();
}

}

SearchTableViewController::SearchTableViewController(QObject *parent) : BaseTableViewController(parent) {}

void SearchTableViewController::setComeFrom(const QString &from)
{
    // Once the view has loaded the origin is fixed, and later calls are ignored.
    if (!isViewLoaded())
        m_comeFrom = from;
}

QString SearchTableViewController::markedTitle(const QString &title, const QString &mark)
{
    // Only the first case-sensitive match is marked. Every piece is HTML-escaped around the app's
    // own span. Title "a<b news" with mark "news" gives "a&lt;b " followed by "news" in red. An
    // empty mark or no match gives the whole title escaped.
    const qsizetype at = mark.isEmpty() ? -1 : title.indexOf(mark);
    if (at < 0)
        return title.toHtmlEscaped();
    return title.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"color:#ff0000\">")
           + title.mid(at, mark.size()).toHtmlEscaped() + QStringLiteral("</span>")
           + title.mid(at + mark.size()).toHtmlEscaped();
}

SearchTableViewController::ResultPage SearchTableViewController::requestPage(bool board, const QString &keyword, qint64 page)
{
    // Blocking, and run on the network pool. ok is set only when the chosen source answered, and
    // only the list of the current mode is filled.
    ResultPage reply;
    if (board) {
        if (const PoliticsManager::Items items = PoliticsManager().loadSearchKeyData(keyword, page, PageSize)) {
            reply.ok = true;
            reply.board = *items;
        }
    } else if (const auto items = SearchManager::fetchSearchData(keyword, page, PageSize)) {
        reply.ok = true;
        reply.news = *items;
    }
    return reply;
}

// --- Building -----------------------------------------------------------------------------------

void SearchTableViewController::createFields()
{
    BaseTableViewController::createFields();
    readHistory();
    // Views are being built anew, so results and the loading flag start empty. The history is read
    // from storage for the current mode.
    m_news.clear();
    m_board.clear();
    m_isLoading = false;
}

void SearchTableViewController::readHistory()
{
    // Board mode and news mode keep separate keyword histories.
    m_history = boardMode() ? TipoffSearchDao::getAllKeywordItemFromDB() : SearchDao::getAllKeywordItemFromDB();
}

void SearchTableViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // Only as it opens: back from a result, the focus goes back to that result.
    if (m_bar && !std::exchange(m_fieldFocused, true))
        m_bar->setFocus(Qt::OtherFocusReason);
}

void SearchTableViewController::createViews()
{
    BaseTableViewController::createViews();
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int w = root->width();
    setLeftBtnImage(DiscoverPictures::named(QStringLiteral("icon_a15")));
    DesktopInput::markBack(leftBtn());

    TableView *history = tableView();
    history->setSeparatorStyle(TableView::SeparatorStyle::None);
    history->setBackgroundColor(Qt::white);

    m_bar = new QLineEdit(navigationView());
    // For w = 375 the field spans x 40 to 355, 30 high, ending 8 points above the bar's bottom.
    m_bar->setGeometry(40, barHeight() - 38, w - 60, 30);
    m_bar->setPlaceholderText(boardMode() ? QStringLiteral("搜索岑问热门新闻") : QStringLiteral("搜索栖屿热门新闻"));
    m_bar->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgb(238, 238, 238); border: none; border-radius: 5px; padding: 0 8px; }"));
    // The field's own clear button fades in on a timer of its own; this one shows with the text,
    // also when a history keyword put it there.
    // It lies on the bar over the field's right end, so that its touch area takes the bar around
    // the field and leaves the field's own taps to the field.
    m_clearText = new Button(navigationView());
    m_clearText->setImage(DiscoverPictures::named(QStringLiteral("searchclear")));
    Accessible::setName(m_clearText, QStringLiteral("清除"));
    // QRect::right() is the last pixel column, so right() + 1 is the field's right edge and the
    // button ends exactly there.
    m_clearText->setGeometry(m_bar->geometry().right() + 1 - ClearTextSide, m_bar->y(), ClearTextSide, m_bar->height());
    m_clearText->raise();
    m_clearText->hide();
    // The right text margin keeps typed text from running under the button, taking the style
    // sheet's 8-point padding into account.
    m_bar->setTextMargins(0, 0, ClearTextSide - 8, 0);
    connect(m_clearText, &Button::clicked, this, [this] {
        // Clearing fires textChanged with empty text, which brings the history back. Focus returns
        // to the field for the next keyword.
        m_bar->clear();
        m_bar->setFocus();
    });
    HitArea::extend(m_clearText);
    // The field lies over the bar's right button, which this screen leaves without picture or use.
    rightBtn()->hide();
    // Pressing Return searches the field's text.
    connect(m_bar, &QLineEdit::returnPressed, this, &SearchTableViewController::searchButtonClicked);
    connect(m_bar, &QLineEdit::textChanged, this, &SearchTableViewController::textChanged);

    // A 30-high footer under the history rows holds the clear-history button.
    auto *footer = new QWidget;
    footer->resize(w, 30);
    m_clear = new Button(footer);
    m_clear->setGeometry(0, 0, w, 30);
    m_clear->setTitle(QStringLiteral("清除搜索历史"));
    m_clear->setTitleColor(QColor(102, 102, 102));
    m_clear->setTitleFont(Fonts::system(15));
    connect(m_clear, &Button::clicked, this, &SearchTableViewController::clearAction);
    history->setTableFooterView(footer);

    m_results = new TableView(TableView::Style::Plain, root);
    // The results table takes the history table's frame and starts hidden. The two tables are
    // swapped by hiding one and showing the other.
    m_results->setGeometry(history->geometry());
    m_results->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_results->setBackgroundColor(Qt::white);
    m_results->setDataSource(this);
    m_results->setDelegate(this);
    m_results->stackUnder(navigationView());
    m_results->hide();
    // Dragging either table puts the keyboard away.
    for (TableView *table : {history, m_results.data()})
        connect(table, &ScrollView::dragStarted, this, [this] {
            if (m_bar)
                m_bar->clearFocus();
        });
}

void SearchTableViewController::destroyViews()
{
    if (m_results) {
        // Clears data source and delegate on the results table before the base class takes the
        // views down, the same way as in the discover tab.
        m_results->setDataSource(nullptr);
        m_results->setDelegate(nullptr);
    }
    BaseTableViewController::destroyViews();
}

void SearchTableViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // The clear-history button shows only when there is a history to clear.
    m_clear->setVisible(!m_history.isEmpty());
    m_footer = new LoadMoreFooter(m_results);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &SearchTableViewController::loadMore);
    m_header = new RefreshHeader(m_results);
    connect(m_header, &RefreshHeader::refreshRequested, this, &SearchTableViewController::refresh);
    // Starting the header runs refresh with no keyword yet. Offline, that shows the offline toast;
    // otherwise the header just stops.
    m_header->beginRefreshing();
    tableView()->reloadData();
}

void SearchTableViewController::leftAction()
{
    // Focus leaves the field before the screen is popped.
    if (m_bar)
        m_bar->clearFocus();
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- Searching ----------------------------------------------------------------------------------

void SearchTableViewController::request(qint64 page, std::function<void(const ResultPage &, bool)> done)
{
    // The generation and keyword are taken at call time. done learns whether a newer search or
    // refresh has started since, and is called only while the screen still exists, so the callers'
    // lambdas may use this.
    const quint64 generation = m_generation;
    const QString keyword = m_searchKey;
    QPointer<SearchTableViewController> self(this);
    const bool board = boardMode();
    Dispatch::network([self, page, keyword, generation, board, done] {
        const ResultPage reply = requestPage(board, keyword, page);
        Dispatch::main([self, reply, generation, done] {
            if (self)
                done(reply, generation == self->m_generation);
        });
    });
}

void SearchTableViewController::searchButtonClicked()
{
    view();
    // Records whether focus was inside this screen before the field gives it up. focusResults uses
    // that to decide whether to move focus to the results.
    m_resultsTakeFocus = holdsFocus();
    m_bar->clearFocus();
    const QString text = m_bar->text();
    if (text.isEmpty()) {
        // An empty field starts no search; a picture notice shows instead.
        HudOverlay::showPicture(view(), DiscoverPictures::named(QStringLiteral("commentok")), EmptyKeywordText,
                                EmptyKeywordMs);
        return;
    }
    // The clear-history button shows, because a search is about to run.
    m_clear->show();
    startSearch(text, false);
}

void SearchTableViewController::searchHistoryRow(int row)
{
    view();
    // Rows outside the history are ignored.
    if (row < 0 || row >= m_history.size())
        return;
    m_resultsTakeFocus = holdsFocus();
    m_bar->clearFocus();
    startSearch(m_history.at(row).keyword.value_or(QString()), true);
}

void SearchTableViewController::startSearch(const QString &keyword, bool fromHistory)
{
    m_searchKey = keyword;
    // Bumping the generation makes replies from any pending search, refresh or load-more stale.
    // m_searching keeps loadMore waiting until this first page answers.
    ++m_generation;
    m_currentPage = firstPage();
    const qint64 page = m_currentPage;
    m_searching = true;
    request(page, [this, keyword, fromHistory](const ResultPage &reply, bool current) {
        // A stale reply is dropped entirely; m_searching stays set for the newer request.
        if (!current)
            return;
        m_searching = false;
        // The results are replaced even when the request failed. A failure shows as an empty list
        // along with the no-results toast.
        m_news = reply.news;
        m_board = reply.board;
        // A keyword chosen from the history is written into the field only when its results
        // arrive.
        if (fromHistory)
            m_bar->setText(keyword); // not empty: the history stays hidden, the clear button shows
        tableView()->hide();
        m_results->show();
        m_results->reloadData();
        if (resultCount() == 0)
            ApplicationUtils::showToast(view(), NoResultsText);
        focusResults();
    });
}

bool SearchTableViewController::holdsFocus()
{
    QWidget *window = view()->window();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    // True only when the window's focus widget is inside this screen's view.
    return focus && view()->isAncestorOf(focus);
}

void SearchTableViewController::focusResults()
{
    // The reader who searched from the field or a kept keyword hears what came: the first result
    // (its title and "第 1 条，共 N 条"), or, with none, the field again beside the notice.
    if (!m_resultsTakeFocus)
        return;
    // The flag is used up here, so later reloads do not move focus again.
    m_resultsTakeFocus = false;
    const bool keys = KeyFocus::keyboardMode();
    QWidget *to = nullptr;
    if (resultCount() > 0) {
        // The table is scrolled to the top first, so the first row is there to be fetched.
        m_results->scrollToRow({0, 0}, TableView::ScrollPosition::None, false);
        to = m_results->cellForRow({0, 0});
    } else if (keys) {
        to = m_bar; // the keyboard comes up again only for one who types with it
    }
    if (!to)
        return;
    if (keys)
        KeyFocus::focusByKeyboard(to);
    else
        to->setFocus(Qt::OtherFocusReason);
}

void SearchTableViewController::refresh()
{
    view();
    // A request already in flight wins, and the header just stops.
    if (m_isLoading) {
        m_header->endRefreshing();
        return;
    }
    // Offline, the current results stay and are redrawn, and a toast says why nothing changed.
    if (!NetRequestUtils::isConnectionAvailable()) {
        ApplicationUtils::showToast(view(), OfflineText);
        m_results->reloadData();
        m_header->endRefreshing();
        return;
    }
    if (m_searchKey.isEmpty()) {
        m_header->endRefreshing();
        return;
    }
    m_isLoading = true;
    // A new generation, so a load-more in flight cannot append to the list this refresh replaces.
    ++m_generation;
    const qint64 page = firstPage();
    m_currentPage = page;
    request(page, [this](const ResultPage &reply, bool current) {
        m_isLoading = false;
        if (current)
            m_searching = false; // a search it overtook will not answer
        // A failed or stale refresh keeps the results already shown.
        if (current && reply.ok) {
            m_news = reply.news;
            m_board = reply.board;
        }
        m_results->reloadData();
        m_header->endRefreshing();
    });
}

void SearchTableViewController::loadMore()
{
    view();
    // Returns without stopping the footer, because the load in flight will stop it.
    if (m_isLoading)
        return;
    if (!NetRequestUtils::isConnectionAvailable()) {
        m_results->reloadData();
        ApplicationUtils::showToast(view(), OfflineText);
        m_footer->endRefreshing();
        return;
    }
    // Nothing to page through yet, or the first page of a new search is still under way.
    if (m_searchKey.isEmpty() || m_searching) {
        m_footer->endRefreshing();
        return;
    }
    m_isLoading = true;
    // The page after the last one that arrived. If the first page is p, the first successful
    // load-more asks for p + 1 and stores it.
    const qint64 page = m_currentPage + 1;
    request(page, [this, page](const ResultPage &reply, bool current) {
        m_isLoading = false;
        // Only a page that came back counts: a failed one is asked again next time.
        if (current && reply.ok) {
            // The page number moves on only when the page arrived, so a failed page is asked for
            // again next time.
            m_currentPage = page;
            m_news.append(reply.news);
            m_board.append(reply.board);
        }
        m_results->reloadData();
        m_footer->endRefreshing();
    });
}

void SearchTableViewController::clearAction()
{
    view();
    // Only the history of the current mode is erased.
    if (boardMode())
        TipoffSearchDao::clearAllKeywordListItem();
    else
        SearchDao::clearAllKeywordListItem();
    readHistory();
    // The button hides and the history table redraws from the emptied store.
    m_clear->hide();
    tableView()->reloadData();
}

void SearchTableViewController::textChanged(const QString &text)
{
    // The overlay clear button follows the text, including text set from a history keyword.
    if (m_clearText)
        m_clearText->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        return;
    // An emptied field goes back to the history, read again so it includes keywords saved since.
    showHistory();
}

void SearchTableViewController::showHistory()
{
    m_results->hide();
    // Reread so the shown history includes keywords saved by recent searches.
    readHistory();
    tableView()->reloadData();
    tableView()->show();
}

// --- Tables -------------------------------------------------------------------------------------

int SearchTableViewController::resultCount() const { return int(boardMode() ? m_board.size() : m_news.size()); }

int SearchTableViewController::numberOfRows(TableView *table, int)
{
    // Both tables use this screen as data source and are told apart by pointer.
    if (table == m_results)
        return resultCount();
    return int(m_history.size());
}

int SearchTableViewController::titleHeight(const QString &title)
{
    // Width and font match the title label in cellForRow, so row heights fit the wrapped title.
    // Wrapping anywhere measures the same way the label breaks long unspaced text.
    const int width = view()->width() - 10;
    return int(std::ceil(TextMeasurer::size(title, searchTitleFont(), width, Qt::TextWrapAnywhere).height()));
}

int SearchTableViewController::heightForRow(TableView *table, const IndexPath &index)
{
    // History rows and results without a title are 60 high.
    if (table != m_results)
        return 60;
    const std::optional<QString> title =
        boardMode() ? m_board.value(index.row).title : m_news.value(index.row).title;
    if (!title || title->isEmpty())
        return 60;
    // A title measuring 44 gives a row of 74: the title at y 5–49, name and time at 49–69, and the
    // divider at 72.
    return titleHeight(ShownText::bounded(*title)) + 30;
}

TableViewCell *SearchTableViewController::cellForRow(TableView *table, const IndexPath &index)
{
    const int w = view()->width();
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    cell->setSeparatorInset(-1);
    QWidget *content = cell->contentView();

    if (table != m_results) {
        Label *text = cell->textLabel();
        // An index outside the history gives an empty row, not a crash.
        text->setText(m_history.value(index.row).keyword.value_or(QString()));
        text->setTextColor(QColor(228, 100, 100));
        // Divider on the last pixel row of the 60-high history row.
        filledView(content, QRect(5, 59, w - 10, 1), QColor(239, 239, 239));
        return cell;
    }

    QString title, name, time;
    if (boardMode()) {
        const PoliticsItem &item = m_board.at(index.row);
        title = ShownText::bounded(item.title);
        name = ShownText::bounded(item.cat_name);
        time = ShownText::bounded(item.format_time);
    } else {
        const IndexNewsItemModel &item = m_news.at(index.row);
        title = ShownText::bounded(item.title);
        name = ShownText::bounded(item.ClassCn);
        const QString published = item.PublishTime.value_or(QString());
        // The publish time is read as seconds since the epoch and shown as relative time. When it
        // is missing, the time label stays empty.
        if (!published.isEmpty())
            time = DateCommon::stringTimesAgo(QDateTime::fromSecsSinceEpoch(published.toLongLong()));
    }
    // A result without a title stays a blank cell, matching the 60-high row heightForRow gives it.
    if (title.isEmpty())
        return cell;
    const int h = titleHeight(title);
    // The app's own markup around escaped server text: only the marked part is coloured.
    auto *titleLabel = new QLabel(content);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::RichText);
    titleLabel->setWordWrap(true);
    titleLabel->setFont(searchTitleFont());
    titleLabel->setStyleSheet(QStringLiteral("color: rgb(93, 93, 93); background: transparent;"));
    // The red mark follows the field's current text.
    titleLabel->setText(markedTitle(title, m_bar->text()));
    Accessible::setName(titleLabel, title); // a reader hears the title, not its marking
    titleLabel->setGeometry(5, 5, w - 10, h);

    auto *nameLabel = new Label(name, content);
    nameLabel->setObjectName(QStringLiteral("name"));
    // The name label sits farther left in board mode.
    nameLabel->setGeometry(boardMode() ? w - 185 : w - 170, 5 + h, 100, 20);
    auto *timeLabel = new Label(time, content);
    timeLabel->setObjectName(QStringLiteral("time"));
    timeLabel->setGeometry(w - 80, 5 + h, 70, 20);
    for (Label *l : {nameLabel, timeLabel}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(Fonts::system(12));
        l->setTextColor(QColor(164, 164, 164));
    }
    filledView(content, QRect(5, h + 28, w - 10, 1), QColor(204, 204, 204));
    return cell;
}

void SearchTableViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Any selection puts the keyboard away first.
    m_bar->clearFocus();
    if (table != m_results) {
        searchHistoryRow(index.row);
        return;
    }
    NavigationController *nav = searchNavigation(this);
    if (boardMode()) {
        if (index.row < m_board.size()) {
            const PoliticsItem &item = m_board.at(index.row);
            auto *detail = new ComplainsNewsDetailsController;
            detail->newsid = item.id.value_or(QString());
            detail->isNews = item.isNews;
            // Without a navigation controller the detail screen is deleted later, not leaked.
            if (nav)
                nav->pushViewController(detail, true);
            else
                detail->deleteLater();
        }
        table->deselectRow(index, true);
        return;
    }
    // Past the list, the news branch returns without deselecting.
    if (index.row >= m_news.size())
        return;
    auto item = std::make_shared<IndexNewsItemModel>(m_news.at(index.row));
    std::shared_ptr<BaseNewsItemFrame> layout;
    // An IsAtlas of "1" lays the item out as an atlas; anything else, including a missing value,
    // uses the plain news layout. Either layout gets the current row metrics before
    // HandleNewsClass picks the screen to open.
    if (item->IsAtlas.value_or(QString()) == u"1") {
        auto frame = std::make_shared<AtlasNewsItemFrame>();
        frame->setNewsItemModel(item, RowMetrics::current());
        layout = frame;
    } else {
        auto frame = std::make_shared<IndexNewsItemFrame>();
        frame->setNewsItemModel(item, RowMetrics::current());
        layout = frame;
    }
    // HandleNewsClass may return no screen, and then nothing opens. A screen that cannot be pushed
    // is deleted later.
    if (ViewController *screen = HandleNewsClass::getColumnSkipClass(layout)) {
        if (nav)
            nav->pushViewController(screen, true);
        else
            screen->deleteLater();
    }
}
