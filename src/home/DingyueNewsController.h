#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/ColumnModel.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/ListPage.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class Button;
class LoadMoreFooter;
class RefreshHeader;

// The subscription feed, the home's page of column "2": one list merged from every column the
// reader follows in the subscription centre. Nothing loads until the first pull-down or drag.
// A pull-down fetches page 0 (and the banner, only for its impressions and cache); the first
// drag after each load-more fetches the next page ahead, which the next load-more shows
// without asking again.
//
// Page requests run one at a time, in the order they were asked for, each reading the page
// counter when it starts: a pull-down during a prefetch waits for it instead of racing it. Rows
// come back to the main thread, and the table reads only the rows handed to it at its last
// reload, so rows fetched ahead never change what it is showing.
class DingyueNewsController : public ViewController, public ListPage, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString cloumnName MEMBER cloumnName)
    Q_PROPERTY(QString lunboid MEMBER lunboid)
public:
    static constexpr int PageLimit = 10;
    static constexpr int HeaderHeight = 40;
    static inline const QString HeaderTitle = QStringLiteral("+添加更多你感兴趣的项目");
    static inline const QString OfflineText = QStringLiteral("当前网络不可用，请检查网络连接状态!");
    static inline const QString EmptyColumnText = QStringLiteral("栏目正在建设中，敬请期待!");

    explicit DingyueNewsController(QObject *parent = nullptr);
    ~DingyueNewsController() override;

    QString classid;
    QString cloumnName;
    QString lunboid;

    TableView *table_view() override;
    Button *headerButton() const { return m_headerButton; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    const QList<std::shared_ptr<IndexNewsItemFrame>> &foucusData() const { return m_foucusData; }
    qint64 currentPage() const { return m_currentPage; }
    qint64 totalpages() const { return m_totalpages; }
    bool isLoading() const { return m_isLoading; }
    bool prepareLoading() const { return m_prepareLoading; }

    // The followed columns as the list request sends them: the id and a comma of every fixed
    // or subscribed column of the tree, group by group, children after their parent.
    static QString classstrFromTree(const QList<ColumnModel> &tree);
    static QString classstr();

    // The actions: pull-down, the start of a drag, load-more, the header button.
    void refresh();
    void scrollViewWillBeginDragging();
    void loadMore();
    void GoDingyue();

    QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const;
    QList<std::shared_ptr<IndexNewsItemFrame>> foucusItemFramesWithFoucusItems(const QList<IndexNewsItemModel> &items) const;

    struct PageReply {
        bool accepted = false;
        QJsonArray rawItems;
        QList<IndexNewsItemModel> items;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
        qint64 totalpages = 0;
    };
    // Blocking; any thread.
    static PageReply loadNewsItem(const QString &classid, qint64 page, const RowMetrics &metrics);
    static PageReply loadFoucusImage(const QString &bannerId);

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;

private:
    void addTableViewHeader();
    void reloadTable();
    void applyPage(qint64 page, const PageReply &reply);
    void applyBanner(const PageReply &reply);
    void toast(const QString &text);
    // The page-request line: `start` runs when the requests before it have finished and calls
    // pageWorkDone() from its main-thread completion.
    void enqueuePageWork(std::function<void()> start);
    void pageWorkDone();

    TableView *m_table = nullptr;
    QWidget *m_header = nullptr;
    Button *m_headerButton = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;

    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    QList<std::shared_ptr<BaseNewsItemFrame>> m_shownFrames; // what the table shows
    QList<IndexNewsItemModel> m_nextNewsItemArray;
    QList<std::shared_ptr<IndexNewsItemFrame>> m_foucusData;
    qint64 m_currentPage = 0;
    qint64 m_totalpages = 0;
    bool m_isLoading = false;
    bool m_prepareLoading = true;
    std::deque<std::function<void()>> m_pageQueue;
    bool m_pageBusy = false;
};
