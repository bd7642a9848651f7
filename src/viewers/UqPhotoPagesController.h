#pragma once

#include "net/models/IndexNewsItemModel.h"
#include "net/models/NewsDetailsModel.h"
#include "platform/widgets/PagedScrollView.h"
#include "ui/BaseViewController.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIMessageInputViewDelegate.h"
#include "viewers/DEMOPhoto.h"
#include "viewers/UqCaptionView.h"
#include "viewers/UqPhotoPagesFactory.h"
#include "viewers/UqPhotoView.h"

#include <QMap>
#include <QJsonObject>
#include <QPointer>

#include <optional>


// The full-window viewer of a photo set: one zoomable page per picture with its caption
// "title|i/n|text", an upper bar (done, save, favourite, share) and a lower bar (comment input,
// comment list); a single tap hides and shows bars and caption.
//
// Opened with a list item (its `tuji`), or by the ids of a push, whose set is fetched off the main
// thread and fills the viewer when it comes. A set without pictures is the empty viewer: black,
// no pages, the bars reduced to what still applies. `clickFrom` tells how it closes: "push"
// dismisses the presentation, "collect" (the favourites list) shows its navigation bar again
// and pops, anything else pops.
class UqPhotoPagesController : public BaseViewController, public UIMessageInputViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString newsItemType MEMBER newsItemType)
    Q_PROPERTY(QString clickFrom MEMBER clickFrom)
public:
    using Kind = PhotoBarItem::Kind;

    static constexpr int PageGap = 20;
    static constexpr int BarsFadeMs = 200;
    static constexpr int SingleTapWaitMs = 350;
    static constexpr int SavedNoticeMs = 2000;
    // A caption scrolled up further than this dims the picture by half.
    static constexpr int DimAfterScroll = 10;
    static constexpr int CommentPostedMs = 1000;
    static inline const QString NoLowerBarColumn = QStringLiteral("2847");
    static inline const QColor FavouriteColour = QColor(231, 0, 18);
    static inline const QString SavedText = QStringLiteral("保存至相册成功!");
    static inline const QString SaveFailedText = QStringLiteral("保存失败");
    static inline const QString NotLoadedText = QStringLiteral("图片尚未加载完成");
    // The set's request refused or unanswered: the reply's `message`, else this.
    static inline const QString LoadRefusedText = QStringLiteral("数据加载未成功!");
    static constexpr int NoticeMs = 1000;
    static inline const QString CollectedText = QStringLiteral("收藏成功");
    static inline const QString UncollectedText = QStringLiteral("取消收藏成功");
    static inline const QString CollectFailedText = QStringLiteral("收藏失败");
    static inline const QString UncollectFailedText = QStringLiteral("取消收藏失败");
    static inline const QString FavouriteKind = QStringLiteral("newspic");

    // One picture of the set: what the viewer reads of a list item's or a reply's `tuji`.
    struct Picture {
        std::optional<QString> ImageUrl;
        std::optional<QString> Content;
        bool operator==(const Picture &) const = default;
    };

    // The answers the viewer gives about the page at an index, which withdraw bar items.
    struct Answers {
        bool hasDataSource = true;  // false: the empty viewer, which asks nothing
        bool expectsPhoto = false;
        bool allowsActivities = true;
        bool allowsMiscActions = true;
        bool allowsCommenting = true;
        bool hasComments = false;
    };

    // Opened by class name: the set is fetched by the `newsid` and `classid` set afterwards.
    explicit UqPhotoPagesController(QObject *parent = nullptr);
    // Opened for a push: the set of `newsid` in `classid` is fetched (zt = `newsItemType`).
    UqPhotoPagesController(const QString &newsid, const QString &classid, const QString &newsItemType,
                           QObject *parent = nullptr);
    // Opened from a list: the item's pictures; the viewer keeps its own copy of the item.
    explicit UqPhotoPagesController(IndexNewsItemModel newsItem, QObject *parent = nullptr);
    ~UqPhotoPagesController() override;

    const std::optional<IndexNewsItemModel> &newsItem() const { return m_newsItem; }

    QString newsid;
    QString classid;
    QString newsItemType;
    QString clickFrom;

    // One record per picture: the address, the set's title as caption, "title|i/n|text".
    static QList<DEMOPhoto> loadPicDataSource(const QString &title, const QList<Picture> &tuji);
    // `items` less what the answers withdraw.
    static QList<Kind> withdrawnItems(QList<Kind> items, const Answers &answers);
    // The share text of a set: the first picture's text cleaned and cut, the link, the signature.
    static QString shareText(const QList<Picture> &tuji, const QString &link);

    // What the viewer shows and knows.
    QString atlasTitle() const { return m_atlasTitle; }
    const QList<Picture> &tuji() const { return m_tuji; }
    const QList<DEMOPhoto> &photos() const { return m_photos; }
    bool hasDataSource() const { return m_hasDataSource; }
    Answers answersAt(int index) const;
    int currentPhotoIndex() const { return m_current; }
    void setCurrentPhotoIndex(int index, bool animated = false);
    PhotoPagesState state() const { return m_state; }
    bool isLoadingSet() const { return m_loadingSet; }
    bool isCollected() const { return m_isCollected; }
    const std::optional<QJsonObject> &newsContentDict() const { return m_newsContentDict; }
    const std::optional<NewsDetailsModel> &details() const { return m_details; }
    bool originalStatusBarVisibility() const { return m_originalStatusBarHidden; }

    PagedScrollView *pager() const { return m_pager; }
    UqPhotoView *photoViewAt(int index) const;
    UqCaptionView *captionView() const { return m_caption; }
    // The layer between the picture and the caption that dims the picture.
    QWidget *screenDimmer() const { return m_dimmer; }
    PhotoToolbar *upperToolbar() const { return m_upper; }
    PhotoToolbar *lowerToolbar() const { return m_lower; }
    // The bar item of that kind, once made.
    PhotoBarItem *barItem(Kind kind) const { return m_items.value(kind); }
    UIMessageInputView *myMsgInputView() const { return m_inputBar; }

    void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) override;

public slots:
    void didSelectDoneButton();
    void didSelectActivityButton();
    void didSelectMiscButton();
    void didSelectShareButton();
    void didSelectCommentsButton();
    void didSelectAddCommentsButton();
    // A single tap on a picture: drops the comment bar, then hides or shows bars and caption.
    void singleTap();
    void updateToolbarsWithPhotoAtIndex(int index);

protected:
    void createViews() override;
    void loadDataSource() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeList(const QList<Picture> &pictures);
    void buildPages();
    void layoutViews();
    void loadPage(int index);
    void showCaption(int index);
    void pageChanged(int index);
    void setInterfaceHidden(bool hidden);
    void dimForCaption();
    PhotoBarItem *item(Kind kind);
    PhotoBarItem *miscBarButtonItem();
    void fetchSetForPush();
    void fetchContentForFavourite();
    void contentArrived(const std::optional<QJsonObject> &reply);
    void storeFavourite();
    void favouriteWritten(bool removed, bool stored);
    void postComment(const QString &text);
    void commentAnswered(const QString &text, bool accepted, const QString &message);
    QString shareLink() const;

    std::optional<IndexNewsItemModel> m_newsItem;
    bool m_fromPush = false;
    QString m_atlasTitle;
    QList<Picture> m_tuji;
    QList<DEMOPhoto> m_photos;
    bool m_hasDataSource = false;
    bool m_loadingSet = false;
    int m_current = 0;
    int m_spokenIndex = -1; // the picture a screen reader was last told of
    PhotoPagesState m_state = PhotoPagesState::Browsing;
    bool m_originalStatusBarHidden = false;

    bool m_isCollected = false;
    bool m_favouriteMade = false;
    bool m_contentLoading = false;
    bool m_favouriteWaiting = false;
    bool m_writingFavourite = false;
    std::optional<QJsonObject> m_newsContentDict;
    std::optional<NewsDetailsModel> m_details;

    QPointer<PagedScrollView> m_pager;
    QList<QPointer<UqPhotoView>> m_pages;
    QList<bool> m_pageAsked;
    QPointer<UqCaptionView> m_caption;
    QPointer<QWidget> m_dimmer;
    QPointer<PhotoToolbar> m_upper;
    QPointer<PhotoToolbar> m_lower;
    QMap<Kind, PhotoBarItem *> m_items;
    QPointer<UIMessageInputView> m_inputBar;
    quint64 m_pendingTap = 0;
    bool m_turnedByKey = false;
};
