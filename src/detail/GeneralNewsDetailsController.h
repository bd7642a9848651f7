#pragma once

#include "detail/PagePlace.h"
#include "detail/ZihaoChooseView.h"
#include "net/CommentPost.h"
#include "net/models/NewsContentReply.h"
#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Button.h"

#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ActivityIndicator;
class ArticleCommentBar;
class BridgeCore;
class ImageView;
class VideoPlayerViewController;

// The article screen: the article the opener names (`newsid`, `classid`, `newsItemType`) as an
// HTML page in the screen's own web view, a top bar (back, text size, share) and a bottom bar
// (comment entry, comment list, favourite). The article comes from "get_news_content", or offline
// from the copy kept on its first successful load. The page reports taps on pictures, related
// reports, recommendations, the column box, comments and its share icons through the script
// bridge.
//
// The page itself is the variant's: the screen is one class for the family of article screens,
// which differ in the page they build.
class GeneralNewsDetailsController : public ViewController,
                                     public WebViewDelegate,
                                     public ZihaoChooseViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString newsid MEMBER newsid)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(qint64 newsItemType MEMBER newsItemType)
    Q_PROPERTY(QString classFrom MEMBER classFrom)
public:
    // What sets the members of the article family apart: the ordinary article, the column
    // article, the partner ("red-star") article and the leader biography are one screen class
    // driven by one of these.
    struct Variant
    {
        enum class Bars {
            TopAndBottom, // top bar (back, text size, share), bottom bar (comments, favourite)
            TopOnly,      // favourite and text size in the top bar; no bottom bar
            None,         // the web view alone, framed by its host
        };
        enum class Back {
            ByItemType, // pop for a topic's row (newsItemType 1), else back to the root
            PopOne,     // pop one screen; dismiss the presentation when opened from a push
        };

        // The page of an article; `hideColumn` leaves the column box out.
        std::function<QString(const NewsContentReply &article, bool hideColumn, double scale)> page;
        QString action = QStringLiteral("get_news_content");
        bool sendsDeviceId = true; // `deviceid` in the article form
        bool sendsMt = true;       // `mt` "1" in the article form
        bool alwaysHideColumn = false;
        bool keepsRecommendations = true; // the reply's `relatad`
        bool keepsComments = true;        // the reply's `comment`
        Bars bars = Bars::TopAndBottom;
        Back back = Back::ByItemType;
        bool handlesAppearance = true; // reads the sign-in flags and the navigation bar on appearing
        bool refreshesColumnBox = true; // answers a subscription changed elsewhere
        // The page handlers the screen answers (the page sends no others).
        QStringList handlers{QStringLiteral("testObjcCallback"), QStringLiteral("NewsCallback"),
                             QStringLiteral("NewsAdCallback"),   QStringLiteral("DingyueCallback"),
                             QStringLiteral("ToCommitCallback"), QStringLiteral("ToClassCallback"),
                             QStringLiteral("ShareCallback")};
        // The bar actions.
        CommentPoster commentPoster = CommentPoster::NewsDetail;
        bool collectAtRightEdge = false;        // bottom bar: the favourite at the right edge
        bool greyIndicator = false;             // the share sheet's wait indicator grey, not white
        bool rebuildsUnderRecommendation = false; // a recommendation's page opens over a fresh article

        static Variant news();
        static Variant column();
        static Variant redStar();
        static Variant biography();
    };

    static constexpr int TopBarHeight = 64;
    static constexpr int BottomBarHeight = 50;
    static constexpr int GuideMs = 5000;
    static inline const QString GuideKey = QStringLiteral("isDetailFirstLogin");
    // A favourite the store did not take.
    static inline const QString CollectFailedText = QStringLiteral("收藏失败");
    static inline const QString UncollectFailedText = QStringLiteral("取消收藏失败");
    // An article request refused or unanswered: the reply's `message`, else this.
    static inline const QString NotLoadedText = QStringLiteral("数据加载未成功!");
    static constexpr int NoticeMs = 1000;

    explicit GeneralNewsDetailsController(QObject *parent = nullptr);
    explicit GeneralNewsDetailsController(Variant variant, QObject *parent = nullptr);
    ~GeneralNewsDetailsController() override;

    // Set by the opener.
    QString newsid;
    QString classid;
    qint64 newsItemType = 0; // 1: a row of a topic page
    QString classFrom;       // "1": the root of a presentation opened from a push

    const Variant &variant() const { return m_variant; }

    // The article shown and the lists of its reply.
    const NewsContentReply &article() const { return m_article; }
    const std::optional<NewsDetailsModel> &details() const { return m_article.details; }
    QStringList photo() const { return m_photo; }
    QList<ImageView *> imageViews() const;
    qint64 detailIsStore() const { return m_detailIsStore; }
    double webScale() const { return m_webScale; }
    bool isCollected() const { return m_collected; }
    // Whether a favourite is being written.
    bool isCollecting() const { return m_collecting; }
    // Whether an article request of this screen is under way.
    bool isLoading() const { return m_loading; }

    WebView *web() const { return m_web; }
    BridgeCore *javascriptBridge() const { return m_bridge.get(); }
    Button *backButton() const { return m_back; }
    Button *shareButton() const { return m_share; }
    Button *scaleButton() const { return m_scale; }
    Button *commentEntryButton() const { return m_commentEntry; }
    Button *commentListButton() const { return m_commentList; }
    Button *collectBtn() const { return m_collectBtn; }
    QWidget *guideBackdrop() const { return m_guideBackdrop; }
    Button *guideView() const { return m_guideView; }
    ArticleCommentBar *commentBar() const;
    ActivityIndicator *activityIndicator() const;
    VideoPlayerViewController *videoPlayer() const;

    // The form that asks for an article.
    QVariantMap articleForm(const QString &id, const QString &classId, qint64 type) const;

    void showNewsDetail();
    // Asks for an article off the main thread and shows it once it is here; a refused or failed
    // reply leaves the screen as it was and says why.
    void loadNewsDetail(const QString &id, const QString &classId, qint64 type);
    // Shows an article at hand (a reply or a stored copy) in place of the one shown.
    void showArticle(const NewsContentReply &article);
    void initNewsDetailContent();
    void showWebViewContent(double scale);
    void backHome();
    void removeFromWindow();
    void showZihao();
    // Adds or removes the favourite off the main thread; the button is disabled meanwhile, and the
    // store's answer comes back as the button's state and a toast.
    void collectAction();
    void entryCommentListAction();
    // The comment bar over its dim layer; closing puts both away.
    void addCommentAction();
    void clickBtnBackgroundBlock();
    // What a comment of the reader is posted on.
    CommentDraft commentDraft() const;
    void shareAction();
    // The subscribe box of the page.
    void subscribeColumn();
    // The page's handlers.
    void showPicture(int index);
    void openRelated(int index);
    void openRecommendation(int index);
    void openColumn();
    void shareTo(int target);
    void videoPlayOver();

    // WebViewDelegate: web links the reader follows open in the app's web page screen, mail links
    // in the desktop's mail program.
    bool shouldStartLoad(WebView &view, const QUrl &url, Navigation type) override;
    // Puts the reader back where they were once a page rebuilt at a new text size has loaded.
    void didFinishLoad(WebView &view) override;
    // A page that could not be shown says so (BuiltPage).
    void didFailLoad(WebView &view, const QString &error) override;
    // ZihaoChooseViewDelegate: applies and stores the page scale of the position, keeping the
    // reader's place in the page.
    void ZihaoChooseView(double position) override;

protected:
    // A member of the family answers page handlers of its own here.
    virtual void registerVariantHandlers(BridgeCore &) {}
    // The article shown, for a member of the family that changes it in place.
    std::optional<NewsDetailsModel> &shownDetails() { return m_article.details; }
    bool backDismisses() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void teardown() override;

private:
    void buildBars(QWidget *root);
    // Asks the page where the reader is, for the rebuilds at a new text size.
    void takePlace();
    void registerHandlers();
    void showGuideOnce();
    void showNotice(const QString &text);
    void playVideo(const QString &address);
    void pushOnNavigation(ViewController *screen);
    void collectWritten(bool removed, bool stored);

    Variant m_variant;
    NewsContentReply m_article;
    QStringList m_photo;
    QList<QPointer<ImageView>> m_imageViews;
    QList<int> m_viewOfPicture; // per `IMG` entry: its image view, or -1 without an address
    qint64 m_detailIsStore = 0;
    double m_webScale = 1.2;
    bool m_collected = false;
    bool m_collecting = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    // The reader's place, taken when the text-size chooser opens, and whether the page being
    // loaded is to be put back there.
    PagePlace::Keeper m_place;

    QPointer<WebView> m_web;
    std::unique_ptr<BridgeCore> m_bridge;
    QPointer<Button> m_back, m_share, m_scale, m_commentEntry, m_commentList, m_collectBtn;
    QPointer<QWidget> m_guideBackdrop;
    QPointer<Button> m_guideView;
    QPointer<VideoPlayerViewController> m_player;
    QPointer<ArticleCommentBar> m_commentBar;
    QPointer<ActivityIndicator> m_indicator;
};
