/*
 * Shows one channel's feed of photo posts, with a red-titled bar, the paged list and a publish
 * strip below. Pages are loaded on the network pool through loadPage. refresh replaces the rows
 * with page 0 and loadMore appends the next page, and a generation counter drops any reply started
 * before the latest refresh. Row and card sizes come from rowSize, fed with each post's picture
 * size and the device scale. A full card carries a like button, which records the like in
 * PhotographDao and raises the shown count, and a comment button that opens the detail screen with
 * this controller as its delegate.
 */
#include "participation/PhotographListController.h"

#include "DBHelper/PhotographDao.h"
#include "detail/HandleNewsClass.h"
#include "net/PhotographManager.h"
#include "participation/PhotographPictures.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "ui/HudOverlay.h"


#include <algorithm>
#include <cmath>

// Registers the feed with ClassRegistry so the index page can create it by its name.
static const ClassRegistry::Registration<PhotographListController> registrationPhotographListController;

namespace {

// Used for the bar title and for a liked post's count.
const QColor kFeedRed(231, 0, 18);

Label *feedLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &colour)
{
    // Every text on these labels goes through ShownText::bounded first.
    auto *l = new Label(ShownText::bounded(text), parent);
    l->setFont(font);
    l->setTextColor(colour);
    return l;
}

}

PhotographListController::PhotographListController(QObject *parent) : ViewController(parent) {}

PhotographListController::~PhotographListController() = default;

// --- Rules ------------------------------------------------------------------------------------

PhotographListController::RowSize PhotographListController::rowSize(double width, double height, QSizeF screen,
                                                                    double scale, bool shortCard)
{
    // Take a 1200×900 picture at scale 2 on a 375×667 screen. That is 600×450 points, narrowed to
    // 355 wide and 266.25 high. The limit is 400.2, so it stays, and a full card's row is 356.25,
    // rounded to 356.
    RowSize r;
    const double widest = screen.width() - 20;
    // A zero, negative or NaN width, height or scale falls back here. On a 375-wide screen that
    // gives 355 × 266.25.
    if (!(width > 0) || !(height > 0) || !(scale > 0)) {
        // No size to go by: a 4:3 picture across the card.
        r.pictureWidth = widest;
        r.pictureHeight = widest * 3.0 / 4.0;
    } else {
        // Pixels become points by dividing by the device scale.
        const double w = width / scale;
        const double h = height / scale;
        // The picture never grows past its own size and never gets wider than the card, which is
        // the screen less 20.
        double d = std::min(w, widest);
        double u = h / w * d;
        const double tallest = screen.height() * 3.0 / 5.0;
        // Suppose the picture is 600×1600 at scale 2 on a 667-high screen. That is 300×800 points,
        // over the 400.2 limit. The height is clamped to 400.2 and the width shrinks to 150.075 to
        // keep the shape.
        if (u > tallest) {
            u = tallest;
            d = w / h * u;
        }
        r.pictureWidth = d;
        r.pictureHeight = u;
    }
    // Short cards leave 60 below the picture for the title, full cards 90 for the title and the
    // stats line. This matches the card heights of u+50 and u+80 drawn from y 10 in cellForRow.
    r.rowHeight = r.pictureHeight + (shortCard ? 60 : 90);
    return r;
}

bool PhotographListController::isShortCard(const PhotographListItem &item)
{
    const qint64 kind = TextNumbers::leadingInt(item.IsAtlas.value_or(QString()));
    // Only IsAtlas kinds 1, 6 and 7 get the short, title-only card.
    return kind == 1 || kind == 6 || kind == 7;
}

double PhotographListController::deviceScale()
{
    // A configured scale wins only when it is a positive number; anything else falls through to
    // the screen test.
    const double scale = AppConfig::instance().value(QStringLiteral("PHOTO_FEED_SCALE")).toDouble();
    if (scale > 0)
        return scale;
    // The large phone draws three pixels to the point, the others two.
    return Screen::width() == Screen::Large.width() ? 3.0 : 2.0;
}

QString PhotographListController::likeCountText(const PhotographListItem &item, bool liked)
{
    const QString support = item.support.value_or(QString());
    // A post the reader has liked never shows a count of 0 or below; it shows 1 instead. An empty
    // count shows 0.
    if (liked && TextNumbers::leadingInt(support) <= 0)
        return QStringLiteral("1");
    return support.isEmpty() ? QStringLiteral("0") : ShownText::bounded(support);
}

bool PhotographListController::isLiked(const PhotographListItem &item) const
{
    // Likes are looked up in the local PhotographDao store by post id and class, not asked of the
    // server.
    return PhotographDao::isPhotographZan(item.ID, item.ClassID, QString());
}

// --- Screen -----------------------------------------------------------------------------------

TableView *PhotographListController::table_view()
{
    // view() comes first because m_table is only created in viewDidLoad.
    view();
    return m_table;
}

void PhotographListController::loadView()
{
    auto *root = new QWidget;
    // The root is screen-sized, and viewDidLoad lays everything out from that size.
    root->resize(Screen::size());
    fillBackground(root, QColor(248, 248, 248));
    setView(root);
}

void PhotographListController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    const int h = root->height();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    auto *back = new Button(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setImage(Images::named(QStringLiteral("icon_a15")));
    back->setGeometry(0, 30, 45, 24);
    HitArea::extend(back);
    connect(back, &Button::clicked, this, &PhotographListController::backHome);
    DesktopInput::markBack(back);
    auto *title = new Button(bar);
    title->setObjectName(QStringLiteral("title"));
    title->setTitle(ShownText::bounded(titleName));
    title->setTitleFont(Fonts::system(17));
    title->setTitleColor(kFeedRed);
    Accessible::markTitle(title);
    title->setGeometry(50, 22, w - 100, 35);
    HitArea::extend(title);
    // A one-pixel rule along the bottom edge of the bar.
    filledView(bar, QRect(0, BarHeight - 1, w, 1), QColor(220, 220, 220));

    m_table = new TableView(TableView::Style::Plain, root);
    // The table fills the space between the bar and the publish strip.
    m_table->setGeometry(0, BarHeight, w, h - BarHeight - StripHeight);
    m_table->setBackgroundColor(QColor(248, 248, 248));
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &PhotographListController::refresh);
    m_footer = new LoadMoreFooter(m_table);
    connect(m_footer, &LoadMoreFooter::loadMoreRequested, this, &PhotographListController::loadMore);

    QWidget *strip = filledView(root, QRect(0, h - StripHeight, w, StripHeight), QColor(245, 245, 245));
    auto *icon = new ImageView(PhotographPictures::named(QStringLiteral("pub")), strip);
    icon->setGeometry(w / 2 - 50, 13, 24, 24);
    Label *label = feedLabel(strip, QStringLiteral("我要发布"), Fonts::system(16), QColor(80, 80, 80));
    label->setGeometry(w / 2 - 20, 10, 80, 30);
    m_publish = new Button(strip);
    m_publish->setObjectName(QStringLiteral("publish"));
    Accessible::setName(m_publish, QStringLiteral("我要发布"));
    // The transparent button spans the whole strip over the icon and label, so a touch anywhere on
    // it opens the form.
    m_publish->setGeometry(0, 0, w, StripHeight);
    // The strip answers as soon as it is touched.
    connect(m_publish, &Button::pressed, this, &PhotographListController::openPublish);

    m_refreshHeader->beginRefreshing();
}

void PhotographListController::viewWillAppear(bool)
{
    // The system navigation bar is hidden because the screen draws its own bar.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void PhotographListController::teardown()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void PhotographListController::loadPage(qint64 page,
                                        std::function<void(const std::optional<QList<PhotographListItem>> &)> done)
{
    // Channel and generation are captured when the call is made. done runs on the main thread only
    // if the controller still exists and no refresh has started since.
    const QString channel = classid;
    const quint64 generation = m_generation;
    QPointer<PhotographListController> self(this);
    Dispatch::network([self, channel, page, generation, done] {
        // Each page asks for PageSize posts from this channel, numbered from 0.
        const auto items = PhotographManager().loadPhotographList(channel, page, PageSize, QString());
        Dispatch::main([self, items, generation, done] {
            if (self && generation == self->m_generation)
                done(items);
        });
    });
}

void PhotographListController::refresh()
{
    view();
    // The generation is bumped first, so any load still on its way, refresh or more, is dropped
    // when it returns.
    ++m_generation;
    m_refreshing = true;
    // A dropped loadMore will never run its callback, so its flag and footer spinner are reset
    // here.
    if (m_loadingMore) {
        m_loadingMore = false;
        m_footer->endRefreshing();
    }
    loadPage(0, [this](const std::optional<QList<PhotographListItem>> &items) {
        m_refreshing = false;
        m_refreshHeader->endRefreshing();
        // On failure nothing changes, so the rows on screen and the page count stay.
        if (!items)
            return; // the rows on screen and the page count stay
        m_items = *items;
        // Pages count from 0. A refresh with 20 posts sets the page to 1, the next loadMore asks
        // for page 1, and its success moves it to 2. An empty refresh leaves it at 0, so page 0 is
        // asked for again.
        m_currentPage = items->isEmpty() ? 0 : 1;
        m_table->reloadData();
    });
}

void PhotographListController::loadMore()
{
    view();
    // Only one load runs at a time. A pull during a refresh or another load just stops the
    // footer's spinner.
    if (m_loadingMore || m_refreshing) {
        m_footer->endRefreshing();
        return;
    }
    m_loadingMore = true;
    const qint64 page = m_currentPage;
    loadPage(page, [this, page](const std::optional<QList<PhotographListItem>> &items) {
        m_loadingMore = false;
        m_footer->endRefreshing();
        // A failed request and an empty page both show the no-more notice and leave the page count
        // alone, so the next pull asks for the same page again.
        if (!items || items->isEmpty()) {
            // The notice takes the place of any before it, below the middle of the feed.
            HudOverlay::hideAll(view());
            HudOverlay::showText(view(), NoMoreText, NoMoreMs, NoMoreMargin, NoMoreOffset);
            return;
        }
        m_items.append(*items);
        m_currentPage = page + 1;
        m_table->reloadData();
    });
}

void PhotographListController::likeRow(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    // The post is copied because the list may be replaced before the reply comes back.
    const PhotographListItem item = m_items.at(row);
    const QString id = item.ID.value_or(QString());
    // A post with no id, one already liked in the local store, or one whose like is still pending
    // sends nothing. Fast repeated taps therefore send one request.
    if (id.isEmpty() || isLiked(item) || m_likesInFlight.contains(id))
        return;
    // Being offline gets the same notice as a failed like, without any request.
    if (!Reachability::isReachable()) {
        HudOverlay::showText(view(), OfflineLikeText, NoMoreMs);
        return;
    }
    m_likesInFlight.insert(id);
    QPointer<PhotographListController> self(this);
    Dispatch::network([self, item, id] {
        const auto result = PhotographManager().likePhotographDetail(item.ID, std::nullopt);
        // Only a reply whose statecode is "1" counts. The like is saved on the network thread
        // before the hop to main, so the reload below already finds it in isLiked.
        const bool done = result && result->statecode == QLatin1String("1");
        if (done)
            PhotographDao::savePhotographZan(item.ID, item.ClassID, QString());
        Dispatch::main([self, id, done] {
            if (!self)
                return;
            self->m_likesInFlight.remove(id);
            if (!done) {
                HudOverlay::showText(self->view(), OfflineLikeText, NoMoreMs);
                return;
            }
            // The post is found by id, not by row, because a refresh may have moved or removed it.
            // When it is gone nothing on screen changes, though the stored like remains.
            for (qsizetype i = 0; i < self->m_items.size(); ++i) {
                PhotographListItem &post = self->m_items[i];
                if (post.ID.value_or(QString()) != id)
                    continue;
                // The count becomes its leading integer plus one, so "12" turns into "13".
                post.support = QString::number(TextNumbers::leadingInt(post.support.value_or(QString())) + 1);
                self->m_table->reloadData();
                break;
            }
        });
    });
}

void PhotographListController::pushScreen(ViewController *screen)
{
    // A null screen is ignored, and one with no stack to go onto is deleted later.
    if (!screen)
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

void PhotographListController::commentRow(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    ViewController *detail = ClassRegistry::create(QStringLiteral("PhotographNewsDetailsController"));
    if (!detail)
        return;
    // The detail screen gets the post's id and class, keyShow set to true, and this controller as
    // its delegate.
    detail->setProperty("newsid", m_items.at(row).ID.value_or(QString()));
    detail->setProperty("classId", m_items.at(row).ClassID.value_or(QString()));
    detail->setProperty("keyShow", true);
    detail->setProperty("delegate", QVariant::fromValue<QObject *>(this));
    pushScreen(detail);
}

void PhotographListController::openPublish()
{
    // The publishing form is its own screen, found by name.
    ViewController *form = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
    if (!form)
        return;
    form->setProperty("columnName", titleName);
    pushScreen(form);
}

void PhotographListController::backHome()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void PhotographListController::passValue(const NewsDetailsModel &details)
{
    const QString id = details.ID.value_or(QString());
    // The first post with the detail's id and a different count takes that count and reloads the
    // table. A post whose count already matches is passed over.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        PhotographListItem &post = m_items[i];
        if (post.ID.value_or(QString()) != id || post.support == details.support)
            continue;
        post.support = details.support;
        // The table may not exist yet when a detail screen reports back.
        if (m_table)
            m_table->reloadData();
        return;
    }
}

int PhotographListController::numberOfRows(TableView *, int) { return int(m_items.size()); }

int PhotographListController::heightForRow(TableView *table, const IndexPath &index)
{
    const PhotographListItem &item = m_items.at(index.row);
    Q_UNUSED(table);
    const QSizeF screen(view()->width(), view()->height());
    // Same inputs as cellForRow, so the row height always matches the card it holds.
    return int(std::lround(rowSize(item.width, item.height, screen, deviceScale(), isShortCard(item)).rowHeight));
}

TableViewCell *PhotographListController::cellForRow(TableView *table, const IndexPath &index)
{
    const PhotographListItem &item = m_items.at(index.row);
    const int sw = view()->width();
    const bool isShort = isShortCard(item);
    const RowSize size = rowSize(item.width, item.height, QSizeF(sw, view()->height()), deviceScale(), isShort);
    const double u = size.pictureHeight;
    const int cw = sw - 20;

    auto *cell = new TableViewCell;
    cell->setObjectName(isShort ? QStringLiteral("shortCard") : QStringLiteral("fullCard"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setSeparatorInset(-1);
    cell->setBackgroundColor(QColor(248, 248, 248));
    QWidget *content = cell->contentView();
    // The card is inset 10 on each side, and its height is the picture plus 50 for a short card or
    // 80 for a full one.
    QWidget *card = filledView(content, QRect(10, 10, cw, int(std::lround(u + (isShort ? 50 : 80)))), Qt::white);
    card->setObjectName(QStringLiteral("card"));

    auto *picture = new ImageView(card);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setContentMode(ImageView::ContentMode::AspectFit);
    // The picture is centred across the card. With a 355-wide card and a 150.075-wide picture, x
    // is 102.
    picture->setGeometry(int(std::lround((cw - size.pictureWidth) / 2)), 0, int(std::lround(size.pictureWidth)),
                         int(std::lround(u)));
    picture->setImageUrl(item.PicUrl.value_or(QString()), Images::named(QStringLiteral("bigplaceholder")));

    Label *title = feedLabel(card, item.Title.value_or(QString()), Fonts::system(13), Qt::black);
    title->setObjectName(QStringLiteral("title"));
    title->setNumberOfLines(isShort ? 1 : 2);
    title->setLineBreakMode(Label::LineBreak::WordWrap);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setGeometry(5, int(std::lround(u + 10)), cw - 10, isShort ? 20 : 40);
    // Short cards stop after the title: no rule, views, like or comment.
    if (isShort)
        return cell;

    // The rule at u+50 separates the title from the stats line beneath it.
    filledView(card, QRect(0, int(std::lround(u + 50)), cw, 1), QColor(235, 235, 235));
    auto *eye = new ImageView(Images::named(QStringLiteral("liulan")), card);
    eye->setGeometry(10, int(std::lround(u + 58)), 16, 12);
    Label *views = feedLabel(card, item.vhits.value_or(QStringLiteral("0")), Fonts::named(QStringLiteral("Arial"), 10),
                              QColor(150, 150, 150));
    views->setObjectName(QStringLiteral("views"));
    views->setGeometry(30, int(std::lround(u + 55)), 80, 20);

    const bool liked = isLiked(item);
    // Like and comment are children of the cell's content, not of the card, so their x and y are
    // in cell coordinates.
    auto *like = new Button(content);
    like->setObjectName(QStringLiteral("like"));
    like->setGeometry(sw - 100, int(std::lround(u + 50.5 + 10)), 70, 24);
    like->setImage(PhotographPictures::named(QStringLiteral("dianzan")));
    like->setImage(PhotographPictures::named(QStringLiteral("reddianzan")), Button::Selected);
    like->setTitle(likeCountText(item, liked));
    like->setTitleFont(Fonts::system(10));
    like->setTitleColor(QColor(150, 150, 150));
    like->setTitleColor(kFeedRed, Button::Selected);
    like->setTitleEdgeInsets(QMargins(10, 0, 0, 0)); // the count stands apart from its mark
    // The selected state, and with it the red mark and count, comes from the local like store.
    like->setSelected(liked);
    Accessible::setName(like, QStringLiteral("点赞，%1").arg(likeCountText(item, liked)));
    Accessible::setToggle(like);
    // The row is captured by value. likeRow and commentRow check it again against the list as it
    // is when tapped.
    const int row = index.row;
    connect(like, &Button::clicked, this, [this, row] { likeRow(row); });

    auto *comment = new Button(content);
    comment->setObjectName(QStringLiteral("comment"));
    comment->setImage(PhotographPictures::named(QStringLiteral("xybianji")));
    Accessible::setName(comment, QStringLiteral("评论"));
    comment->setGeometry(sw - 30, int(std::lround(u + 63.5)), 20, 20);
    connect(comment, &Button::clicked, this, [this, row] { commentRow(row); });
    // The comment mark lies against the like, 10 points from the edge: the like's frame is wider
    // than its picture and count, and lends the mark what it lacks of a finger.
    HitArea::lend(like, comment);
    Q_UNUSED(table);
    return cell;
}

void PhotographListController::didSelectRow(TableView *table, const IndexPath &index)
{
    table->deselectRow(index, false);
    if (index.row < 0 || index.row >= m_items.size())
        return;
    ViewController *screen = HandleNewsClass::getPhotographSkipClass(m_items.at(index.row));
    // The delegate is set only when the chosen screen has a delegate property and its class is
    // PhotographNewsDetailsController; any other screen is pushed as it comes.
    if (screen && screen->metaObject()->indexOfProperty("delegate") >= 0
        && QString::fromLatin1(screen->metaObject()->className()) == u"PhotographNewsDetailsController")
        screen->setProperty("delegate", QVariant::fromValue<QObject *>(this));
    pushScreen(screen);
}
