/*
 * Runs the screen listing the reader's own items, their comments and the favourites stored on the
 * device. viewDidLoad builds the bar, the segmented control, the table, the pull and load-more
 * controls and the blank picture, then starts the first pull. refresh, segmentSelected and
 * loadMore all go through fetch, which reads on the network pool and hands the rows back on the
 * main thread with a flag saying whether m_generation is unchanged since the load began.
 * loadFirstPage and reloadFavourites bump the generation, so any earlier reply is dropped.
 * m_rowsSegment, not m_selectType, picks the cell kind, so the table keeps drawing the rows it
 * holds until new ones are applied.
 */
#include "affairs/MyTipOffViewController.h"

#include "affairs/MyCollectCell.h"
#include "affairs/MyTipOffCell.h"
#include "affairs/TipOffBoard.h"
#include "affairs/TipOffPictures.h"
#include "affairs/TipOffSegmentedControl.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "net/PoliticsManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "shell/ClassRegistry.h"
#include "utils/UserMgrInfo.h"

#include <QPointer>

// A static registration object, so the class can be made by its registered name.
static const ClassRegistry::Registration<MyTipOffViewController> registrationMyTipOffViewController;

namespace {

const QColor kMyTipRed(231, 0, 18);
const QColor kMyTipBar(249, 249, 249);

// The separator every row draws at its foot, made once per cell.
void myTipSeparator(TableViewCell *cell)
{
    const QString name = QStringLiteral("myTipSeparator");
    // The object name marks the line, so a reused cell that still holds it does not get a second
    // one.
    if (cell->contentView()->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        return;
    // toAlignedRect widens the half-point line to whole pixels: (0, 89.5, 320, 0.5) becomes (0,
    // 89, 320, 1), the last row of a 90-point cell.
    QWidget *line = filledView(cell->contentView(), QRectF(0, 89.5, Screen::width(), 0.5).toAlignedRect(),
                               QColor(233, 233, 233));
    line->setObjectName(name);
}

}

QStringList MyTipOffViewController::segmentTitles()
{
    // The order matches the Segment enum: index 0 is OwnItems, 1 is OwnComments, 2 is Favourites.
    return {QStringLiteral("主题"), QStringLiteral("回复"), QStringLiteral("收藏")};
}

QString MyTipOffViewController::blankPicture(int segment)
{
    switch (segment) {
    case OwnComments:
        return QStringLiteral("nullhuifu");
    case Favourites:
        return QStringLiteral("nullshoucang");
    // Any other index, OwnItems included, gets the first segment's picture.
    default:
        return QStringLiteral("nullzhuti");
    }
}

MyTipOffViewController::MyTipOffViewController(QObject *parent) : ViewController(parent) {}

MyTipOffViewController::~MyTipOffViewController() = default;

TableView *MyTipOffViewController::table_view()
{
    // view() is called for its effect, so the table built in viewDidLoad is there to return.
    view();
    return m_table;
}

// --- View -------------------------------------------------------------------------------------

void MyTipOffViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void MyTipOffViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    const int h = root->height();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), kMyTipBar);
    const QPixmap back = TipOffPictures::named(QStringLiteral("icon_a15"));
    m_backButton = new Button(bar);
    m_backButton->setImage(back);
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setGeometry(0, 30, 45, Images::pointSize(back).height());
    HitArea::extend(m_backButton);
    connect(m_backButton, &Button::clicked, this, &MyTipOffViewController::backHome);
    DesktopInput::markBack(m_backButton);

    m_segmentedControl = new TipOffSegmentedControl(segmentTitles(), bar);
    // The control starts centred with 64 points free on each side, 192 wide on a 320 screen,
    // before sizeToFit resizes it.
    m_segmentedControl->setGeometry(64, 25, w - 128, 25);
    HitArea::extend(m_segmentedControl); // 25 high, in a bar of 64
    QFont selected = Fonts::named(QStringLiteral("AvenirNext-DemiBold"), 14);
    selected.setWeight(QFont::DemiBold);
    m_segmentedControl->setTitleFonts(Fonts::named(QStringLiteral("AvenirNext-Medium"), 14), selected);
    m_segmentedControl->setTint(kMyTipRed);
    // sizeToFit comes after the fonts are set, so the measured size uses them.
    m_segmentedControl->sizeToFit();
    // The index is set before valueChanged is connected, so setting it cannot reach
    // segmentSelected.
    m_segmentedControl->setSelectedSegmentIndex(OwnItems);
    connect(m_segmentedControl, &TipOffSegmentedControl::valueChanged, this, &MyTipOffViewController::segmentSelected);

    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, BarHeight, w, h - BarHeight);
    m_table->setBackgroundColor(Qt::white);
    // Table separators are off; myTipSeparator draws each row's own line instead.
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    m_selectType = OwnItems;
    m_currentPage = 1;
    m_isLoading = false;
    // An engaged empty list, not nullopt: numberOfRows gives 0 and DeleteMyCollectTableCell passes
    // its list check until a load lands.
    m_politicsArray = QList<PoliticsItem>();

    m_header = new RefreshHeader(m_table);
    connect(m_header, &RefreshHeader::refreshRequested, this, &MyTipOffViewController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &MyTipOffViewController::loadMore);

    m_nullbgimg = new ImageView(root);
    setBlankPicture(OwnItems);
    // The blank picture sits above the table and stays visible until a load brings rows.
    m_nullbgimg->raise();
    m_nullbgimg->show();

    // The first load runs as a pull, so the header shows progress until refresh ends it.
    m_header->beginRefreshing();
}

void MyTipOffViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    UserMgrInfo *info = UserMgrInfo::instance();
    // The flag is cleared whichever segment is showing; the favourites are read again below only
    // when that segment is selected.
    if (info->collectListReload)
        info->collectListReload = false;
    // A favourite removed on a detail screen opened from here is gone when the list comes back.
    if (m_selectType == Favourites && m_table)
        reloadFavourites();
}

void MyTipOffViewController::teardown()
{
    if (m_table) {
        // Detaching the data source and delegate stops the table from calling back into this
        // controller during teardown.
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void MyTipOffViewController::setBlankPicture(int segment)
{
    m_nullPictureName = blankPicture(segment);
    const QPixmap picture = TipOffPictures::named(m_nullPictureName);
    m_nullbgimg->setImage(picture);
    // The picture keeps its natural size, its top-left fixed at (80, 144) below the 64-point bar.
    m_nullbgimg->setGeometry(QRect(QPoint(80, 144), Images::pointSize(picture)));
}

// --- Loading ----------------------------------------------------------------------------------

void MyTipOffViewController::fetch(int segment, qint64 page, std::function<void(const Rows &, bool)> done)
{
    // The generation tells the reply whether a segment switch or a newer first page came since.
    // The token marks this load as the latest, so only its reply clears m_isLoading. Example: load
    // A gets token 3 and load B token 4; A's reply finds m_loadToken at 4 and leaves m_isLoading
    // true until B's reply.
    const quint64 generation = m_generation;
    const quint64 token = ++m_loadToken;
    m_isLoading = true;
    // The guarded pointer lets the main-thread step see that the controller has been deleted and
    // do nothing.
    QPointer<MyTipOffViewController> self(this);
    Dispatch::network([self, segment, page, generation, token, done] {
        Rows rows;
        // Own items and comments come from the board a page of PageSize at a time; favourites
        // ignore the page and read the whole local store.
        if (segment == OwnItems)
            rows = PoliticsManager().loadMyPoliticsData(page, PageSize);
        else if (segment == OwnComments)
            rows = PoliticsManager().loadMyFeedbackPoliticsData(page, PageSize);
        else
            rows = PoliticsDetailDao::getAllCollectPoliticsDetail();
        Dispatch::main([self, rows, generation, token, done] {
            if (!self)
                return;
            if (token == self->m_loadToken)
                self->m_isLoading = false;
            // done runs whenever the controller is alive, current or not, so callers can end their
            // spinners either way.
            done(rows, generation == self->m_generation);
        });
    });
}

void MyTipOffViewController::showRows(int segment, const Rows &rows)
{
    m_politicsArray = rows;
    // Recording where the rows came from lets cellForRow pick the matching cell even after
    // m_selectType has moved on.
    m_rowsSegment = segment;
    m_table->reloadData();
    // Rows with at least one item set the next page to 2. An empty or failed (nullopt) load shows
    // the blank picture and leaves the page at 1, as loadFirstPage set it.
    const bool any = rows && !rows->isEmpty();
    m_nullbgimg->setVisible(!any);
    if (any)
        m_currentPage = 2;
}

void MyTipOffViewController::loadFirstPage(std::function<void()> whenDone)
{
    // Bumping the generation first marks every load already in flight as stale.
    ++m_generation;
    m_currentPage = 1;
    const int segment = m_selectType;
    // The segment is captured now, so the rows are shown under the segment they were fetched for.
    fetch(segment, 1, [this, segment, whenDone](const Rows &rows, bool current) {
        if (current)
            showRows(segment, rows);
        if (whenDone)
            whenDone();
    });
}

void MyTipOffViewController::refresh()
{
    view();
    // While a load is running, a pull just ends; it does not start a second load.
    if (m_isLoading) {
        m_header->endRefreshing();
        return;
    }
    loadFirstPage([this] { m_header->endRefreshing(); });
}

void MyTipOffViewController::segmentSelected(int index)
{
    view();
    // Indexes outside 0 to 2 are ignored.
    if (index < OwnItems || index > Favourites)
        return;
    m_selectType = index;
    // The control is updated only when the call did not come from the control itself, as when code
    // selects a segment.
    if (m_segmentedControl->selectedSegmentIndex() != index)
        m_segmentedControl->setSelectedSegmentIndex(index);
    setBlankPicture(index);
    // Whatever is in flight belongs to the segment left: it is dropped when it comes.
    loadFirstPage({});
}

void MyTipOffViewController::loadMore()
{
    view();
    // Favourites come whole in one read, so there is no next page; a running load also blocks a
    // second one.
    if (m_isLoading || m_selectType == Favourites) {
        m_footer->endRefreshing();
        return;
    }
    const int segment = m_selectType;
    // m_currentPage is the page not yet read: 2 after a first page with rows, then 3 after a
    // more-page with rows, and so on.
    fetch(segment, m_currentPage, [this](const Rows &rows, bool current) {
        if (current) {
            m_nextPageArray = rows;
            // Rows are added only when the more-page has items and a list already exists. An empty
            // or failed page leaves the list and the page number alone.
            if (rows && !rows->isEmpty() && m_politicsArray) {
                m_politicsArray->append(*rows);
                ++m_currentPage;
                m_table->reloadData();
            }
        }
        m_footer->endRefreshing();
    });
}

void MyTipOffViewController::reloadFavourites()
{
    ++m_generation; // a favourites read still under way may hold a removed row
    // This read runs on the main thread, so the list shows the store's current state at once.
    m_politicsArray = PoliticsDetailDao::getAllCollectPoliticsDetail();
    m_rowsSegment = Favourites;
    m_table->reloadData();
    m_nullbgimg->setVisible(m_politicsArray->isEmpty());
}

void MyTipOffViewController::DeleteMyCollectTableCell(Button *sender)
{
    // A delete goes through only while favourites rows are shown, so a tag from another segment's
    // cell cannot remove a favourite.
    if (!sender || m_rowsSegment != Favourites || !m_politicsArray)
        return;
    // The tag is the row setItem last gave the button; a row outside the list, as after the list
    // has shrunk, is ignored.
    const int row = ViewTag::of(sender);
    if (row < 0 || row >= m_politicsArray->size())
        return;
    const PoliticsItem &item = m_politicsArray->at(row);
    // The item is removed by its id and isNews, then the whole list is read again, so the tags are
    // reassigned on the next draw.
    PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId(item.id, item.isNews);
    reloadFavourites();
}

void MyTipOffViewController::backHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

// --- Table ------------------------------------------------------------------------------------

int MyTipOffViewController::numberOfRows(TableView *, int)
{
    return m_politicsArray ? int(m_politicsArray->size()) : 0;
}

TableViewCell *MyTipOffViewController::cellForRow(TableView *table, const IndexPath &index)
{
    // value() gives a default item for an out-of-range row, and a missing list gives one too, so
    // every row is filled.
    const PoliticsItem item = m_politicsArray ? m_politicsArray->value(index.row) : PoliticsItem();
    TableViewCell *cell = nullptr;
    // m_rowsSegment picks the cell kind, so each row matches the list it came from.
    if (m_rowsSegment == OwnItems) {
        auto *own = qobject_cast<MyTipOffCell *>(table->dequeueReusableCell(MyTipOffCell::identifier()));
        if (!own)
            own = new MyTipOffCell;
        own->setItem(item);
        cell = own;
    } else if (m_rowsSegment == OwnComments) {
        cell = table->dequeueReusableCell(ReplyIdentifier);
        // Reply rows are built by hand. A reused one has all direct children of its content view
        // deleted, separator included, and they are made again below.
        if (cell) {
            for (QWidget *child : cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                delete child;
        } else {
            cell = new TableViewCell(ReplyIdentifier);
            cell->setSeparatorInset(-1);
        }
        // The label widths follow the table's width: 300 on a 320-wide table.
        const int w = table->width();
        auto *title = new FittedLabel(cell->contentView());
        title->setGeometry(15, 10, w - 20, 20);
        title->setFont(Fonts::system(15));
        title->setText(ShownText::bounded(item.title));
        auto *comment = new FittedLabel(cell->contentView());
        comment->setGeometry(10, 30, w - 20, 50);
        comment->setFont(Fonts::system(13));
        comment->setTextColor(QColor(170, 170, 170));
        comment->setNumberOfLines(2);
        comment->setLineSpacing(ReplyLineSpacing);
        comment->setText(ShownText::bounded(item.content));
        // A red bar 1 by 16 points at x 9 marks the title line.
        filledView(cell->contentView(), QRect(9, 12, 1, 16), kMyTipRed);
        // Children added to a content view that is already shown start hidden in Qt, so each one
        // is shown here.
        for (QWidget *child : cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->show();
    } else {
        auto *favourite = qobject_cast<MyCollectCell *>(table->dequeueReusableCell(MyCollectCell::identifier()));
        // The delete signal is connected only when a cell is created, so a reused cell is never
        // connected twice.
        if (!favourite) {
            favourite = new MyCollectCell;
            connect(favourite, &MyCollectCell::deleteTapped, this, &MyTipOffViewController::DeleteMyCollectTableCell);
        }
        favourite->setItem(item, index.row);
        cell = favourite;
    }
    // Every kind of row gets the separator, at most once per cell.
    myTipSeparator(cell);
    return cell;
}

int MyTipOffViewController::heightForRow(TableView *, const IndexPath &) { return RowHeight; }

void MyTipOffViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // The detail screen opens only for a row inside the list; the highlight is cleared either way.
    if (m_politicsArray && index.row >= 0 && index.row < m_politicsArray->size())
        TipOffBoard::push(TipOffBoard::detailScreen(m_politicsArray->at(index.row), ClickFrom), this);
    table->deselectRow(index, true);
}
