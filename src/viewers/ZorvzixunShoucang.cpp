/*
 * Lists the stored favourites in a table, building a new cell for every row, and opens each one
 * through routeFor, which maps the stored kind to a screen class and the properties it is given.
 * The static helpers work on a single CollectItemModel and need no screen. m_rows is the snapshot
 * the table reads. deleteRow removes the favourite from the store and then rereads the store. A
 * row's button and context menu share one delete action, queued to run after the event that asked
 * for it.
 */
#include "viewers/ZorvzixunShoucang.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "home/RowCellParts.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/SwipeGestureRecognizer.h"
#include "shell/ClassRegistry.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/VotePictures.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>

// Lets ClassRegistry make this screen from its class name, the same way openRow makes the screens
// it opens.
static const ClassRegistry::Registration<ZorvzixunShoucang> registrationZorvzixunShoucang;

namespace {

// The stored newsType values. A favourite of any other kind still shows a row, but routeFor gives
// it no route, so it does not open.
const QString kFavNormal = QStringLiteral("normal");
const QString kFavTopicNews = QStringLiteral("topic_news");
const QString kFavPhotoSet = QStringLiteral("newspic");
const QString kFavTopic = QStringLiteral("newstopic");
const QString kFavVote = QStringLiteral("newsvote");
const QString kFavLive = QStringLiteral("newslive");
// The delete button's width in points. It sits at the row's right edge at the row's full height.
constexpr int kFavDeleteWidth = 70;

// A missing value reads as an empty string for comparing and passing on.
QString favText(const std::optional<QString> &text) { return text.value_or(QString()); }

// A favourite's row: its content, and the "删除" button a left swipe (or the context menu) brings
// out at its right.
class FavouriteCell : public TableViewCell
{
public:
    // onDelete is called by both the button and the context menu. The button stays hidden until a
    // swipe shows it.
    explicit FavouriteCell(std::function<void()> onDelete) : m_onDelete(std::move(onDelete))
    {
        setSelectionStyle(SelectionStyle::Gray);
        setBackgroundColor(Qt::transparent);
        m_delete = new Button(this);
        m_delete->setObjectName(QStringLiteral("delete"));
        m_delete->setTitle(QStringLiteral("删除"));
        m_delete->setTitleColor(Qt::white);
        m_delete->setTitleFont(Fonts::system(15));
        m_delete->setBackgroundColor(QColor(255, 59, 48));
        m_delete->hide();
        // The button is the connection's context, so the link goes away with the button.
        QObject::connect(m_delete, &Button::clicked, m_delete, [this] { m_onDelete(); });
        auto *swipe = new SwipeGestureRecognizer(this, SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
        // A left swipe shows the button, and a right swipe hides it.
        QObject::connect(swipe, &SwipeGestureRecognizer::swiped, m_delete,
                         [this](SwipeGestureRecognizer::Direction d) { showDelete(d == SwipeGestureRecognizer::Left); });
    }
    Button *deleteButton() const { return m_delete; }
    void showDelete(bool shown)
    {
        // Placed from the row's current size each time it is shown or hidden, then raised above
        // the content view.
        m_delete->setGeometry(width() - kFavDeleteWidth, 0, kFavDeleteWidth, height());
        m_delete->setVisible(shown);
        m_delete->raise();
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *remove = menu.addAction(QStringLiteral("删除"));
        // exec blocks until the menu closes. Only choosing the one action deletes the row.
        if (menu.exec(event->globalPos()) == remove)
            m_onDelete();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        TableViewCell::resizeEvent(event);
        // Keeps the button on the right edge as the row changes size, whether the button is shown
        // or not.
        m_delete->setGeometry(width() - kFavDeleteWidth, 0, kFavDeleteWidth, height());
    }

private:
    std::function<void()> m_onDelete;
    Button *m_delete = nullptr;
};

}

// Kinds ------------------------------------------------------------------------------------------

std::optional<ZorvzixunShoucang::Route> ZorvzixunShoucang::routeFor(const CollectItemModel &favourite)
{
    const QString kind = favText(favourite.newsType);
    const QString classId = favText(favourite.classidstr);
    const QString newsId = favText(favourite.newsidstr);
    Route route;
    // Articles and topic news open the same detail screen. newsItemType tells them apart: 1 for
    // topic news, 0 otherwise.
    if (kind == kFavNormal || kind == kFavTopicNews) {
        route.className = QStringLiteral("ColumnNewsDetailsController");
        route.properties = {{"newsid", newsId}, {"classid", classId},
                            {"newsItemType", qint64(kind == kFavTopicNews ? 1 : 0)}};
    } else if (kind == kFavPhotoSet) {
        route.className = QStringLiteral("UqPhotoPagesController");
        // Kept without its pictures, the set opens by its ids and the viewer fetches it, as for
        // a push.
        const std::optional<IndexNewsItemModel> &set = favourite.itemModel;
        // The stored set goes along only when it holds pictures. Otherwise photoSet stays empty
        // and openRow makes the viewer by class name.
        if (set && !set->tuji.isEmpty())
            route.photoSet = set;
        // The set's own ids take precedence over the favourite's. A set with an ID but no ClassID
        // sends its own ID with the favourite's classid.
        route.properties = {{"newsid", set && set->ID ? *set->ID : newsId},
                            {"classid", set && set->ClassID ? *set->ClassID : classId},
                            {"newsItemType", QStringLiteral("0")},
                            {"clickFrom", QStringLiteral("collect")}};
    } else if (kind == kFavTopic) {
        // A topic favourite keeps the topic id as its column id.
        route.className = QStringLiteral("TopicListViewController");
        // The topic screen's title comes from the favourite's title, empty when that is missing.
        route.properties = {{"titlename", favText(favourite.title)}, {"tid", classId}};
    } else if (kind == kFavVote) {
        route.className = QStringLiteral("InteractionViewController");
        route.properties = {{"newsid", newsId}, {"classid", classId}};
    } else if (kind == kFavLive) {
        route.className = QStringLiteral("PhotoLiveViewController");
        // The live screen takes its ids under underscored property names.
        route.properties = {{"_classid", classId}, {"_newsid", newsId}};
    } else {
        return std::nullopt;
    }
    return route;
}

int ZorvzixunShoucang::heightFor(const CollectItemModel &favourite)
{
    // Only photo sets get the taller row, to fit their thumbnails. Every other kind, known or not,
    // gets 72 points.
    return favourite.newsType == kFavPhotoSet ? PhotoSetRowHeight : RowHeight;
}

QString ZorvzixunShoucang::tagFor(const CollectItemModel &favourite)
{
    if (favourite.newsType == kFavTopic)
        return QStringLiteral("专题");
    if (favourite.newsType == kFavLive)
        return QStringLiteral("直播");
    if (favourite.newsType == kFavVote)
        return QStringLiteral("投票");
    // Articles, topic news, photo sets and unknown kinds get no tag, so standardCell draws none
    // for them.
    return QString();
}

QList<QRect> ZorvzixunShoucang::thumbnailFrames(const CollectItemModel &favourite, int screenWidth)
{
    QList<QRect> frames;
    // Rows that are not photo sets, and sets kept without a list item, get no frames.
    if (favourite.newsType != kFavPhotoSet || !favourite.itemModel)
        return frames;
    const qsizetype pictures = favourite.itemModel->tuji.size();
    // Three across with 6 points between them: x 10, 112, 214 on a 320-point screen.
    const int width = (screenWidth - 30) / 3;
    // At most three frames, fewer when the set has fewer pictures. Each frame is 70 points tall at
    // y 33, under the title.
    for (int i = 0; i < ThumbnailLimit && i < pictures; ++i)
        frames.append(QRect(10 + (width + 6) * i, 33, width, 70));
    return frames;
}

std::function<void()> ZorvzixunShoucang::deleteAction(int row) const
{
    // After the tap that asked for it has ended: the delete rebuilds the rows, the tapped cell
    // among them.
    QPointer<ZorvzixunShoucang> self(const_cast<ZorvzixunShoucang *>(this));
    // The row number is the one the cell was built for, and deleteRow checks it is still in range.
    // The QPointer makes a delete that runs after the screen is gone do nothing.
    return [self, row] {
        QMetaObject::invokeMethod(
            self.data(), [self, row] {
                if (self)
                    self->deleteRow(row);
            }, Qt::QueuedConnection);
    };
}

// Screen -----------------------------------------------------------------------------------------

ZorvzixunShoucang::ZorvzixunShoucang(QObject *parent) : BaseViewController(parent) {}

void ZorvzixunShoucang::createViews()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    // The screen is both data source and delegate. teardown clears both before the screen goes.
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    layout->addWidget(m_table);

    const QPixmap back = VotePictures::named(QStringLiteral("icon_a15"));
    m_backBtn = new Button;
    m_backBtn->setBackgroundImage(back);
    m_backBtn->setTitleColor(Qt::white);
    // Falls back to 24 x 24 when the icon is missing, so the button still has an area to tap.
    m_backBtn->resize(back.isNull() ? QSize(24, 24) : Images::pointSize(back));
    connect(m_backBtn, &Button::clicked, this, &ZorvzixunShoucang::Back);
    DesktopInput::markBack(m_backBtn);
    m_titleBtn = new Button;
    m_titleBtn->resize(80, 35);
    m_titleBtn->setTitle(Title);
    m_titleBtn->setTitleColor(Qt::black);
    m_titleBtn->setTitleFont(Fonts::system(17));
    // The back button and title take the navigation bar's left and title places.
    navigationItem()->setLeftWidget(m_backBtn);
    navigationItem()->setTitleView(m_titleBtn);
}

void ZorvzixunShoucang::loadDataSource()
{
    // A snapshot: the list is not read again while the screen lives.
    m_rows = NewsDetailCollectDao::getAllCollectNewsDetail();
    m_table->reloadData();
}

void ZorvzixunShoucang::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        // Set on every appearance rather than once, so the bar is shown and grey whenever this
        // screen comes back into view.
        nav->navigationBar()->setBackgroundColor(QColor(248, 248, 248));
    }
}

void ZorvzixunShoucang::teardown()
{
    // The table is held by QPointer and may already be gone. Unlinking it keeps it from calling
    // back into a closing screen.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    BaseViewController::teardown();
}

void ZorvzixunShoucang::Back() { dismissViewController(true); }

// Rows -------------------------------------------------------------------------------------------

int ZorvzixunShoucang::numberOfRows(TableView *, int) { return int(m_rows.size()); }

int ZorvzixunShoucang::heightForRow(TableView *, const IndexPath &index)
{
    // An index past m_rows gets the standard height instead of reading out of range.
    return index.row < m_rows.size() ? heightFor(m_rows.at(index.row)) : RowHeight;
}

TableViewCell *ZorvzixunShoucang::cellForRow(TableView *, const IndexPath &index)
{
    // Expects an index within m_rows. Photo sets get thumbnails; every other kind gets the
    // picture-and-title layout.
    return m_rows.at(index.row).newsType == kFavPhotoSet ? photoSetCell(index.row) : standardCell(index.row);
}

TableViewCell *ZorvzixunShoucang::photoSetCell(int row) const
{
    // A new cell each time, with its delete action bound to this row.
    auto *cell = new FavouriteCell(deleteAction(row));
    const CollectItemModel &favourite = m_rows.at(row);
    const int w = Screen::width();
    auto *title = new Label(ShownText::bounded(favourite.title), cell->contentView());
    title->setObjectName(QStringLiteral("title"));
    // The title spans the screen with 10-point margins, on one line above the thumbnails at y 33.
    title->setGeometry(10, 10, w - 20, 20);
    title->setFont(Fonts::system(15));
    title->setTextColor(Qt::black);
    const QList<QRect> frames = thumbnailFrames(favourite, w);
    for (int i = 0; i < frames.size(); ++i) {
        auto *thumb = new ImageView(cell->contentView());
        thumb->setObjectName(QStringLiteral("thumbnail"));
        thumb->setGeometry(frames[i]);
        thumb->setContentMode(ImageView::ContentMode::AspectFill);
        thumb->setClipsToBounds(true);
        // frames has no more entries than tuji and is empty without itemModel, so index i always
        // names a picture of the set. The newsdef picture shows until it loads.
        thumb->setImageUrl(favText(favourite.itemModel->tuji.at(i).ImageUrl), VotePictures::named(QStringLiteral("newsdef")));
    }
    return cell;
}

TableViewCell *ZorvzixunShoucang::standardCell(int row) const
{
    auto *cell = new FavouriteCell(deleteAction(row));
    const CollectItemModel &favourite = m_rows.at(row);
    const int w = Screen::width();
    auto *picture = new ImageView(cell->contentView());
    picture->setObjectName(QStringLiteral("picture"));
    // 78 x 57, the size of the newsdef placeholder drawn in VotePictures.
    picture->setGeometry(10, 10, 78, 57);
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setImageUrl(favText(favourite.picurl), VotePictures::named(QStringLiteral("newsdef")));
    auto *title = new Label(ShownText::bounded(favourite.title), cell->contentView());
    title->setObjectName(QStringLiteral("title"));
    // Right of the picture, two lines at most. On a 320-point screen it is 220 points wide.
    title->setGeometry(95, 10, w - 100, 45);
    title->setFont(Fonts::system(15));
    title->setNumberOfLines(2);
    title->setTextColor(Qt::black);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QString tagText = tagFor(favourite);
    if (!tagText.isEmpty()) {
        // The news rows' framed tag: its words shrink to fit the 20 x 12 frame.
        FittedLabel *tag = RowCellParts::tagLabel(cell->contentView());
        tag->setObjectName(QStringLiteral("tag"));
        // The bottom-right corner: x 290 on a 320-point screen, its bottom at 67, level with the
        // picture's lower edge.
        tag->setGeometry(w - 30, 55, 20, 12);
        tag->setText(tagText);
    }
    return cell;
}

void ZorvzixunShoucang::didSelectRow(TableView *table, const IndexPath &index)
{
    // Deselected at once: tapping a row only opens a screen and leaves no selection behind.
    table->deselectRow(index, true);
    openRow(index.row);
}

void ZorvzixunShoucang::openRow(int row)
{
    // Nothing opens for out-of-range rows, unknown kinds, or a list shown without a navigation
    // controller.
    if (row < 0 || row >= m_rows.size())
        return;
    const std::optional<Route> route = routeFor(m_rows.at(row));
    NavigationController *nav = navigationController();
    if (!route || !nav)
        return;
    // A set kept with pictures opens a viewer built from it. Anything else is made from its class
    // name, and that may give null.
    ViewController *screen = route->photoSet ? new UqPhotoPagesController(*route->photoSet)
                                             : ClassRegistry::create(route->className);
    if (!screen)
        return;
    // Each route entry is set by name with QObject::setProperty, which fills a declared property
    // or else adds a dynamic one, before the screen is pushed.
    for (auto it = route->properties.begin(); it != route->properties.end(); ++it)
        screen->setProperty(it.key().toUtf8().constData(), it.value());
    nav->pushViewController(screen, true);
}

void ZorvzixunShoucang::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Copied, because m_rows is replaced below.
    const CollectItemModel favourite = m_rows.at(row);
    // Deletes by the row's classid and newsid, with empty strings standing in for missing ids.
    NewsDetailCollectDao::deleteNewsDetailByClassid(favourite.classidstr.value_or(QString()),
                                                    favourite.newsidstr.value_or(QString()));
    // What the store now holds: a delete that failed leaves the row, rather than a row that
    // comes back next time.
    m_rows = NewsDetailCollectDao::getAllCollectNewsDetail();
    m_table->reloadData();
}
