#pragma once

#include "net/models/NewsColumn.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/LocationProvider.h"
#include "platform/core/Scheduler.h"
#include "ui/IndexDelegate.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class AlertView;
class Button;
class EaseBlankPageView;

// The news home, root of tab 0: the column bar over a pager with one page per shown column.
// It loads the column list on the network pool and builds bar and pages on the main thread,
// rebuilds them when the column editor or the city picker reports a change, offers to switch
// the local-news column to the located city, and checks the store for a newer version. When the
// columns did not come and none is stored to show, the error page stands under the bar until its
// reload, F5 or the network coming back brings them.
class HomeViewController : public ViewController, public IndexDelegate
{
    Q_OBJECT
public:
    static constexpr int CityAlertTag = 10101;
    static constexpr int VersionAlertTag = 10102;
    static constexpr int HintMs = 5000;
    static constexpr int BarTop = 20;
    static constexpr int PagerTop = 64;

    explicit HomeViewController(QObject *parent = nullptr);
    ~HomeViewController() override;

    // The column lists as the column load splits them.
    struct ColumnLists {
        QList<NewsColumn> allColumn;
        QList<NewsColumn> dingyueItems;
        QList<NewsColumn> NodingyueItems;
        bool fetched = false; // the server's columns came with this load
    };
    // Blocking: fetches and merges the columns (when online) and reads them back split.
    static ColumnLists loadNewsColumnListData();
    // The page screen for a shown column, chosen by its id.
    static ViewController *pageForColumn(const NewsColumn &column);

    // What a located place means for the local-news offer.
    struct CityDecision {
        QString city;                    // the locality, "溪南自治州" shortened to "溪南"
        std::optional<QString> locality; // set when the first locality is stored
        QString cityChannge;             // "channge" or "notchannge"
    };
    static CityDecision decideCity(const Placemark &place, const QString &storedLocality, const QStringList &shownTitles);
    // Whether the store's version is newer than ours, comparing dotted parts as integers.
    static bool isNewerVersion(const QString &storeVersion, const QString &ownVersion);

    const QList<NewsColumn> &allColumn() const { return m_allColumn; }
    const QList<NewsColumn> &dingyueItems() const { return m_dingyueItems; }
    const QList<ViewController *> &controllerArray() const { return m_controllerArray; }
    SegmentTableView *segmentTable() const { return m_segmentTable; }
    LandscapeTableView *contentTable() const { return m_contentTable; }
    int currentIndex() const { return m_currentIndex; }
    bool showCityAlert() const { return m_showCityAlert; }
    QWidget *hintOverlay() const { return m_hintOverlay; }
    // The error page standing over the empty home, or nullptr.
    EaseBlankPageView *loadFailurePage() const;

    void barSelectedIndexChanged(int index) override;
    void contentSelectedIndexChanged(int index) override;
    void scrollOffsetChanged(QPoint offset) override;

    // Actions of the bar's buttons and of the alerts.
    void clickAction();
    void leftAction();
    void removeFromWindow();
    void answerCityAlert(int buttonIndex);
    // A located place (or nothing, for an error).
    void didLocate(const std::optional<Placemark> &place);
    // A store lookup reply body.
    void checkUpdataFinish(const QByteArray &body);

    // Starts locating once per run (tests reset it).
    static void resetLocatingForTests();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Loads the columns on the network pool, then builds; the run's first load takes the
    // first-use path.
    void startColumnLoad(bool firstOfRun);
    void buildBarAndPages(const ColumnLists &lists);
    void makeBarButtons();
    void showLoadFailure(bool failed);
    void reloadColumns();
    void rebuildColumns();
    void selectColumn(const QString &classid);
    void cityTest(int index);
    void answerScrollsToTop(int index);
    void checkStoreVersion();
    void showFirstRunHint();
    // The list pages keep their search field in sight while the hint points at it.
    void keepSearchFieldsInSight(bool keep);
    QList<ViewController *> makePages(const QList<NewsColumn> &shown);
    void replacePages(const QList<ViewController *> &pages);

    QList<NewsColumn> m_allColumn;
    QList<NewsColumn> m_dingyueItems;
    QList<NewsColumn> m_NodingyueItems;
    QStringList m_titleArray;
    QList<ViewController *> m_controllerArray;
    QPointer<SegmentTableView> m_segmentTable;
    QPointer<LandscapeTableView> m_contentTable;
    int m_currentIndex = 0;
    bool m_showCityAlert = false;
    bool m_location = false;
    QString m_city;
    QPointer<QWidget> m_hintOverlay;
    QPointer<Button> m_menuButton;
    QPointer<QWidget> m_failureHost; // holds the error page where the pager lies
    bool m_loadingColumns = false;
    Scheduler::TaskId m_returnWatch = 0;
};
