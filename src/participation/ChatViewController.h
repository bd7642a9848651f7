#pragma once

#include "net/models/LiveModel.h"
#include "participation/LiveSegmentedControl.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableView.h"
#include "ui/JovNavigationController.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIMessageInputViewDelegate.h"

#include <QPointer>

// The frame of a live room: a white head for the room's description, the page bar " 直播 " /
// " 聊天 " over a paging area with one table per page (host posts, chat), a red point for unseen
// chat lines, a bottom bar (comment, favourite, share) and the comment bar over a dimmed screen.
// Scrolling a list up folds the head away (the page bar moves under the status bar); pulling a
// list past its top opens it again; the fold button switches at once.
//
// A derived room supplies the rows, the loading, the favourite and share actions and the sending
// of chat lines. With pushtype 1 (a presented room) back closes the presentation, else it pops.
class ChatViewController : public JovNavigationController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public UIMessageInputViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString pushtype MEMBER pushtype)
public:
    static constexpr int HeadTop = 64;
    static constexpr int HeadHeight = 140;
    static constexpr int BarInsetX = 40;
    static constexpr int BarHeight = 40;
    static constexpr int FoldedBarTop = 20;
    static constexpr int ToolBarHeight = 44;
    static constexpr int FoldMs = 600;
    static inline const QString LiveTitle = QStringLiteral(" 直播 ");
    static inline const QString ChatTitle = QStringLiteral(" 聊天 ");

    explicit ChatViewController(QObject *parent = nullptr);
    ~ChatViewController() override;

    QString pushtype;

    bool isFold = false;
    QList<LiveTalkItem> _chatAarray;

    QWidget *headView() const { return m_headView; }
    TableView *newsTable() const { return _newsTable; }
    TableView *chatTable() const { return _chatTable; }
    LiveSegmentedControl *segmentedControl() const { return _segmentedControl; }
    ImageView *redPointImage() const { return m_redPointImage; }
    Button *collectBtn() const { return m_collectBtn; }
    Button *shareBtn() const { return m_shareBtn; }
    Button *commentBtn() const { return m_commentBtn; }
    Button *flodBtn() const { return m_flodBtn; }
    Button *iconImageView() const { return m_iconImageView; }
    QWidget *backSquare() const { return m_backSquare; }
    QWidget *toolBar() const { return _toolBar; }
    ScrollView *scrollView() const { return _scrollView; }
    QWidget *inputViewBackground() const { return m_inputViewBackground; }
    UIMessageInputView *inputView() const { return _inputView; }
    float startContentOffsetX() const { return m_startContentOffsetX; }
    float lastContentOffset() const { return m_lastContentOffset; }

public slots:
    void segmentedControlChangedValue(int index);
    void foldAction();
    void messageAction();
    void exitEdit();
    void inputViewBackgroundClickAction();
    void leftAction() override;
    void backAction();
    virtual void collectAction() {}
    virtual void shareAction() {}

public:
    // The scroll callbacks of the paging area and both tables.
    void scrollViewWillBeginDragging(ScrollView *area);
    void scrollViewDidScroll(ScrollView *area);
    void scrollViewDidEndDecelerating(ScrollView *area);

    // No rows here; the live room answers.
    int numberOfRows(TableView *, int) override { return 0; }
    TableViewCell *cellForRow(TableView *, const IndexPath &) override { return nullptr; }
    void messageInputViewSendText(UIMessageInputView *, const QString &) override {}

protected:
    void createFields() override;
    void createViews() override;
    void destroyViews() override;
    void destroyFields() override;
    void teardown() override;

    // The segment bar's frame in each layout, and the paging area below it.
    QRect openBarFrame() const;
    QRect foldedBarFrame() const;
    QRect pagingFrame(const QRect &bar) const;
    QRect backSquareFrame(const QRect &bar) const;
    void layoutPages(const QRect &bar);

    QPointer<QWidget> m_headView;
    QPointer<TableView> _newsTable;
    QPointer<TableView> _chatTable;
    QPointer<LiveSegmentedControl> _segmentedControl;
    QPointer<UIMessageInputView> _inputView;
    QPointer<ImageView> m_redPointImage;
    QPointer<QWidget> _toolBar;
    QPointer<ScrollView> _scrollView;
    QPointer<QWidget> m_backSquare;
    QPointer<Button> m_iconImageView;
    QPointer<QWidget> m_inputViewBackground;
    QPointer<Button> m_flodBtn;
    QPointer<Button> m_collectBtn;
    QPointer<Button> m_shareBtn;
    QPointer<Button> m_commentBtn;

private:
    void connectScrollArea(ScrollView *area);
    void showOpenLayoutParts();
    void showFoldedLayoutParts();

    float m_startContentOffsetX = 0;
    float m_lastContentOffset = 0;
    bool m_exitingEdit = false;
};
