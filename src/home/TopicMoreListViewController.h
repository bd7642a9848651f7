#pragma once

#include "home/BaseNewsItemFrame.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class Label;
class LoadMoreFooter;
class RefreshHeader;

// All items of one topic section, page by page: page 0 on opening and on each pull-down, the
// next page on each pull-up at the end. Requests run on the network pool; the rows and the page
// counter change on the main thread only. The counter moves on a reply that came through (also
// an empty one, which ends the list for now): a page that failed is asked for again, and a
// pull-down that failed leaves the rows and the counter as they were.
class TopicMoreListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString titlename MEMBER titlename)
public:
    static constexpr int BarHeight = 64;
    static constexpr int PageLimit = 10;
    static inline const QString NoMoreText = QStringLiteral("当前没有更多数据了!");

    explicit TopicMoreListViewController(QObject *parent = nullptr);
    ~TopicMoreListViewController() override;

    QString classid;   // the section id
    QString titlename; // the section name

    qint64 currentPage() const { return m_currentPage; }
    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    TableView *table_view();
    Label *titleLabel() const { return m_titleLabel; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // Layouts as on the topic page, the section id deciding the local-news kind.
    QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const;

    // The pull-down's action (page 0) and the footer's (the next page).
    void refresh();
    void loadMore();
    void backHome();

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
    struct Page {
        bool accepted = false;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
    };
    // Loads page `page` on the network pool and hands it to `done` on the main thread, unless the
    // screen is gone or a newer pull-down started meanwhile.
    void loadZtNewsListData(qint64 page, std::function<void(const Page &)> done);

    qint64 m_currentPage = 0;
    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    quint64 m_generation = 0;
    bool m_loadingMore = false;

    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    QPointer<Label> m_titleLabel;
};
