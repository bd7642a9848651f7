#pragma once

#include "affairs/TipOffItemFrame.h"
#include "net/models/PoliticsArea.h"
#include "net/models/PoliticsItem.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/DropDownChoose.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Button;
class DropDownListView;
class LoadMoreFooter;
class RefreshHeader;

// "岑问列表": the whole board, ten items a page, filtered by type and by area, with a pull for
// the first page and a load-more at the end. Every load runs on the network pool and is applied
// on the main thread. The pull and the load-more share one in-flight flag; a filter choice
// loads at once whatever is in flight, and every reply to a load started before the newest pull
// or filter choice is dropped, so the list shown is always that of the filters in force.
class TipOffListViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public DropDownChooseDataSource,
                                 public DropDownChooseDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static constexpr int PageSize = 10;
    static constexpr int PublishAboveBottom = 150;
    static constexpr int NoMoreDataMs = 1200;
    static constexpr int NoMoreDataMargin = 10;
    static constexpr int NoMoreDataOffset = 150;
    static inline const QString Title = QStringLiteral("岑问列表");
    static inline const QString NoMoreText = QStringLiteral("没有更多数据");
    static inline const QString AllAreas = QStringLiteral("全部地域");

    // The type filter's rows: title and the `cid` it sends.
    struct TypeRow
    {
        QString title;
        QString cid;
    };
    static const QList<TypeRow> &typeRows();

    explicit TipOffListViewController(QObject *parent = nullptr);
    ~TipOffListViewController() override;

    QString cid() const { return m_cid; }
    QString aid() const { return m_aid; }
    qint64 currentPage() const { return m_currentPage; }
    bool isLoading() const { return m_isLoading; }
    // The items shown; nothing after a load that got no reply.
    const std::optional<QList<PoliticsItem>> &politicsArray() const { return m_politicsArray; }
    const QList<std::shared_ptr<TipOffItemFrame>> &itemFrames() const { return m_itemFrames; }
    const std::optional<QList<PoliticsItem>> &nextPageArray() const { return m_nextPageArray; }
    const QList<PoliticsArea> &areaArray() const { return m_areaArray; }
    const QList<QStringList> &chooseArray() const { return m_chooseArray; }

    TableView *table_view();
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    DropDownListView *filterBar() const { return m_filterBar; }
    Button *tousuBtn() const { return m_tousuBtn; }
    Button *backButton() const { return m_backButton; }
    Button *titleButton() const { return m_titleButton; }
    Button *myItemsButton() const { return m_myItemsButton; }
    Button *searchButton() const { return m_searchButton; }

    static QList<std::shared_ptr<TipOffItemFrame>> tipOffItemFramesWithTipOffListItems(const QList<PoliticsItem> &items);

    // The pull's action (also the first load) and the load-more's.
    void refresh();
    void loadMore();
    void backHome();
    void rightAction();
    void MyPublicAcion();
    void publicAcion();

    int numberOfSections() override;
    int numberOfRowsInSection(int section) override;
    std::optional<QString> titleInSection(int section, int index) override;
    int defaultShowSection(int section) override;
    void chooseAtSection(int section, int index) override;

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;

private:
    using Page = std::optional<QList<PoliticsItem>>;
    // Asks page `page` of the filters in force on the network pool; `done` runs on the main
    // thread with the reply and whether no pull or filter choice came since.
    void request(qint64 page, std::function<void(const Page &, bool current)> done);
    void loadAreas();
    void setAreas(const QList<PoliticsArea> &areas);

    QString m_cid;
    QString m_aid;
    qint64 m_currentPage = 1;
    bool m_isLoading = false; // a pull or load-more is in flight
    quint64 m_generation = 0;
    std::optional<QList<PoliticsItem>> m_politicsArray;
    QList<std::shared_ptr<TipOffItemFrame>> m_itemFrames;
    std::optional<QList<PoliticsItem>> m_nextPageArray;
    QList<PoliticsArea> m_areaArray;
    QList<QStringList> m_chooseArray;

    TableView *m_table = nullptr;
    RefreshHeader *m_header = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    DropDownListView *m_filterBar = nullptr;
    Button *m_tousuBtn = nullptr;
    Button *m_backButton = nullptr;
    Button *m_titleButton = nullptr;
    Button *m_myItemsButton = nullptr;
    Button *m_searchButton = nullptr;
};
