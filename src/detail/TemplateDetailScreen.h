#pragma once

#include "detail/PagePlace.h"
#include "detail/ZihaoChooseView.h"
#include "net/CommenReturnData.h"
#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QJsonValue>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ArticleCommentBar;
class BridgeCore;
class Button;
class ImageView;

// The screens whose page fills one of the app's templates (a photo-community post, a board
// item): a top bar (back, text size, share), the page in the screen's web view and a bottom bar
// (write a comment, the comment list, favourite). The page calls the handlers "testObjcCallback",
// "NewsCallback", "DingyueCallback", "ToClassCallback", "ShareCallback", "ZanCallback" and
// "JuBaoCallback"; the screen answers a like with the page's "zanSucess".
//
// Every server call runs on the network pool and comes back to the main thread; what comes back
// after the screen has gone, or after a newer load of the screen was started, changes nothing. A
// like is shown on the page only once the server took it; a report tells the server's answer.
class TemplateDetailScreen : public ViewController, public WebViewDelegate, public ZihaoChooseViewDelegate
{
    Q_OBJECT
public:
    static constexpr int TopBarHeight = 64;
    static constexpr int BottomBarHeight = 50;
    static constexpr int NoticeMs = 1000;
    static inline const QString OfflineText = QStringLiteral("当前网络不可用，请检查网络连接状态!");
    static inline const QString LikeFailedText = QStringLiteral("点赞失败，请稍后再试");
    static inline const QString ReportFailedText = QStringLiteral("举报失败");
    static inline const QString NotLoadedText = QStringLiteral("数据加载未成功!");

    explicit TemplateDetailScreen(QObject *parent = nullptr);
    ~TemplateDetailScreen() override;

    bool keyShow = false; // open the comment input as soon as the screen is built

    // Picture addresses in browser order, and one view per address for the browser.
    QStringList photo() const { return m_photo; }
    QList<ImageView *> imageViews() const;
    // The browser position of the page's picture number, or -1.
    int browserIndexOfPagePicture(int pageNumber) const;
    double webScale() const { return m_webScale; }
    bool isCollected() const { return m_collected; }
    bool isLike() const { return m_liked; }
    bool isLiking() const { return m_liking; }

    WebView *web() const { return m_web; }
    BridgeCore *javascriptBridge() const { return m_bridge.get(); }
    Button *backButton() const { return m_back; }
    Button *shareButton() const { return m_share; }
    Button *scaleButton() const { return m_scale; }
    Button *commentEntryButton() const { return m_commentEntry; }
    Button *entryCommentListBtn() const { return m_commentList; }
    Button *collectBtn() const { return m_collectBtn; }
    QWidget *topBar() const { return m_topBar; }
    QWidget *bottomBar() const { return m_bottomBar; }
    ArticleCommentBar *commentBar() const;

    // The bar actions and the page's handlers.
    void backHome();
    void shareAction();
    void showZihao();
    void collectAction();
    void addCommentAction();
    void clickBtnBackgroundBlock();
    void entryCommentListAction();
    void showPicture(int pageNumber);
    void shareTo(int target);
    void likeAction();
    void reportAction();
    // Renders the page of the item at hand at `scale`.
    void showWebViewContent(double scale);

    // WebViewDelegate: the page is the app's own document; a reader's tap on an http or https
    // link opens the in-app web page screen, one on a mailto link the desktop's mail program, and
    // nothing else leaves the page.
    bool shouldStartLoad(WebView &view, const QUrl &url, Navigation type) override;
    // Puts the reader back where they were once a page rebuilt at a new text size has loaded.
    void didFinishLoad(WebView &view) override;
    // A page that could not be shown says so (BuiltPage).
    void didFailLoad(WebView &view, const QString &error) override;
    // ZihaoChooseViewDelegate: the page at the new size, the reader's place in it kept.
    void ZihaoChooseView(double position) override;


protected:
    using Post = std::function<std::optional<CommenReturnData>()>;

    // --- what a screen of this kind supplies
    virtual bool hasItem() const = 0;
    // Starts the load; the screen calls itemShown() on the main thread once an item is here.
    virtual void showNewsDetail() = 0;
    virtual QString pageHtml(double scale) const = 0;
    // The picture addresses the page numbers, in its order; whether the browser leaves out those
    // without an address.
    virtual QStringList pagePictures() const = 0;
    virtual bool browserSkipsEmptyPictures() const = 0;
    // The like count the page shows, and the blocking like request.
    virtual std::optional<QString> likeCount() const = 0;
    virtual void setLikeCount(const QString &count) = 0;
    virtual Post likePost() const = 0;
    virtual void recordLike() = 0;
    virtual Post reportPost() const = 0;
    // The comment bar's posting.
    virtual std::function<Post(const QString &text)> commentPost() const = 0;
    virtual QString commentAcceptedText() const = 0;
    virtual bool quietWithoutCommentAnswer() const = 0;
    // Favourites: lookup on the main thread; the writes run on the global queue.
    virtual bool storedAsFavourite() const = 0;
    virtual std::function<bool()> favouriteWrite(bool removing) const = 0;
    virtual void favouriteRemoved() {}
    virtual ViewController *commentList() const = 0;
    // Sharing: the body as HTML text, the address, the title, the share picture's address.
    virtual QString shareBody() const = 0;
    virtual QString shareUrl() const = 0;
    virtual QString shareTitle() const = 0;
    virtual QString sharePicture() const = 0;
    // The comment-list button: its picture and its title.
    virtual QString commentListPicture() const = 0;
    virtual int commentListGap() const = 0;

    // Shows the item just loaded: the picture list, the page and the favourite state.
    void itemShown();
    // A new generation: replies of older requests are dropped.
    quint64 nextGeneration() { return ++m_generation; }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void showNotice(const QString &text);
    // A load refused or unanswered: the reply's `message`, else NotLoadedText.
    void showLoadRefused(const QString &message);
    void pushOnNavigation(ViewController *screen);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void buildBars(QWidget *root);
    // Asks the page where the reader is, for the rebuilds at a new text size.
    void takePlace();
    void registerHandlers();
    void rebuildPictures();
    void liked(const std::optional<CommenReturnData> &reply, const QString &count);
    void reported(const std::optional<CommenReturnData> &reply);
    void favouriteWritten(bool removing, bool stored);

    QStringList m_photo;
    QList<QPointer<ImageView>> m_imageViews;
    QList<int> m_viewOfPicture; // per page picture: its browser position, or -1
    double m_webScale = 0;
    bool m_collected = false;
    bool m_collecting = false;
    bool m_liked = false;
    bool m_liking = false;
    quint64 m_generation = 0;
    // The reader's place, taken when the text-size chooser opens, and whether the page being
    // loaded is to be put back there.
    PagePlace::Keeper m_place;

    QPointer<WebView> m_web;
    std::unique_ptr<BridgeCore> m_bridge;
    QPointer<QWidget> m_topBar, m_bottomBar;
    QPointer<Button> m_back, m_share, m_scale, m_commentEntry, m_commentList, m_collectBtn;
    QPointer<ArticleCommentBar> m_commentBar;
};
