#pragma once

#include "home/BaseNewsItemFrame.h"
#include "net/models/IndexNewsItemModel.h"
#include "net/models/TopicDataModel.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QString>

#include <memory>
#include <optional>

class Button;
class ImageView;
class Label;

class RefreshHeader;

// The page of one topic: its own bar (back, title, favourite, share), a header with the topic's
// banner, summary and one button per section, and the first items of every section under a
// numbered section header that offers "更多>>" when the section holds more than five items.
// The topic loads when the page is built and again on each pull-down, on the network pool; a
// reply that comes back after a newer load started, or after the page is gone, changes nothing.
// Opened from a push (classFrom "1") the page was presented, and back dismisses it.
class TopicListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString tid MEMBER tid)
    Q_PROPERTY(QString titlename MEMBER titlename)
    Q_PROPERTY(QString classid MEMBER classid)
    Q_PROPERTY(QString classFrom MEMBER classFrom)
    Q_PROPERTY(QString imgurl MEMBER imgurl)
public:
    static constexpr int BarHeight = 64;
    static constexpr int BannerHeight = 80;
    static constexpr int SummaryMaxHeight = 80;
    static constexpr int SectionHeaderHeight = 25;
    static constexpr int ButtonsPerRow = 4;
    static constexpr int MoreThreshold = 5;
    static constexpr int HideTipMs = 500;
    static constexpr int NoticeMs = 1000;
    // A topic refused or unanswered: the reply's `message`, else this.
    static inline const QString NotLoadedText = QStringLiteral("数据加载未成功!");
    // The favourite's kind in the favourites store.
    static inline const QString TopicType = QStringLiteral("newstopic");
    static inline const QString SummaryIndent = QStringLiteral("         ");
    // Where the summary's first line may start: past the "概要" label at (5, 5, 25, 15).
    static constexpr qreal SummaryLabelRight = 33;

    explicit TopicListViewController(QObject *parent = nullptr);
    ~TopicListViewController() override;

    QString tid;
    QString titlename;
    QString classid;
    QString classFrom;
    QString imgurl; // kept; the banner comes from the topic

    const std::optional<TopicDataModel> &topicData() const { return m_topicData; }
    bool isCollected() const { return m_isCollected; }
    TableView *table_view();
    Label *iconTitle() const { return m_iconTitle; }
    Button *collectBtn() const { return m_collectBtn; }
    Button *shareBtn() const { return m_shareBtn; }
    Button *backBtn() const { return m_backBtn; }
    Button *tipButton() const { return m_tipButton; }
    RefreshHeader *refreshHeader() const { return m_refreshHeader; }
    ImageView *banner() const { return m_banner; }
    QTextEdit *summary() const { return m_summary; }
    QWidget *sectionBand() const { return m_band; }

    // Layouts of a section's items: big picture, photo set (kind 1) or standard; standard and
    // big-picture rows get kind 4 on the page of column "2373", else 5 for flag 3, else 1.
    QList<std::shared_ptr<BaseNewsItemFrame>> newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const;
    // The band of section buttons: 10 + 35 points a row of four, one row at least.
    static int bandHeight(qsizetype sections);
    // The summary's height for text that needs `needed` points: all of it below the limit,
    // else the limit (and it scrolls).
    static int fittedSummaryHeight(int needed) { return needed >= SummaryMaxHeight ? SummaryMaxHeight : needed; }
    // Whether a section's total count asks for "更多>>".
    static bool offersMore(const std::optional<TopicDataItem> &section);

    // Loads the topic (the pull-down's action).
    void loadTopic();
    // Button actions.
    void Back();
    void collectAction();
    void shareNews();
    void GoToTopicItemAction(int section);
    void GoToTopicListAction(int section);
    void backTop();
    void showBackTopTip();

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void applyTopic(const std::optional<TopicDataModel> &topic);
    void buildHeader();
    void fitSummary();
    void onScrolled(QPoint offset);
    void setCollected(bool collected);
    void openShareSheet();

    std::optional<TopicDataModel> m_topicData;
    // Row layouts per section of the shown topic.
    QList<QList<std::shared_ptr<BaseNewsItemFrame>>> m_sectionFrames;
    bool m_isCollected = false;
    bool m_collectWriting = false;
    bool m_sharing = false;
    quint64 m_generation = 0;

    TableView *m_table = nullptr;
    RefreshHeader *m_refreshHeader = nullptr;
    QPointer<Label> m_iconTitle;
    QPointer<Button> m_backBtn;
    QPointer<Button> m_shareBtn;
    QPointer<Button> m_collectBtn;
    QPointer<Button> m_tipButton;
    QPointer<ImageView> m_banner;
    QPointer<QTextEdit> m_summary;
    QPointer<QWidget> m_band;
};
