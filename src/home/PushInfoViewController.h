#pragma once

#include "home/BaseNewsItemFrame.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Button;
class LoadMoreFooter;
class RefreshHeader;

// "24小时要闻": the news items lately pushed to this device's push registration, in the rows of
// the news lists. Page 0 loads on opening and on each pull-down, the next page on each pull-up
// at the end; nothing is kept on the device. Both requests run on the network pool and their
// replies are applied on the main thread; a pull-down drops the reply of anything started
// before it. The left menu pushes the screen; the personal centre presents it in a navigation
// controller of its own, and back then dismisses it.
class PushInfoViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static inline const QString Title = QStringLiteral("24小时要闻");
    static inline const QString EmptyText = QStringLiteral("当前无推送的数据!");
    static inline const QString NoMoreText = QStringLiteral("没有更多内容了!");

    explicit PushInfoViewController(QObject *parent = nullptr);
    ~PushInfoViewController() override;

    qint64 currentPage() const { return m_currentPage; }
    qint64 totalpages() const { return m_totalpages; }
    bool isLoading() const { return m_isLoading; }
    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    TableView *table_view();
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    Button *backButton() const { return m_backButton; }
    Button *titleButton() const { return m_titleButton; }

    // One page of the history as the server answered it; read off the main thread.
    struct PushPage {
        bool accepted = false;
        QList<IndexNewsItemModel> items;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
        qint64 totalpages = 0;
    };
    // BLOCKING. {action get_push_list, version 3.9, userid, page}.
    static PushPage getPushInfoListWithPage(qint64 page, const QString &userid);
    // No adverts; kind 4 for items of column "2373", 5 for flag 3, else 0.
    static QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items);

    // The pull-down's and the footer's actions, and the back button's.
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
    // Runs page `page` on the network pool; `done` gets the reply on the main thread, with
    // whether it is still current (no pull-down started since).
    void request(qint64 page, std::function<void(const PushPage &, bool current)> done);
    void applyPage(qint64 page, const PushPage &reply);
    bool presentedOnItsOwn() const;

    qint64 m_currentPage = 0;
    qint64 m_totalpages = 0;
    bool m_isLoading = false;
    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    // The items of the last page after page 0 that came through; none before the first.
    std::optional<QList<IndexNewsItemModel>> m_nextNewsItemArray;
    quint64 m_generation = 0;

    TableView *m_table = nullptr;
    RefreshHeader *m_header = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    Button *m_backButton = nullptr;
    Button *m_titleButton = nullptr;
};
