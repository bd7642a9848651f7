#pragma once

#include "net/CommenReturnData.h"
#include "net/models/CommentItem.h"
#include "net/models/PoliticsCommentModel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/SwipeGestureRecognizer.h"
#include "platform/widgets/TableView.h"
#include "ui/BaseViewController.h"
#include "ui/UIMessageInputView.h"

#include <QPointer>

#include <optional>
#include <variant>

class LoadMoreFooter;
class RefreshHeader;
class ZorvPinglunCell;

// The readers' comments on one item, in pages of 10, with the comment bar to add one. News
// items (articles, photo sets, votes) read their comments from the content script and show a
// posted comment at once; board items ("newsType" "100") read the board's comments, which show
// only once moderated, so a post reloads the list. Opened by class name with its settings as
// properties; the opener may take the new comment count through a `setCommetCount(QString)`
// slot of its own.
class Zorvzixunpinglun : public BaseViewController,
                         public TableViewDataSource,
                         public TableViewDelegate,
                         public UIMessageInputViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString Titlename READ Titlename WRITE setTitlename)
    Q_PROPERTY(QString Id READ Id WRITE setId)
    Q_PROPERTY(QString classid READ classid WRITE setClassid)
    Q_PROPERTY(QString newsType READ newsType WRITE setNewsType)
    Q_PROPERTY(QString isNews READ isNews WRITE setIsNews)
    Q_PROPERTY(QString pushType READ pushType WRITE setPushType)
    Q_PROPERTY(QString clickFrom READ clickFrom WRITE setClickFrom)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate)
public:
    static constexpr int PageLimit = 10;
    static constexpr int DoneDelayMs = 2000;
    static constexpr int NoMoreDataMs = 1500;
    static constexpr int NoMoreDataMargin = 10;
    static constexpr int NoMoreDataOffset = 150;
    static constexpr int EmptyCommentMs = 2000;
    static constexpr int PostResultMs = 1000;
    static constexpr int ListTop = 115;
    static constexpr int BottomBarHeight = 44;
    static constexpr int BarItemsTop = 20; // under the status bar's band
    static constexpr int BarTarget = 44;
    static inline const QString BoardMode = QStringLiteral("100");

    using Row = std::variant<CommentItem, PoliticsCommentModel>;
    using Rows = QList<Row>;

    explicit Zorvzixunpinglun(QObject *parent = nullptr);
    ~Zorvzixunpinglun() override;

    // The opener's settings; each stays unset until the opener sets it.
    QString Titlename() const { return m_Titlename.value_or(QString()); }
    void setTitlename(const QString &v);
    QString Id() const { return m_Id.value_or(QString()); }
    void setId(const QString &v) { m_Id = v; }
    QString classid() const { return m_classid.value_or(QString()); }
    void setClassid(const QString &v) { m_classid = v; }
    QString newsType() const { return m_newsType.value_or(QString()); }
    void setNewsType(const QString &v) { m_newsType = v; }
    QString isNews() const { return m_isNews.value_or(QString()); }
    void setIsNews(const QString &v) { m_isNews = v; }
    QString pushType() const { return m_pushType.value_or(QString()); }
    void setPushType(const QString &v) { m_pushType = v; }
    QString clickFrom() const { return m_clickFrom.value_or(QString()); }
    void setClickFrom(const QString &v) { m_clickFrom = v; }
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *d) { m_delegate = d; }

    bool isBoardMode() const { return m_newsType == BoardMode; }
    // The first page: 1 on the board, 0 for news.
    qint64 startPage() const { return isBoardMode() ? 1 : 0; }

    // Blocking: one page of comments for the item, or nothing (no newsType, no reply, refused).
    std::optional<Rows> loadCommentsListData(const std::optional<QString> &itemId, const QString &token,
                                             qint64 page, qint64 limit, const std::optional<QString> &mode) const;
    // Posts a comment in the background with the reader's token, if any; the result comes back
    // on the main thread.
    void addCommentsToWeb(const std::optional<QString> &itemId, const QString &content,
                          const std::optional<QString> &mode);
    // Appends a page to the rows (when one is given), without the comments already listed, and
    // reloads the table.
    void initVideoCommentList(const std::optional<Rows> &list);
    // Reloads the table and ends the footer's spinner.
    void doneWithView();

    void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) override;

    void AddPinlun();
    void Back();
    void handleSwipeFrom(SwipeGestureRecognizer::Direction direction);
    void ExitEdit();

    // The pull on the header (also run when the screen opens) and the footer's load-more.
    void headerRefresh();
    void footerLoadMore();

    const Rows &tableViewDataSource() const { return m_rows; }
    qint64 currentPage() const { return m_currentPage; }
    bool isCanLoadMore() const { return m_isCanLoadMore; }
    bool isLoading() const { return m_isLoading; }
    TableView *tableView() const { return m_tableView; }
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    UIMessageInputView *myMsgInputView() const { return m_myMsgInputView; }
    Label *PinlunTitle() const { return m_PinlunTitle; }
    ImageView *noneimage() const { return m_noneimage; }
    Button *addButton() const { return m_addButton; }
    Button *backButton() const { return m_backButton; }
    // The top bar's back arrow and title.
    Button *barBackButton() const { return m_barBackButton; }
    Label *barTitle() const { return m_barTitle; }
    QWidget *btnBlock() const { return m_btnBlock; }

    // TableView
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    // Each comment is a stop of the keyboard, though a tap on it opens nothing: a reader reads
    // the comments one by one.
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &index) override;

protected:
    void createViews() override;
    void createEvents() override;
    void loadDataSource() override;
    void destroyEvents() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void teardown() override;

private:
    struct PageRequest;
    struct PostRequest;
    PageRequest pageRequest(qint64 page) const;
    static std::optional<Rows> loadPage(const PageRequest &request);
    // Loads the first page again; the header's spinner ends when `fromHeader`.
    void reloadFirstPage(bool fromHeader);
    void applyFirstPage(quint64 generation, const std::optional<Rows> &rows, bool fromHeader);
    void applyNextPage(quint64 generation, const std::optional<Rows> &rows);
    void showNoMoreData();
    void postAnswered(const PostRequest &post, const std::optional<CommenReturnData> &reply);
    void fillCell(ZorvPinglunCell *cell, const Row &row) const;
    void setNavigationBarHidden(bool hidden);

    std::optional<QString> m_Titlename, m_Id, m_classid, m_newsType, m_isNews, m_pushType, m_clickFrom;
    QPointer<QObject> m_delegate;

    Rows m_rows;
    qint64 m_currentPage = 0;
    bool m_isCanLoadMore = false;
    bool m_isLoading = false;
    // A page that comes back after the list was started again is dropped.
    quint64 m_generation = 0;

    QPointer<TableView> m_tableView;
    RefreshHeader *m_header = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    ZorvPinglunCell *m_tempCell = nullptr;
    QPointer<ImageView> m_noneimage;
    QPointer<ImageView> m_navigationBarBackImageView;
    QPointer<Label> m_PinlunTitle;
    QPointer<QWidget> m_btnBlock;
    QPointer<Button> m_addButton;
    QPointer<Button> m_backButton;
    QPointer<Button> m_barBackButton;
    QPointer<Label> m_barTitle;
    QPointer<UIMessageInputView> m_myMsgInputView;
    quint64 m_keyboardObserver = 0;
    bool m_exitingEdit = false;
};
