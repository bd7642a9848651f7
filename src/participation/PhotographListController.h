#pragma once

#include "detail/PassValueDelegate.h"
#include "net/models/PhotographListItem.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class Button;
class LoadMoreFooter;
class RefreshHeader;

// The feed of one photo-community channel: its own top bar, a table of picture cards sized from
// each post's picture, and a bottom strip that opens the publishing form. Page 0 comes on
// opening and on each pull-down, the next page on each pull-up. Requests run on the global
// queue and their results are applied on the main thread; one runs at a time, a pull-down
// taking over from a pull-up. A pull-down that fails keeps the rows and the page count.
class PhotographListController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PassValueDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString titleName MEMBER titleName)
public:
    static constexpr int BarHeight = 64;
    static constexpr int StripHeight = 50;
    static constexpr int PageSize = 10;
    static constexpr int NoMoreMs = 1200;
    static constexpr int NoMoreMargin = 10;
    static constexpr int NoMoreOffset = 150;
    static inline const QString NoMoreText = QStringLiteral("没有更多数据");
    static inline const QString OfflineLikeText = QStringLiteral("当前网络异常，请检查网络设置");

    explicit PhotographListController(QObject *parent = nullptr);
    ~PhotographListController() override;

    QString classid;
    QString titleName;

    // The size of a card's picture (d × u) and of its row, for a picture of `picture` pixels on a
    // screen of `screen` points at device scale `scale`. A picture without a size is shown 4:3.
    struct RowSize {
        double pictureWidth = 0;
        double pictureHeight = 0;
        double rowHeight = 0;
    };
    static RowSize rowSize(double width, double height, QSizeF screen, double scale, bool shortCard);
    // Posts of kinds 1, 6 and 7 get the short card (one title line, no comment button).
    static bool isShortCard(const PhotographListItem &item);
    // The device scale the sizing uses: the PHOTO_FEED_SCALE setting, else 3 on the large phone
    // and 2 on the others.
    static double deviceScale();
    // The count a like button shows: a liked post shows at least 1.
    static QString likeCountText(const PhotographListItem &item, bool liked);

    const QList<PhotographListItem> &items() const { return m_items; }
    qint64 currentPage() const { return m_currentPage; }
    TableView *table_view();
    Button *publishButton() const { return m_publish; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    void refresh();
    void loadMore();
    // The like button of row `row`: once per device, sent only when the server can be reached.
    void likeRow(int row);
    void commentRow(int row);
    bool isLiked(const PhotographListItem &item) const;
    void openPublish();
    void backHome();

    void passValue(const NewsDetailsModel &details) override;

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void loadPage(qint64 page, std::function<void(const std::optional<QList<PhotographListItem>> &)> done);
    void pushScreen(ViewController *screen);

    QList<PhotographListItem> m_items;
    qint64 m_currentPage = 0;
    quint64 m_generation = 0;
    bool m_loadingMore = false;
    bool m_refreshing = false;
    QSet<QString> m_likesInFlight;
    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    QPointer<Button> m_publish;
};
