#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/CzCity.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/TableView.h"
#include "ui/CycleScrollView.h"
#include "ui/ListPage.h"
#include "ui/QelTitleButton.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class Button;
class JsonView;
class ImageView;
class Label;
class LoadMoreFooter;
class RefreshHeader;

// The page of one ordinary news column in the home's pager: a search header, the column's banner
// carousel and its rows. The cached rows and banner show at once; a refresh follows, further
// pages come with the load-more footer, and page 0 and the banner replace the column's caches.
//
// Requests run on the network pool; their results are applied on the main thread, so the row
// and banner lists are only ever touched there. The banner and page 0 are asked for at once and
// each is shown as it comes. A refresh or city reload starts a new generation: a banner or
// load-more reply of an older generation is dropped.
class NewsVController : public ViewController, public ListPage, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString cloumnName MEMBER cloumnName)
    Q_PROPERTY(QString lunboid MEMBER lunboid)
public:
    static constexpr int SearchHeaderHeight = 40;
    static constexpr int BannerHeight = 150;
    static constexpr int CaptionHeight = 25;
    static constexpr int PageLimit = 10;
    static constexpr int BannerTitleLimit = 18;
    // The first shown column's cache writes wait, so that start-up does its reading first.
    static constexpr int FirstRowsCacheDelayMs = 2800;
    static constexpr int FirstBannerCacheDelayMs = 1900;
    static constexpr int HideSearchMs = 500;
    static constexpr int ShowSearchMs = 100;
    static constexpr double BannerIntervalSeconds = 4.0;
    // Caption band and its parts, by tag.
    enum CaptionTag { BandTag = 99, TujiTag = 1, TitleTag = 2, PositionTag = 3, CountTag = 4, KindTag = 5 };

    static inline const QString OfflineText = QStringLiteral("当前网络异常，请检查网络设置");
    static inline const QString NoMoreText = QStringLiteral("当前没有更多数据了");
    static inline const QString EmptyColumnText = QStringLiteral("栏目正在建设中，敬请期待!");
    // Said once when a page's reply failed (no answer, an error status, no JSON, refused).
    static inline const QString FailureText = OfflineText;

    explicit NewsVController(QObject *parent = nullptr);
    ~NewsVController() override;

    QString classid;
    QString cloumnName;
    QString lunboid;

    TableView *table_view() override;

    // The pull-to-refresh action: page 0 and the banner again.
    void refresh();
    // The load-more footer's action: the next page while there is one.
    void loadMore();
    // Shows `city`'s rows and banner on the capital's local-news page; other pages ignore it.
    void reloadTableData(const std::optional<CzCity> &city);

    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    const QList<std::shared_ptr<IndexNewsItemFrame>> &foucusData() const { return m_foucusData; }
    qint64 currentPage() const { return m_currentPage; }
    qint64 totalpages() const { return m_totalpages; }
    bool isLoading() const { return m_isLoading; }
    QString rtime() const { return m_rtime; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    CycleScrollView *mbanner() const { return m_banner; }
    QelTitleButton *locationBtn() const { return m_locationBtn; }
    Button *searchButton() const { return m_searchButton; }
    // The caption band of the banner (null before the first banner shows).
    QWidget *captionBand() const;
    // Sets the caption for banner item `index`.
    void showCaption(int index);
    // While kept, a refresh leaves the search header in sight (the home's first-run hint points
    // at it); let go, the header slides away as the refresh would have slid it.
    void keepSearchHeaderInSight(bool keep);

    // Row layouts for items of this page, and banner layouts for banner items.
    QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const;
    QList<std::shared_ptr<IndexNewsItemFrame>> foucusItemFramesWithFoucusItems(QList<IndexNewsItemModel> items) const;

    // The banner title as the caption shows it: cut to 18 characters plus "..." when longer.
    static QString bannerCaptionTitle(const QString &title);
    // A view count after a tap: a whole number up to 9998 goes up by one; anything else stays.
    static QString bumpedViewCount(const QString &show);
    // A tap on a row counts as a view: the count the row's news item shows goes up as
    // bumpedViewCount says; true when it changed (the list then draws its rows anew).
    static bool countTap(const BaseNewsItemFrame *layout);
    // The rows of a list reply that can be shown: an entry without its id and title is skipped,
    // and a runaway list is cut at the list cap.
    static QJsonArray rowEntries(const JsonView &reply);
    // A row's screen pushed on the side menu's navigation; dropped when there is none. Null does
    // nothing.
    static void pushOnRoot(ViewController *screen);
    // The cities' local-news columns carry the location button.
    static bool isLocalNewsColumn(const QString &classid);
    // The column (banner) id this page asks the server for: the chosen city's on "2373".
    QString requestColumnId() const;
    QString requestBannerId() const;

    // Taps, as the table and the carousel report them.
    void didSelectRow(TableView *table, const IndexPath &index) override;
    void didSelectBanner(int index);
    // The buttons.
    void rightAction();
    void showAllCityView();

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;

    // One page or banner reply, read off the main thread.
    struct PageReply {
        std::optional<QString> lasttime;
        bool accepted = false;
        QJsonArray rawItems;
        QList<IndexNewsItemModel> items;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
        qint64 totalpages = 0;
        bool hasImpression = false;
    };
    struct PageRequest {
        QString columnId;
        qint64 page = 0;
        QString rtime;
        QString pageClassid; // decides the rows' detail kinds
        RowMetrics metrics;
    };
    // Blocking; any thread.
    static PageReply loadNewsItem(const PageRequest &request);
    static PageReply loadFoucusImage(const QString &bannerId);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DeferredWrite {
        QJsonArray items;
        QString id;
        Scheduler::TaskId task = 0;
    };
    struct Loaded {
        bool online = false;
        bool current = true;
        std::optional<PageReply> page;
        QString columnId;
    };
    void showCache();
    // Asks for the banner and page 0 of the given ids at once, on the network pool. The banner is
    // shown when it comes; `done` runs on the main thread when the rows' reply is in, whatever
    // the banner does.
    void loadFirstPage(const QString &columnId, const QString &bannerId, bool testReachability,
                       std::function<void(const Loaded &)> done);
    void showBanner(const PageReply &reply, const QString &bannerId);
    void applyBanner(const PageReply &reply, const QString &bannerId);
    bool applyPage(qint64 page, const PageReply &reply, const QString &columnId);
    void continueLoadMore(bool online);
    void finishFirstPage(const Loaded &loaded, bool toastWhenEmpty);
    void setupBanner();
    // Keeps the caption title's text between the shown mark and the page number.
    void fitCaptionTitle();
    void layoutHeader();
    QWidget *bannerItemView(int index);
    void hideSearchHeader();
    void toast(const QString &text);
    void startBannerTimer();
    void stopBannerTimer();
    RowMetrics metrics() const;
    void replaceRowsCache(const QJsonArray &items, const QString &columnId);
    void replaceBannerCache(const QJsonArray &items, const QString &bannerId);
    // Replaces a cache now, or later for the first shown column (`firstKey` names its id).
    void writeCache(DeferredWrite &slot, const char *firstKey, int delayMs, const QJsonArray &items,
                    const QString &id, std::function<void(const QJsonArray &, const QString &)> write);

    TableView *m_table = nullptr;
    QWidget *m_headerView = nullptr;
    Button *m_searchButton = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    QPointer<CycleScrollView> m_banner;
    QPointer<QelTitleButton> m_locationBtn;

    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    QList<std::shared_ptr<IndexNewsItemFrame>> m_foucusData;
    qint64 m_currentPage = 0;
    qint64 m_totalpages = 0;
    QString m_rtime;
    bool m_isLoading = false;
    bool m_prepareLoading = true;
    bool m_loadMoreInFlight = false;
    bool m_isNetWorkConnect = false;
    bool m_firstPageFailed = false; // the latest page-0 reply failed
    bool m_keepSearchHeader = false;
    bool m_searchHeaderHideHeld = false; // a refresh ended while the header was kept
    quint64 m_generation = 0;
    DeferredWrite m_rowsCache;   // the first column's rows, written a little later
    DeferredWrite m_bannerCache; // and its banner
    QString m_probePending; // the start-up timing event the next paint of rows completes
};
