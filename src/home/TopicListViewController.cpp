/*
 * Shows one topic. A header holds the banner picture, an indented summary and a band of section
 * buttons, and below it a table has one section for each topic section. loadTopic() fetches the
 * topic on the network pool. applyTopic() turns each section's items into row layouts with the
 * topic page rule, rebuilds the header and reloads the table. A generation counter drops replies
 * overtaken by a newer refresh. The bar carries back, favourite and share: the favourite writes to
 * the collect store off the main thread, and share refetches the topic before opening the share
 * sheet.
 */
#include "home/TopicListViewController.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "detail/HandleNewsClass.h"
#include "home/AdvertNewsTableViewCell.h"
#include "home/AtlasNewsTableViewCell.h"
#include "home/BigPictureNewsTableViewCell.h"
#include "home/GeneralNewsTableViewCell.h"
#include "home/GeneralNoTagNewsTableViewCell.h"
#include "home/NewsListScreenParts.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "home/TopicMoreListViewController.h"
#include "home/TopicPictures.h"
#include "net/NetRequestUtils.h"
#include "net/TopicManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "ui/HudOverlay.h"
#include "utils/ApplicationUtils.h"
#include "utils/FavouriteToast.h"
#include "utils/UserMgrInfo.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <memory>

// Lets ClassRegistry create this screen by its class name.
static const ClassRegistry::Registration<TopicListViewController> registrationTopicListViewController;

namespace {

// Absent text reads as empty, without the bounding that topicShown applies.
QString topicText(const std::optional<QString> &text) { return text.value_or(QString()); }
// A text of the topic as the page shows it.
QString topicShown(const std::optional<QString> &text) { return ShownText::bounded(text); }

// The hairline under a row, whichever kind of row cell it is.
ImageView *topicRowLine(TableViewCell *cell)
{
    // Each row cell class keeps its own line view; a cell of any other class gives null and keeps
    // whatever line it has.
    if (auto *c = qobject_cast<GeneralNewsTableViewCell *>(cell))
        return c->lineImageView();
    if (auto *c = qobject_cast<GeneralNoTagNewsTableViewCell *>(cell))
        return c->lineImageView();
    if (auto *c = qobject_cast<BigPictureNewsTableViewCell *>(cell))
        return c->lineImageView();
    if (auto *c = qobject_cast<AtlasNewsTableViewCell *>(cell))
        return c->lineImageView();
    if (auto *c = qobject_cast<AdvertNewsTableViewCell *>(cell))
        return c->lineImageView();
    return nullptr;
}

Label *topicHeaderLabel(QWidget *parent, const QRect &frame, const QString &text, const QColor &colour)
{
    auto *label = new Label(text, parent);
    label->setGeometry(frame);
    label->setFont(Fonts::system(12));
    label->setTextColor(colour);
    return label;
}

}

TopicListViewController::TopicListViewController(QObject *parent) : ViewController(parent) {}

TopicListViewController::~TopicListViewController() = default;

TableView *TopicListViewController::table_view()
{
    // view() is called for its side effect of loading the views, so m_table is set before it is
    // returned.
    view();
    return m_table;
}

// --- Rules ------------------------------------------------------------------------------------

QList<std::shared_ptr<BaseNewsItemFrame>>
TopicListViewController::newsItemFramesWithNewsItems(const QList<IndexNewsItemModel> &items) const
{
    // An empty classid passes no column id to the topic page rule.
    const std::optional<QString> column = classid.isEmpty() ? std::nullopt : std::optional<QString>(classid);
    return RowLayoutRule::layoutsForItems(items, RowLayoutPage::topic(column), RowMetrics::current());
}

int TopicListViewController::bandHeight(qsizetype sections)
{
    // Rows of section buttons, at least one even with no sections; e.g. with 4 per row, 7 sections
    // make 2 rows, and 10 + 35 × 2 = 80 points.
    const qsizetype rows = std::max<qsizetype>(1, (sections + ButtonsPerRow - 1) / ButtonsPerRow);
    return int(10 + 35 * rows);
}

bool TopicListViewController::offersMore(const std::optional<TopicDataItem> &section)
{
    // Only a section that exists and has a count whose leading integer exceeds MoreThreshold
    // offers "more"; a missing count offers nothing.
    return section && section->Cnt && TextNumbers::leadingInt(*section->Cnt) > MoreThreshold;
}

// --- View -------------------------------------------------------------------------------------

void TopicListViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void TopicListViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    m_backBtn = NewsListScreenParts::addBackArrow(bar);
    m_backBtn->setTitleColor(Qt::white);
    connect(m_backBtn, &Button::clicked, this, &TopicListViewController::Back);

    m_iconTitle = new Label(bar);
    m_iconTitle->setGeometry(40, 22, w - 120, 35);
    m_iconTitle->setTextColor(QColor(231, 0, 18));
    m_iconTitle->setFont(Fonts::system(16));
    m_iconTitle->setAlignment(Qt::AlignCenter);

    const QPixmap share = TopicPictures::named(QStringLiteral("icon_a20"));
    m_shareBtn = new Button(bar);
    m_shareBtn->setBackgroundImage(share);
    Accessible::setName(m_shareBtn, QStringLiteral("分享"));
    m_shareBtn->setGeometry(QRect(QPoint(w - 40, 30), Images::pointSize(share)));
    HitArea::extend(m_shareBtn);
    connect(m_shareBtn, &Button::clicked, this, &TopicListViewController::shareNews);

    const QPixmap collect = TopicPictures::named(QStringLiteral("live_collect"));
    m_collectBtn = new Button(bar);
    m_collectBtn->setImage(collect);
    m_collectBtn->setImage(TopicPictures::named(QStringLiteral("collect_over")), Button::Selected);
    Accessible::setName(m_collectBtn, QStringLiteral("收藏"));
    Accessible::setToggle(m_collectBtn);
    // The star sits to the left of the share button by twice the share picture's width plus 30;
    // e.g. a 20-wide picture on a 375 screen puts it at 375 − 40 − 30 = 305.
    m_collectBtn->setGeometry(QRect(QPoint(w - 2 * Images::pointSize(share).width() - 30, 30), Images::pointSize(collect)));
    HitArea::extend(m_collectBtn);
    connect(m_collectBtn, &Button::clicked, this, &TopicListViewController::collectAction);
    // The title's frame reaches under the favourite star: a long title ends in "…" before the
    // star, and stays centred where a short one stands.
    const int underStar = qMax(0, m_iconTitle->geometry().right() + 1 - m_collectBtn->x());
    // The title's right edge is 40 + (w − 120), the x just past it; e.g. on 375 that is 295, so a
    // star at 285 gives 10 on both sides, and a star at 305 or beyond gives 0.
    m_iconTitle->setContentsMargins(underStar, 0, underStar, 0);

    NewsListScreenParts::addBarLine(bar, BarHeight);

    // The list table starts below the bar and uses this controller as its data source and
    // delegate.
    m_table = NewsListScreenParts::addListTable(root, BarHeight, this, this);
    connect(m_table, &ScrollView::scrolled, this, &TopicListViewController::onScrolled);

    m_refreshHeader = new RefreshHeader(m_table);
    // A pull-down on the refresh header starts loadTopic.
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &TopicListViewController::loadTopic);
    // The first row that shows an item with an impression address reports it.
    UserMgrInfo::instance()->advSend = true;
    // The header is built before any data arrives, with the placeholder banner, an empty summary
    // and one empty button row.
    buildHeader();
    m_refreshHeader->beginRefreshing();

    // The star starts selected when the collect store already holds this topic id with TopicType.
    setCollected(NewsDetailCollectDao::getTopicByClassid(tid, TopicType).has_value());

    const QPixmap arrow = TopicPictures::named(QStringLiteral("backTopArrow"));
    const QSize screen = Screen::size();
    m_tipButton = new Button(root);
    m_tipButton->setBackgroundImage(arrow);
    Accessible::setName(m_tipButton, QStringLiteral("回到顶部"));
    const QSize arrowSize = Images::pointSize(arrow);
    // The arrow sits 10 points from the right edge and 40 above the bottom, with a frame 4 points
    // larger than the picture both ways.
    m_tipButton->setGeometry(QRect(QPoint(screen.width() - arrowSize.width() - 10, screen.height() - arrowSize.height() - 40),
                                   arrowSize + QSize(4, 4)));
    m_tipButton->hide();
    connect(m_tipButton, &Button::clicked, this, &TopicListViewController::backTop);
}

void TopicListViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void TopicListViewController::teardown() { NewsListScreenParts::detachTable(m_table); }

// --- Loading ----------------------------------------------------------------------------------

void TopicListViewController::loadTopic()
{
    view();
    // Each load bumps the generation, and only the reply of the newest load is applied.
    const quint64 generation = ++m_generation;
    const QString topicId = tid;
    QPointer<TopicListViewController> self(this);
    // Only the topic id and the generation are captured, so the worker reads no member of the
    // controller.
    Dispatch::network([self, topicId, generation] {
        // Asked here rather than through the topic client, so that a refusal's words reach the
        // reader.
        const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(
            AppConfig::instance().contentScriptUrl(), TopicManager::topicIndexForm(topicId));
        const JsonView r(reply);
        std::optional<TopicDataModel> topic;
        // A topic is parsed only from an object reply that reports success; any other reply leaves
        // topic empty.
        if (reply && reply->isObject() && r.succeeded())
            topic = TopicDataModel::fromReply(reply->toObject());
        const QString message = r.text(QStringLiteral("message"));
        Dispatch::main([self, topic, message, generation] {
            if (!self || generation != self->m_generation)
                return;
            // A failed load is applied too: it clears the topic shown before, so the rows, title
            // and header go empty.
            self->applyTopic(topic);
            self->m_refreshHeader->endRefreshing();
            // A failure shows the reply's own message, or NotLoadedText when the reply carried
            // none.
            if (!topic)
                HudOverlay::showText(self->view(), message.isEmpty() ? NotLoadedText : message, NoticeMs);
        });
    });
}

void TopicListViewController::applyTopic(const std::optional<TopicDataModel> &topic)
{
    m_topicData = topic;
    // m_sectionFrames is rebuilt from scratch, with one list of layouts per section in section
    // order, and the table callbacks index it directly.
    m_sectionFrames.clear();
    if (m_topicData)
        for (qsizetype i = 0; i < m_topicData->sectionCount(); ++i)
            m_sectionFrames.append(newsItemFramesWithNewsItems(m_topicData->itemsAt(i)));
    m_iconTitle->setText(m_topicData ? topicShown(m_topicData->title) : QString());
    buildHeader();
    m_table->reloadData();
}

void TopicListViewController::buildHeader()
{
    const int w = Screen::width();
    // A new header is built each time, and the member pointers now refer to its views.
    auto *header = new QWidget;

    m_banner = new ImageView(header);
    m_banner->setGeometry(0, 0, w, BannerHeight);
    m_banner->setClipsToBounds(true);
    m_banner->setContentMode(ImageView::ContentMode::AspectFill);
    // A topic with a picture address loads it over the topic placeholder; otherwise the banner
    // shows only the general placeholder.
    if (m_topicData && m_topicData->picurl)
        m_banner->setImageUrl(*m_topicData->picurl, TopicPictures::named(QStringLiteral("zhuantiplaceholder")));
    else
        m_banner->setImageUrl(QString(), Images::named(QStringLiteral("placeholder")));

    m_summary = new QTextEdit(header);
    m_summary->setGeometry(0, BannerHeight, w, SummaryMaxHeight);
    m_summary->setReadOnly(true);
    m_summary->setAccessibleName(QStringLiteral("概要"));
    m_summary->setAcceptRichText(false);
    m_summary->setFrameStyle(QFrame::NoFrame);
    m_summary->setFont(Fonts::system(10));
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setStyleSheet(QStringLiteral("QTextEdit { background: rgb(235,237,239); color: rgb(102,102,102); }"));
    // SummaryIndent leads the text, so the first line begins after the label that is laid over the
    // top-left corner.
    m_summary->setPlainText(SummaryIndent + (m_topicData ? topicShown(m_topicData->descriptions) : QString()));
    // The indent leaves room for the "概要" label; where the font's spaces are narrower than the
    // label, the first line moves over by the difference.
    const qreal indent = m_summary->document()->documentMargin()
                         + QFontMetricsF(m_summary->font()).horizontalAdvance(SummaryIndent);
    // E.g. a document margin of 4 plus 20 points of spaces gives an indent of 24; against a
    // SummaryLabelRight of 30, the first line moves a further 6 points.
    if (indent < SummaryLabelRight) {
        QTextCursor first(m_summary->document()->firstBlock());
        QTextBlockFormat format = first.blockFormat();
        format.setTextIndent(SummaryLabelRight - indent);
        first.setBlockFormat(format);
    }

    // The label is a child of the text view itself, not of its viewport, so it stays in place when
    // the summary scrolls.
    auto *label = new FittedLabel(m_summary);
    label->setText(QStringLiteral("概要"));
    label->setGeometry(5, 5, 25, 15);
    label->setFont(Fonts::system(10));
    label->setTextColor(QColor(0, 114, 198));
    label->setBorder(0.5, QColor(0, 114, 198));
    label->setAlignment(Qt::AlignCenter);
    // Lets the label shrink its font to fit "概要" into 25 points.
    label->setAdjustsFontSizeToFitWidth(true);
    // Called after the text and the indent are set, because the measurement clones the document as
    // it now stands.
    fitSummary();

    const qsizetype sections = m_topicData ? m_topicData->sectionCount() : 0;
    // The band starts under the fitted summary, so fitSummary must run before this line.
    const int bandTop = BannerHeight + m_summary->height();
    m_band = filledView(header, QRect(0, bandTop, w, bandHeight(sections)), QColor(221, 221, 221));
    // g splits the width left after 280 points into five gaps; e.g. 375 gives g = 19, and the
    // button in column c starts at 19 + 89c.
    const int g = (w - 280) / 5;
    for (qsizetype i = 0; i < sections; ++i) {
        const std::optional<TopicTagModel> tag = m_topicData->tagAt(i);
        auto *button = new Button(m_band);
        // Row r of buttons starts at 10 + 35r, in step with bandHeight.
        button->setGeometry(int(g + (g + 70) * (i % ButtonsPerRow)), int(10 + 35 * (i / ButtonsPerRow)), 70, 25);
        button->setBackgroundColor(Qt::white);
        button->setTitle(tag ? topicShown(tag->TagName) : QString());
        button->setTitleColor(Qt::black);
        button->setTitleFont(Fonts::system(12));
        button->setCornerRadius(2);
        const int section = int(i);
        // Each button captures its own section index by value.
        connect(button, &Button::clicked, this, [this, section] { GoToTopicItemAction(section); });
        // 25 high, 10 apart: the last row's places reach down under the band.
        HitArea::extend(button, m_table->contentWidget());
    }

    // The header ends at the band's bottom edge.
    header->resize(w, bandTop + m_band->height());
    m_table->setTableHeaderView(header);
}

void TopicListViewController::fitSummary()
{
    // The height the text needs at the view's width, as the text view lays it out.
    const std::unique_ptr<QTextDocument> measure(m_summary->document()->clone());
    // The measuring is done on a clone, so the shown document is left alone; the clone keeps the
    // first line's indent, so the height matches.
    measure->setTextWidth(m_summary->width());
    const int needed = int(std::ceil(measure->size().height()));
    const int height = fittedSummaryHeight(needed);
    m_summary->resize(m_summary->width(), height);
    // Scrolling is offered only when the text needs at least SummaryMaxHeight; shorter text
    // neither scrolls nor shows a bar.
    m_summary->setVerticalScrollBarPolicy(needed >= SummaryMaxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_summary->verticalScrollBar()->setEnabled(needed >= SummaryMaxHeight);
}

// --- Table ------------------------------------------------------------------------------------

int TopicListViewController::numberOfSections(TableView *)
{
    return int(m_sectionFrames.size());
}

int TopicListViewController::numberOfRows(TableView *, int section)
{
    // value() gives an empty list for a section out of range, so such a section has no rows.
    return int(m_sectionFrames.value(section).size());
}

TableViewCell *TopicListViewController::cellForRow(TableView *table, const IndexPath &index)
{
    // The table asks only for sections and rows that numberOfSections and numberOfRows reported,
    // so at() stays in range.
    const auto &frames = m_sectionFrames.at(index.section);
    TableViewCell *cell = RowCells::cellForLayout(table, frames.at(index.row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    // The last row of each section hides its line; e.g. in a section of 3 rows only rows 0 and 1
    // show it.
    if (ImageView *line = topicRowLine(cell))
        line->setHidden(index.row == frames.size() - 1);
    return cell;
}

int TopicListViewController::heightForRow(TableView *, const IndexPath &index)
{
    return NewsListScreenParts::rowHeight(m_sectionFrames.at(index.section).at(index.row));
}

int TopicListViewController::heightForHeader(TableView *, int) { return SectionHeaderHeight; }

QWidget *TopicListViewController::viewForHeader(TableView *, int section)
{
    const int w = Screen::width();
    auto *header = new QWidget;
    header->resize(view()->width(), SectionHeaderHeight);
    fillBackground(header, QColor(235, 237, 239));
    const std::optional<TopicTagModel> tag = m_topicData ? m_topicData->tagAt(section) : std::nullopt;
    // A section without a tag gets a plain coloured bar with no labels.
    if (!tag)
        return header;
    // The labels read "n / total" and then the tag name; e.g. section index 1 of 5 shows "2" in
    // red and "/ 5" in black.
    topicHeaderLabel(header, QRect(5, 0, 10, SectionHeaderHeight), QString::number(section + 1), Qt::red);
    topicHeaderLabel(header, QRect(15, 0, 20, SectionHeaderHeight),
                     QStringLiteral("/ %1").arg(m_topicData->sectionCount()), Qt::black);
    topicHeaderLabel(header, QRect(35, 0, w - 75, SectionHeaderHeight),
                     QStringLiteral("  ") + topicShown(tag->TagName), Qt::black);
    if (offersMore(m_topicData->sectionAt(section))) {
        auto *more = new Button(header);
        more->setGeometry(w - 60, 0, 60, SectionHeaderHeight);
        more->setTitle(QStringLiteral("更多>>"));
        more->setTitleColor(QColor(66, 131, 206));
        more->setTitleFont(Fonts::named(QStringLiteral("Arial"), 12));
        more->setObjectName(QStringLiteral("more"));
        connect(more, &Button::clicked, this, [this, section] { GoToTopicListAction(section); });
        HitArea::extend(more, m_table->contentWidget()); // as high as the 25-point header
    }
    return header;
}

void TopicListViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    const auto frames = m_sectionFrames.value(index.section);
    // The row is checked against a copy of the section's layouts; the row is deselected whether or
    // not a screen opens.
    if (index.row >= 0 && index.row < frames.size())
        NewsListScreenParts::pushRowScreen(this, HandleNewsClass::getSkipClass(frames.at(index.row)));
    table->deselectRow(index, true);
}

// --- Buttons ----------------------------------------------------------------------------------

void TopicListViewController::Back()
{
    // A classFrom of "1" closes the screen by dismissing it; any other value pops it from the
    // navigation controller.
    if (classFrom == QLatin1String("1"))
        dismissViewController(true);
    else if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void TopicListViewController::GoToTopicItemAction(int section)
{
    // An empty section has no first row to show, so the scroll is skipped.
    if (numberOfRows(m_table, section) <= 0)
        return;
    // The section's header at the top, where it stays pinned, and its first row whole under it.
    const int top = m_table->rectForHeader(section).top() - m_table->contentInset().top();
    // The offset is clamped to the table's range, so a section near the end scrolls only as far as
    // the content allows.
    const int y = qBound(m_table->minimumContentOffset().y(), top, m_table->maximumContentOffset().y());
    m_table->setContentOffset(QPoint(m_table->contentOffset().x(), y), true);
}

void TopicListViewController::GoToTopicListAction(int section)
{
    const std::optional<TopicTagModel> tag = m_topicData ? m_topicData->tagAt(section) : std::nullopt;
    NavigationController *nav = navigationController();
    if (!tag || !nav)
        return;
    // Opens the full list of the section with the tag's id and name.
    auto *more = new TopicMoreListViewController;
    more->classid = topicText(tag->TagID);
    more->titlename = topicText(tag->TagName);
    nav->pushViewController(more, true);
}

void TopicListViewController::backTop() { m_table->setContentOffset(QPoint(0, 0), true); }

void TopicListViewController::showBackTopTip()
{
    // Opacity is set back to 1, because a fade-out may have left it at 0 or stopped part way.
    Animator::setOpacity(m_tipButton, 1.0);
    m_tipButton->show();
    m_tipButton->raise();
}

void TopicListViewController::onScrolled(QPoint offset)
{
    QWidget *header = m_table->tableHeaderView();
    // Once the whole header has scrolled by, the tip shows; above that point a fade-out starts.
    if (header && offset.y() >= header->height()) {
        showBackTopTip();
        return;
    }
    // No new fade starts while the tip is hidden or a fade is still running.
    if (m_tipButton->isHidden() || Animator::isAnimating(m_tipButton))
        return;
    QPointer<Button> tip(m_tipButton);
    // The tip hides only if the fade finished and the button still exists; a fade cut short leaves
    // it shown, and showBackTopTip restores full opacity.
    Animator::animate(HideTipMs, m_tipButton, "opacity", 0.0, [tip](bool finished) {
        if (finished && tip)
            tip->hide();
    }, Animator::Curve::EaseInOut);
}

// --- Favourite --------------------------------------------------------------------------------

void TopicListViewController::setCollected(bool collected)
{
    m_isCollected = collected;
    m_collectBtn->setSelected(collected);
}

void TopicListViewController::collectAction()
{
    // One write runs at a time: taps during a write are ignored, and the star stays disabled until
    // the write ends.
    if (m_collectWriting)
        return;
    Analytics::current().event(QStringLiteral("ClickTopicCollect"));
    // Everything the worker needs is copied here, so the worker never reads the controller's
    // members.
    const std::optional<QString> columnId = tid;
    // The current state picks the direction: a collected topic is removed by this tap.
    const bool removing = m_isCollected;
    const std::optional<QString> title = titlename.isEmpty() ? std::nullopt : std::optional<QString>(titlename);
    const QString picture = m_topicData ? topicText(m_topicData->picurl) : QString();
    m_collectWriting = true;
    m_collectBtn->setEnabled(false);
    QPointer<TopicListViewController> self(this);
    Dispatch::global([self, columnId, removing, title, picture] {
        const bool written =
            removing ? NewsDetailCollectDao::deleteNewsDetailByClassid(columnId, QString())
                     : NewsDetailCollectDao::saveTopicNewsDetail(QJsonValue(), columnId, QString(), TopicType,
                                                                 TopicType, title, picture);
        Dispatch::main([self, removing, written] {
            if (!self)
                return;
            self->m_collectWriting = false;
            self->m_collectBtn->setEnabled(true);
            // A write the store refused changes nothing and says so.
            if (!written) {
                ApplicationUtils::showToast(self->view(), favouriteWriteText(removing, false));
                return;
            }
            // The star changes only after a successful write, and the toast names the direction
            // that was tried.
            self->setCollected(!removing);
            ApplicationUtils::showToast(self->view(), favouriteWriteText(removing, true));
        });
    });
}

// --- Share ------------------------------------------------------------------------------------

void TopicListViewController::shareNews()
{
    // One share runs at a time, and the share button stays disabled until the refetch returns.
    if (m_sharing)
        return;
    m_sharing = true;
    m_shareBtn->setEnabled(false);
    const QString topicId = tid;
    QPointer<TopicListViewController> self(this);
    // This refetch does not bump m_generation, so it does not cancel a pull-down refresh.
    Dispatch::network([self, topicId] {
        const std::optional<TopicDataModel> fresh = TopicManager::loadTopicIndex(topicId);
        Dispatch::main([self, fresh] {
            if (!self)
                return;
            self->m_sharing = false;
            self->m_shareBtn->setEnabled(true);
            // A fetch that brings nothing keeps the topic shown, which is shared instead; a fresh
            // one is shown as a pull-down would show it, so the rows never disagree with it.
            if (fresh)
                self->applyTopic(fresh);
            // The sheet opens whether or not the refetch worked; openShareSheet itself stops when
            // no topic was ever loaded.
            self->openShareSheet();
        });
    });
}

void TopicListViewController::openShareSheet()
{
    // The event is logged before the check, so a tap with no topic is still counted.
    Analytics::current().event(QStringLiteral("ShareSpecial"));
    if (!m_topicData)
        return; // nothing was ever loaded: there is nothing to share
    const QString link = topicText(m_topicData->url);
    ShareSheet::Content content;
    content.text = PageShare::articleText(topicText(m_topicData->descriptions), link, PageShare::LineBreaks::Remove,
                                          PageShare::Cut::Utf16Units);
    content.title = topicText(m_topicData->title);
    content.url = link;
    content.defaultUrl = link;
    content.image = PageShare::appPicture();
    // The link is first stored under "copyurl", and the copy text is then read back from there.
    Preferences::instance().setString(QStringLiteral("copyurl"), link);
    content.copyText = Preferences::instance().string(QStringLiteral("copyurl"));
    ShareSheet::show(content, view());
}
