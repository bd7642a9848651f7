#pragma once

#include "home/BaseNewsItemFrame.h"
#include "net/models/IndexNewsItemModel.h"
#include "net/models/LeaderModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/ListPage.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class LoadMoreFooter;
class RefreshHeader;

// One leader's news, page by page, on the leader page: page 0 on opening and on each pull-down,
// the next page on each pull-up. Requests run on the network pool and their rows are applied on
// the main thread. Only one request runs at a time; a pull-down takes over from a pull-up under
// way. The page counter moves only on a page that brought rows, so a page that failed is asked
// for again.
class XZNewsVController : public ViewController, public ListPage, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int PageLimit = 10;
    static inline const QString NoMoreText = QStringLiteral("当前没有更多数据了!");

    explicit XZNewsVController(QObject *parent = nullptr);
    ~XZNewsVController() override;

    LeaderModel leaderModel; // set before the view is asked for

    TableView *table_view() override;
    qint64 currentPage() const { return m_currentPage; }
    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // The layout of each item: big picture, photo set, advert or standard.
    static QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items,
                                                                                const QString &classid);

    void refresh();
    void loadMore();
    // The close button of an advert row: the advert is marked closed, leaves the column's cached
    // rows and this list.
    void closeAdvert(int row);

    int numberOfSections(TableView *) override { return 1; }
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *, int) override { return 0; }
    int heightForFooter(TableView *, int) override { return 0; }
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void teardown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        bool accepted = false;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
    };
    void loadPage(qint64 page, std::function<void(const Page &)> done);

    qint64 m_currentPage = 0;
    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    quint64 m_generation = 0;
    bool m_loadingMore = false;
    bool m_refreshing = false;
    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;
};
