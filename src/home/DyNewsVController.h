#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/ColumnSubscribeReport.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class Button;
class ImageView;
class Label;
class LoadMoreFooter;
class RefreshHeader;

// The page of one column of the subscription tree: a cloud header with the column's title and
// description over its news list, a back button and a subscribe button. Page 0 loads at once,
// further pages with the load-more footer; page 0 replaces the column's list cache, which is
// never read back.
//
// Requests run on the network pool and their results are applied on the main thread, so the
// rows are only touched there. A refresh starts a new generation: an older reply is dropped.
class DyNewsVController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString headTitle MEMBER headTitle)
    Q_PROPERTY(QString defaults MEMBER defaults)
    Q_PROPERTY(QString desc MEMBER desc)
    Q_PROPERTY(QString comeFrom MEMBER comeFrom)
    Q_PROPERTY(QString clickFrom MEMBER clickFrom)
    Q_PROPERTY(QString flag MEMBER flag)
public:
    static constexpr int PageLimit = 10;
    static constexpr int HeaderHeight = 180;
    static inline const QString EmptyColumnText = QStringLiteral("栏目正在建设中，敬请期待!");
    static inline const QString NoMoreText = QStringLiteral("当前没有更多数据了");
    static inline const QString FailureText = QStringLiteral("当前网络异常，请检查网络设置");
    static inline const QString AlwaysSubscribedText = QStringLiteral("默认订阅栏目，不能取消!");
    static inline const QString SubscribedText = QStringLiteral("订阅成功!");
    static inline const QString CancelledText = QStringLiteral("取消订阅成功!");
    static inline const QString NotStoredText = QStringLiteral("订阅失败");

    explicit DyNewsVController(QObject *parent = nullptr);
    ~DyNewsVController() override;

    QString classid;
    QString headTitle;
    QString defaults;  // "1" subscribed
    QString desc;
    QString comeFrom;  // "newsDetails" from an article
    QString clickFrom; // "SubscribeViewController" from the subscription centre
    QString flag;      // "1": a column every reader has

    TableView *table_view();
    Button *rightbtn() const { return m_rightbtn; }
    Button *backButton() const { return m_back; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *subtitleLabel() const { return m_subtitleLabel; }
    ImageView *headerPicture() const { return m_picture; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    const QList<std::shared_ptr<BaseNewsItemFrame>> &newsItemFrames() const { return m_newsItemFrames; }
    qint64 currentPage() const { return m_currentPage; }
    qint64 totalpages() const { return m_totalpages; }
    bool isLoading() const { return m_isLoading; }

    // The subscribe button's picture for a `defaults` value.
    static QString subscribePicture(const QString &defaults);

    // The actions.
    void refresh();
    void loadMore();
    void dingyue();
    void Back();

    QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const;

    struct PageReply {
        bool accepted = false;
        QJsonArray rawItems;
        QList<IndexNewsItemModel> items;
        QList<std::shared_ptr<BaseNewsItemFrame>> layouts;
        qint64 totalpages = 0;
        bool hasImpression = false;
    };
    // Blocking; any thread.
    static PageReply loadNewsListData(const QString &classid, qint64 page, const RowMetrics &metrics);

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
    void applyPage(qint64 page, const PageReply &reply);
    void stretchHeader(QPoint offset);
    void showSubscribeState();
    void toast(const QString &text);
    void reportToServer(bool subscribe);

    TableView *m_table = nullptr;
    QWidget *m_header = nullptr;
    ImageView *m_picture = nullptr;
    Label *m_titleLabel = nullptr;
    Label *m_subtitleLabel = nullptr;
    Button *m_back = nullptr;
    Button *m_rightbtn = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    LoadMoreFooter *m_footer = nullptr;

    QList<std::shared_ptr<BaseNewsItemFrame>> m_newsItemFrames;
    QList<IndexNewsItemModel> m_nextNewsItemArray;
    qint64 m_currentPage = 0;
    qint64 m_totalpages = 0;
    bool m_isLoading = false;
    quint64 m_generation = 0;
};
