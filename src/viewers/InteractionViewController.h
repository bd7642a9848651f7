#pragma once

#include "net/CommenReturnData.h"
#include "net/models/NewsItem.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/SwipeGestureRecognizer.h"
#include "platform/widgets/TableView.h"
#include "ui/BaseViewController.h"
#include "ui/UIMessageInputView.h"
#include "viewers/VoteReading.h"

#include <QPointer>

#include <optional>

// The vote page of one vote article: a header picture with the title, the article text, the
// question (multiple choice with one bar per option, or a debate with one split bar), related
// items and the readers' replies. Voting needs a signed-in reader; a vote tapped while signed out
// is sent once the sign-in it asked for has succeeded and the page shows again. With pushtype 1
// (opened from a push, as the root of its own presentation) back closes the presentation,
// otherwise it pops. The article is loaded once, when the view loads.
class InteractionViewController : public BaseViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public UIMessageInputViewDelegate
{
    Q_OBJECT
    // The item's fields, for screens that open it by class name.
    Q_PROPERTY(QString newsID READ newsID WRITE setNewsID)
    Q_PROPERTY(QString classID READ classID WRITE setClassID)
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(QString pushtype MEMBER pushtype)
    // The same fields under the names list openers use.
    Q_PROPERTY(QString newsid READ newsID WRITE setNewsID)
    Q_PROPERTY(QString classid READ classID WRITE setClassID)
    Q_PROPERTY(QString shareurl READ url WRITE setUrl)
public:
    static inline const QString Title = QStringLiteral("话题");
    static inline const QString FavouriteKind = QStringLiteral("newsvote");
    static inline const QString SignInFrom = QStringLiteral("interactionoption");
    static constexpr int BarHeight = 64;
    static constexpr int BottomBarHeight = 44;
    static constexpr int HeaderHeight = 160;
    static constexpr int SectionHeaderHeight = 30;
    static constexpr int DebateBarWidth = 300;
    static constexpr int CommentOkMs = 1000;
    static constexpr int NoticeMs = 1000;
    // A load or a vote refused or unanswered, when the reply says nothing itself.
    static inline const QString NotLoadedText = QStringLiteral("数据加载未成功!");
    static inline const QString VoteFailedText = QStringLiteral("投票失败，请稍后再试");

    enum Section { ArticleText = 0, Question = 1, Related = 2, Replies = 3 };

    explicit InteractionViewController(QObject *parent = nullptr);
    // A page for an item that only a news record names (a push, the subscription banner).
    explicit InteractionViewController(const NewsItem &news, QObject *parent = nullptr);
    ~InteractionViewController() override;

    const NewsItem &news() const { return m_news; }
    QString newsID() const { return m_news.newsID.value_or(QString()); }
    void setNewsID(const QString &id) { m_news.newsID = id; }
    QString classID() const { return m_news.classID.value_or(QString()); }
    void setClassID(const QString &id) { m_news.classID = id; }
    QString url() const { return m_news.url.value_or(QString()); }
    void setUrl(const QString &url) { m_news.url = url; }

    QString pushtype;

    // The actions of the page's controls.
    void bakcAction();
    void shareAction();
    void collectAction();
    // A tap on the option of this id (the option button's tag).
    void optionAction(const QString &optionId);
    void AddPinlun();
    void moreAction();
    void ExitEdit();
    void handleSwipeFrom(SwipeGestureRecognizer::Direction direction);
    void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) override;

    // What the page shows.
    bool isLoaded() const { return m_article.has_value(); }
    const VoteArticle &article() const;
    const QJsonArray &actionArray() const { return m_actionArray; }
    bool isAction() const { return m_isAction; }
    bool isCollected() const { return m_isCollected; }
    QString lastMessage() const { return m_message; }
    std::optional<QString> tempOption() const { return m_tempOption; }
    // The share text of the article with the page's link.
    QString shareText() const;

    TableView *tableView() const { return m_table; }
    Button *backButton() const { return m_backBtn; }
    Button *shareButton() const { return m_shareBtn; }
    Button *collectButton() const { return m_collectBtn; }
    Button *commentButton() const { return m_addBtn; }
    Button *commentsButton() const { return m_moreBtn; }
    QWidget *dimLayer() const { return m_dimLayer; }
    UIMessageInputView *myMsgInputView() const { return m_myMsgInputView; }
    Label *headerTitle() const { return m_headerTitle; }

    // TableView
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;

protected:
    void createViews() override;
    void createEvents() override;
    void loadDataSource() override;
    void destroyEvents() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void teardown() override;

private:
    void loaded(const std::optional<VoteArticle> &article, const QString &message);
    void buildHeader();
    void voteAnswered(const std::optional<VoteAccepted> &accepted, const QString &message);
    void commentAnswered(const QString &text, const std::optional<CommenReturnData> &reply);
    void setCollected(bool collected);
    TableViewCell *articleCell() const;
    TableViewCell *questionCell() const;
    TableViewCell *relatedCell(int row) const;
    TableViewCell *replyCell(int row) const;
    int articleTextHeight() const;
    int replyTextHeight(int row) const;
    QJsonArray shownOptions() const;

    NewsItem m_news;
    std::optional<VoteArticle> m_article;
    QJsonArray m_actionArray;
    bool m_isAction = false;
    bool m_isCollected = false;
    bool m_collectWriting = false;
    bool m_voting = false;
    QString m_message;
    std::optional<QString> m_tempOption;
    bool m_exitingEdit = false;
    quint64 m_keyboardObserver = 0;

    QPointer<TableView> m_table;
    QPointer<Button> m_backBtn;
    QPointer<Button> m_shareBtn;
    QPointer<Button> m_collectBtn;
    QPointer<Button> m_addBtn;
    QPointer<Button> m_moreBtn;
    QPointer<QWidget> m_dimLayer;
    QPointer<Label> m_headerTitle;
    QPointer<UIMessageInputView> m_myMsgInputView;
};
