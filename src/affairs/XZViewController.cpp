/*
 * Builds the leaders' column page: a two-button tab strip over a PagedScrollView that has the
 * leader table as page 0 and a news page made through ClassRegistry as page 1. refresh fetches the
 * leader index on the network dispatcher and showLeaders applies it on the main thread, with a
 * generation counter dropping replies that a newer refresh has overtaken. Each leader is a table
 * section whose row 0 is a card and whose later rows are its related items. Taps lead to
 * openLeader or to getSkipClass, and the screens they open are pushed onto the slider's navigation
 * stack when one exists.
 */
#include "affairs/XZViewController.h"

#include "affairs/LeaderSummary.h"
#include "affairs/XZDetailViewController.h"
#include "detail/HandleNewsClass.h"
#include "net/LeaderNewsManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

#include <QFontMetrics>
#include <QTextBrowser>
#include <QTextDocument>

// Registers the class with ClassRegistry during static initialisation, so the registry can make it
// by name.
static const ClassRegistry::Registration<XZViewController> registrationXZViewController;

namespace {

// Grey marks the unselected tab's title and border. Red marks the selected tab.
const QColor kXZGrey(166, 166, 166);
const QColor kXZRed(239, 43, 43);
// Colour of the related-item titles.
const QColor kXZSummary(180, 180, 180);

Label *xzPlainLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &colour)
{
    auto *l = new Label(text, parent);
    l->setFont(font);
    l->setTextColor(colour);
    return l;
}

int xzWrappedHeight(const QFont &font, int width, const QString &text)
{
    // The bounding box is 100000 pixels high, so only the text's wrapping at width limits the
    // measured height.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

// A page of the home's pager has no stack of its own: what it opens goes onto the root stack.
NavigationController *xzStack(ViewController *page)
{
    // The shared slider's navigation controller comes first. Otherwise the page's own is used,
    // which may be null; every caller checks it before pushing.
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    if (NavigationController *nav = slider ? slider->navigationController() : nullptr)
        return nav;
    return page->navigationController();
}

}

XZViewController::XZViewController(QObject *parent) : ViewController(parent) {}

XZViewController::~XZViewController() = default;

// Builds a SkipRoute without opening anything. Kinds not listed, and web kinds whose address
// WebAddress::isOpenable rejects, leave className unset.
SkipRoute XZViewController::skipRoute(const IndexNewsItemModel &item)
{
    const QString id = item.ID.value_or(QString());
    const QString classId = item.ClassID.value_or(QString());
    const QString title = item.title.value_or(QString());
    const QString url = item.Url.value_or(QString());
    SkipRoute route;
    // The click tracker is set before any branch returns, so the direct route and routes that open
    // nothing carry it too.
    if (item.hasClkTracker())
        route.clickTracker = item.clktracker.value_or(QString());
    // Sets the class name, the properties and the event together; an event that is not given
    // clears the field. Each path calls it at most once.
    const auto to = [&route](const QString &name, QVariantMap properties, const QString &event = QString()) {
        route.className = name;
        route.properties = std::move(properties);
        route.analyticsEvent = event;
    };
    // Direct items go to the live screen whatever their kind, with the same underscore-prefixed
    // keys as the LiveRoom case.
    if (item.isDirect()) {
        to(QStringLiteral("PhotoLiveViewController"), {{"_classid", classId}, {"_newsid", id}});
        return route;
    }
    switch (item.kind()) {
    case 0:
    case 5:
    case 8:
        // A ParentID of 2847 selects VadOvovNewsDetailsController. A missing ParentID compares as
        // empty and gets GeneralNewsDetailsController.
        to(item.ParentID.value_or(QString()) == u"2847" ? QStringLiteral("VadOvovNewsDetailsController")
                                                        : QStringLiteral("GeneralNewsDetailsController"),
           {{"newsid", id}, {"classid", classId}});
        break;
    case IndexNewsItemModel::PhotoSet:
        to(QStringLiteral("UqPhotoPagesController"), {{"newsid", id}, {"classid", classId}});
        // The photo-set route also carries the whole item, not only its IDs.
        route.listItem = item;
        break;
    case IndexNewsItemModel::Topic:
        to(QStringLiteral("TopicListViewController"), {{"titlename", title}, {"tid", id}}, QStringLiteral("ClickSpecial"));
        break;
    case 3:
    case IndexNewsItemModel::WebPage:
    case IndexNewsItemModel::Advert:
        // The address comes from the reply: one that is no web page opens nothing.
        if (WebAddress::isOpenable(url))
            to(QStringLiteral("ZaravevViewController"), {{"titleName", title}, {"urllink", url}});
        break;
    case IndexNewsItemModel::Vote:
        to(QStringLiteral("InteractionViewController"), {{"newsid", id}, {"classid", classId}, {"shareurl", url}});
        break;
    case IndexNewsItemModel::LiveRoom:
        to(QStringLiteral("PhotoLiveViewController"), {{"_classid", classId}, {"_newsid", id}},
           QStringLiteral("ClickLive"));
        break;
    case IndexNewsItemModel::AffairsClick:
        // Only the analytics event is set here, so the route names no screen.
        route.analyticsEvent = QStringLiteral("ClickPolitics");
        break;
    default:
        break;
    }
    return route;
}

ViewController *XZViewController::getSkipClass(const std::optional<IndexNewsItemModel> &item)
{
    if (!item)
        return nullptr;
    // A missing item gives null without building a route.
    return HandleNewsClass::follow(skipRoute(*item));
}

int XZViewController::summaryHeight(const QString &text, int width)
{
    QTextDocument document;
    document.setDefaultFont(LeaderSummary::font());
    // With a zero margin, the document's height is the text alone. It is laid out from the same
    // font and HTML as LeaderSummary, so the result matches the card.
    document.setDocumentMargin(0);
    document.setHtml(LeaderSummary::linkedHtml(text, width));
    return LeaderSummary::fittedHeight(&document, width, SummaryMaxHeight);
}

int XZViewController::relatedRowHeight(const QString &title, int width)
{
    // Example: a title that wraps to 34 pixels gives a row of 49. cellForRow gives the label 34 of
    // these, placed 5 from the top, which leaves 10 below.
    return xzWrappedHeight(Fonts::system(14), width, title) + 15;
}

TableView *XZViewController::leaderTable()
{
    view();
    return m_table;
}

void XZViewController::viewDidLoad()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int w = root->width();
    const int h = Screen::size().height();

    // Tab strip.
    const int tabWidth = (w - 90) / 2;
    auto tab = [&](const QString &title, int x) {
        auto *b = new Button(root);
        b->setGeometry(x, 6, tabWidth, 28);
        b->setTitle(title);
        b->setTitleFont(Fonts::system(14));
        b->setTitleColor(kXZGrey);
        b->setTitleColor(kXZRed, Button::Selected);
        b->setCornerRadius(15);
        b->setBorder(0.5, kXZGrey);
        return b;
    };
    m_leaderTab = tab(QStringLiteral("领导专栏"), 30);
    m_newsTab = tab(QStringLiteral("时政要闻"), 60 + tabWidth);
    connect(m_leaderTab, &Button::clicked, this, &XZViewController::ldAction);
    connect(m_newsTab, &Button::clicked, this, &XZViewController::szAction);
    HitArea::extend(m_leaderTab); // 28 high
    HitArea::extend(m_newsTab);

    m_pages = new PagedScrollView(root);
    // The pager sits under the tab strip. Its scrolling is switched off, so only ldAction and
    // szAction turn its pages.
    m_pages->setGeometry(0, TabStripHeight, w, h - 128);
    m_pages->setScrollEnabled(false);
    m_pages->setBounces(false);

    auto *leaderPage = new QWidget;
    leaderPage->resize(w, h - 128);
    fillBackground(leaderPage, Background);
    m_table = new TableView(TableView::Style::Grouped, leaderPage);
    // The table is 16 pixels shorter than its page: h − 144 against h − 128.
    m_table->setGeometry(0, 0, w, h - 144);
    m_table->setBackgroundColor(Background);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &XZViewController::refresh);
    m_pages->addPage(leaderPage);

    // The column's ordinary news list, made through the registry like any column page.
    m_newsPage = ClassRegistry::create(QStringLiteral("NewsVController"));
    if (m_newsPage) {
        // The column's properties are set before the page's view is asked for.
        m_newsPage->setProperty("classid", classid);
        m_newsPage->setProperty("cloumnName", cloumnName);
        m_newsPage->setProperty("lunboid", lunboid);
        addChildViewController(m_newsPage);
        QWidget *page = m_newsPage->view();
        page->resize(w, h - 128);
        m_pages->addPage(page);
    } else {
        m_pages->addPage(new QWidget);
    }
    // The page opens on the leader tab, and the header starts refreshing; refresh's reply ends it
    // through showLeaders.
    selectTab(false);
    m_refreshHeader->beginRefreshing();
}

void XZViewController::teardown()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void XZViewController::selectTab(bool news)
{
    // Selection and border colour change together: the selected tab gets red, the other grey.
    m_leaderTab->setSelected(!news);
    m_newsTab->setSelected(news);
    m_leaderTab->setBorder(0.5, news ? kXZGrey : kXZRed);
    m_newsTab->setBorder(0.5, news ? kXZRed : kXZGrey);
}

void XZViewController::ldAction()
{
    view();
    selectTab(false);
    // The pager switches to page 0 at once, without animation.
    m_pages->scrollToPage(0, false);
}

void XZViewController::szAction()
{
    view();
    selectTab(true);
    m_pages->scrollToPage(1, false);
}

void XZViewController::refresh()
{
    view();
    // Each refresh takes the next generation, so a reply is used only if no later refresh has
    // started.
    const quint64 generation = ++m_generation;
    QPointer<XZViewController> self(this);
    Dispatch::network([self, generation] {
        const std::optional<QList<LeaderModel>> leaders = LeaderNewsManager::loadLeaderIndex();
        Dispatch::main([self, generation, leaders] {
            if (!self || generation != self->m_generation)
                return;
            // A failed load empties the table.
            self->showLeaders(leaders.value_or(QList<LeaderModel>()));
        });
    });
}

void XZViewController::showLeaders(const QList<LeaderModel> &leaders)
{
    view();
    m_leaders = leaders;
    m_table->reloadData();
    m_refreshHeader->endRefreshing();
}

void XZViewController::openLeader(int section)
{
    // The detail page gets a copy of the leader model together with classid and cloumnName;
    // lunboid is not passed on.
    if (section < 0 || section >= m_leaders.size())
        return;
    auto *page = new XZDetailViewController;
    page->leaderModel = m_leaders.at(section);
    page->classid = classid;
    page->cloumnName = cloumnName;
    if (NavigationController *nav = xzStack(this))
        nav->pushViewController(page, true);
    else
        page->deleteLater();
}

void XZViewController::openLink(const QUrl &url)
{
    // Links clicked in a card's summary open through LeaderSummary on the same stack as the other
    // screens.
    LeaderSummary::openAddress(xzStack(this), url);
}

int XZViewController::numberOfSections(TableView *) { return int(m_leaders.size()); }

int XZViewController::numberOfRows(TableView *, int section)
{
    if (section < 0 || section >= m_leaders.size())
        return 0;
    // Example: a leader with 3 related items has 4 rows, the card and three titles. A section
    // outside the list has none.
    return 1 + int(m_leaders.at(section).related.size());
}

TableViewCell *XZViewController::cellForRow(TableView *table, const IndexPath &index)
{
    const int w = table->width();
    const LeaderModel &leader = m_leaders.at(index.section);
    // Each call builds a new cell, with nothing reused, so no cell lookup is needed as in the news
    // list.
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setSeparatorInset(-1);
    QWidget *content = cell->contentView();
    if (index.row == 0) {
        cell->setObjectName(QStringLiteral("leaderCard"));
        auto *photo = new ImageView(content);
        photo->setGeometry(10, 15, 90, 109);
        // The xzplaceholder image is tried first, and bigplaceholder is used when it is not found.
        QPixmap placeholder = Images::find(QStringLiteral("xzplaceholder"));
        if (placeholder.isNull())
            placeholder = Images::named(QStringLiteral("bigplaceholder"));
        photo->setImageUrl(leader.PicUrl.value_or(QString()), placeholder);
        // Names and titles go through ShownText::bounded. heightForRow measures the same bounded
        // title, so the shown text and the row height agree.
        Label *name = xzPlainLabel(content, ShownText::bounded(leader.KeyWords), Fonts::system(20), Qt::black);
        name->setObjectName(QStringLiteral("leaderName"));
        name->setGeometry(110, 20, w - 110, 20);
        QTextBrowser *summary = LeaderSummary::make(content, leader.absContent.value_or(QString()), QPoint(105, 40),
                                                    w - 110, SummaryMaxHeight);
        summary->setObjectName(QStringLiteral("leaderSummary"));
        connect(summary, &QTextBrowser::anchorClicked, this, &XZViewController::openLink);
        auto *more = new Button(content);
        more->setObjectName(QStringLiteral("moreNews"));
        more->setTitle(QStringLiteral("查看更多新闻 >>"));
        more->setTitleFont(Fonts::system(13));
        more->setTitleColor(QColor(139, 154, 179));
        // Example: the button spans y 96 to 140 (CardHeight 140 minus 44) and the card's last 100
        // pixels of width.
        more->setGeometry(w - 100, CardHeight - MoreButtonHeight, 100, MoreButtonHeight);
        const int section = index.section;
        // The section is captured by value, so the button opens the leader whose card it was made
        // on.
        connect(more, &Button::clicked, this, [this, section] { openLeader(section); });
        // The summary box can reach y 120 (40 + 80), which overlaps the button from 96 upward.
        // raise keeps the button on top so it can still be tapped.
        more->raise();
    } else {
        cell->setObjectName(QStringLiteral("relatedRow"));
        const QString title = ShownText::bounded(leader.related.at(index.row - 1).title);
        Label *label = xzPlainLabel(content, title, Fonts::system(14), kXZSummary);
        label->setObjectName(QStringLiteral("relatedTitle"));
        label->setNumberOfLines(0);
        label->setLineBreakMode(Label::LineBreak::WordWrap);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The label takes the row height minus 15, at the same width w − 20 that heightForRow
        // measures with.
        label->setGeometry(10, 5, w - 20, relatedRowHeight(title, w - 20) - 15);
    }
    return cell;
}

int XZViewController::heightForRow(TableView *table, const IndexPath &index)
{
    if (index.row == 0)
        return CardHeight;
    const LeaderModel &leader = m_leaders.at(index.section);
    // The same bounded title and width as cellForRow, so the row height matches the label placed
    // in it.
    return relatedRowHeight(ShownText::bounded(leader.related.at(index.row - 1).title), table->width() - 20);
}

QWidget *XZViewController::viewForFooter(TableView *table, int)
{
    auto *footer = new QWidget;
    // Each section ends in a FooterHeight strip of the background grey, which separates one leader
    // from the next.
    footer->resize(table->width(), FooterHeight);
    fillBackground(footer, Background);
    return footer;
}

void XZViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Deselected first, so every tap clears the selection even when nothing opens.
    table->deselectRow(index, false);
    if (index.section < 0 || index.section >= m_leaders.size())
        return;
    if (index.row == 0) {
        openLeader(index.section);
        return;
    }
    const LeaderModel &leader = m_leaders.at(index.section);
    // Rows past the related list are ignored.
    if (index.row - 1 >= leader.related.size())
        return;
    // Related items go through this class's own router, not the one that news lists use.
    if (ViewController *screen = getSkipClass(leader.related.at(index.row - 1))) {
        if (NavigationController *nav = xzStack(this))
            nav->pushViewController(screen, true);
        else
            screen->deleteLater();
    }
}
