/*
 * Builds the photo viewer's bar buttons, its bars and its caption view, and says which items each
 * interface state holds. A `PhotoBarItem` is either titled or shows a picture; `picture` prefers a
 * shipped image and falls back to one drawn here, and `tinted` recolours it in the bar's tint. A
 * `PhotoToolbar` takes a list in which null entries are flexible spaces. It lays its items out
 * from the left and hands the leftover width to those spaces, or to one stretching item when there
 * are none. The factory turns a state's kind list into items through `makeItem`, which returns
 * null for a flexible space.
 */
#include "viewers/UqPhotoPagesFactory.h"

#include "platform/desktop/Accessible.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "viewers/UqCaptionView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Kind = PhotoBarItem::Kind;

// Only the six picture kinds get a name. Flexible spaces and titled kinds get an empty string, so
// `picture` is asked for no real image for them.
QString pictureOf(Kind kind)
{
    switch (kind) {
    case Kind::Done: return QStringLiteral("icon_a15");
    case Kind::Save: return QStringLiteral("icon_a17");
    case Kind::Favourite: return QStringLiteral("icon_a18");
    case Kind::Share: return QStringLiteral("icon_a20");
    case Kind::CommentInput: return QStringLiteral("commentinput");
    case Kind::CommentList: return QStringLiteral("icon_a22");
    default: return QString();
    }
}

// Only the four titled kinds get a title. An empty title sends the constructor down the picture
// path instead.
QString titleOf(Kind kind)
{
    switch (kind) {
    case Kind::DoneTagging: return QStringLiteral("完成");
    case Kind::Cancel: return QStringLiteral("取消");
    case Kind::HideComments: return QStringLiteral("隐藏评论");
    case Kind::CommentsExit: return QStringLiteral("退出");
    default: return QString();
    }
}

// Pictures the bundle does not ship, drawn white on clear at the screen's pixel density.
QPixmap canvas(QSize points) { return Images::canvas(points); }

// Each known name is drawn on its own canvas. An unknown name gives a null pixmap, which `tinted`
// passes through unchanged.
QPixmap drawn(const QString &name)
{
    const QPen line(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (name == u"icon_a17") { // save: an arrow down into a tray
        QPixmap pm = canvas({26, 26});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line);
        p.drawLine(QPointF(13, 3), QPointF(13, 16));
        p.drawPolyline(QPolygonF({QPointF(8, 11), QPointF(13, 16), QPointF(18, 11)}));
        p.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 22), QPointF(22, 22), QPointF(22, 15)}));
        return pm;
    }
    if (name == u"icon_a18") { // favourite: a star
        QPixmap pm = canvas({26, 26});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line);
        QPolygonF star;
        // Ten vertices 36° apart, alternating between radius 10.5 and 4.8 and starting at −90°.
        // For example, i = 0 gives the top point (13, 3.5), and i = 1 gives an inner point at
        // −54°.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 4.8 : 10.5, a = M_PI / 5 * i - M_PI / 2;
            star << QPointF(13 + r * std::cos(a), 14 + r * std::sin(a));
        }
        p.drawPolygon(star);
        return pm;
    }
    if (name == u"icon_a20") { // share: an arrow up out of a box
        QPixmap pm = canvas({26, 26});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line);
        p.drawLine(QPointF(13, 3), QPointF(13, 15));
        p.drawPolyline(QPolygonF({QPointF(8, 8), QPointF(13, 3), QPointF(18, 8)}));
        p.drawPolyline(QPolygonF({QPointF(9, 11), QPointF(5, 11), QPointF(5, 23), QPointF(21, 23), QPointF(21, 11),
                                  QPointF(17, 11)}));
        return pm;
    }
    if (name == u"icon_a22") { // comment list: a red bubble with white lines, in its own colours
        QPixmap pm = canvas({40, 30});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(6, 4, 28, 18), 4, 4);
        bubble.moveTo(12, 21);
        bubble.lineTo(11, 27);
        bubble.lineTo(18, 21);
        // `simplified()` merges the tail, which starts inside the rounded rectangle, into one
        // outline before filling. The red matches the viewer's favourite colour.
        p.fillPath(bubble.simplified(), QColor(231, 0, 18));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 10), QPointF(28, 10));
        p.drawLine(QPointF(12, 15), QPointF(24, 15));
        return pm;
    }
    if (name == u"commentinput") { // the field that opens the comment bar
        QPixmap pm = canvas({260, 30});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.setBrush(QColor(255, 255, 255, 40));
        // The half-point inset keeps the 1-point border inside the 260×30 canvas: the stroke spans
        // 0 to 260.
        p.drawRoundedRect(QRectF(0.5, 0.5, 259, 29), 6, 6);
        p.setPen(QColor(255, 255, 255, 190));
        p.setFont(Fonts::system(13));
        p.drawText(QRectF(12, 0, 240, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("写评论..."));
        return pm;
    }
    return {};
}

}

// Titled kinds return early with a title-sized width. Picture kinds are tinted, named for screen
// readers and sized afterwards.
PhotoBarItem::PhotoBarItem(Kind kind, QWidget *parent)
    : Button(parent)
    , m_kind(kind)
    , m_picture(pictureOf(kind))
{
    const QString title = titleOf(kind);
    if (!title.isEmpty()) {
        setTitle(title);
        setTitleFont(Fonts::system(16));
        setTitleColor(UqPhotoPagesFactory::BarTint);
        // The width is the title's size hint plus 8 points on each side; the height is always the
        // bar's 44.
        resize(sizeHint().grownBy(QMargins(8, 0, 8, 0)).width(), PhotoToolbar::Height);
        return;
    }
    // Only the comment input stretches. Fill alignment lets its picture follow the width the bar
    // gives it.
    if (stretches())
        setContentHorizontalAlignment(HorizontalAlignment::Fill);
    // The comment list alone is drawn in its own colours, through an invalid colour.
    setTintColor(kind == Kind::CommentList ? QColor() : UqPhotoPagesFactory::BarTint);
    // The pictures' names: what each does.
    switch (kind) {
    case Kind::Done: Accessible::setName(this, QStringLiteral("完成")); break;
    case Kind::Save: Accessible::setName(this, QStringLiteral("保存图片")); break;
    case Kind::Favourite: Accessible::setName(this, QStringLiteral("收藏")); break;
    case Kind::Share: Accessible::setName(this, QStringLiteral("分享")); break;
    case Kind::CommentInput: Accessible::setName(this, QStringLiteral("写评论")); break;
    case Kind::CommentList: Accessible::setName(this, QStringLiteral("评论")); break;
    default: break;
    }
    // Picture items are at least 44 points wide.
    resize(qMax(44, sizeHint().width()), PhotoToolbar::Height);
}

// Fetches the picture again on each call, so a retint always starts from the untinted image.
void PhotoBarItem::setTintColor(const QColor &colour)
{
    m_tint = colour;
    const QPixmap own = UqPhotoPagesFactory::picture(m_picture);
    setImage(colour.isValid() ? UqPhotoPagesFactory::tinted(own, colour) : own);
}

PhotoToolbar::PhotoToolbar(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// Items missing from the new list are only hidden, keeping this bar as parent. New items are
// reparented here and shown before the layout runs.
void PhotoToolbar::setItems(const QList<PhotoBarItem *> &items)
{
    for (const auto &old : std::as_const(m_items))
        if (old && !items.contains(old.data()))
            old->hide();
    m_items.clear();
    m_kinds.clear();
    for (PhotoBarItem *item : items) {
        m_items << item;
        // Null entries are recorded as `FlexibleSpace`, so `kinds()` matches what the factory
        // asked for.
        m_kinds << (item ? item->kind() : PhotoBarItem::Kind::FlexibleSpace);
        if (item) {
            item->setParent(this);
            item->show();
        }
    }
    layoutItems();
}

// An item deleted since `setItems` comes back as null, because the list holds `QPointer`s.
QList<PhotoBarItem *> PhotoToolbar::items() const
{
    QList<PhotoBarItem *> out;
    for (const auto &item : m_items)
        out << item.data();
    return out;
}

void PhotoToolbar::setBackground(const QPixmap &background)
{
    m_background = background;
    update();
}

// Example: width 375 with Done, space, Save, Favourite, Share, each 44 wide. Then fixed = 176 and
// room = 375 − 16 − 176 = 183, so Save starts at 8 + 44 + 183 = 235 and Share ends at 367.
void PhotoToolbar::layoutItems()
{
    int fixed = 0, flexible = 0;
    for (const auto &item : std::as_const(m_items))
        if (!item)
            ++flexible;
    // Without a flexible space the first stretching item takes what is left.
    PhotoBarItem *stretching = nullptr;
    for (const auto &item : std::as_const(m_items)) {
        if (!item)
            continue;
        // The stretching item is picked only when there are no flexible spaces, and only the first
        // one. Any later stretching item counts as fixed.
        if (!flexible && !stretching && item->stretches())
            stretching = item;
        else
            fixed += item->width();
    }
    // Room clamps at 0 when fixed items overflow; they then run past the right margin.
    const int room = qMax(0, width() - 2 * EdgeMargin - fixed);
    int x = EdgeMargin;
    for (const auto &item : std::as_const(m_items)) {
        if (!item) {
            // This runs only for null entries, so `flexible` is at least 1 here. With several
            // spaces, the pixels lost to integer division are not handed out.
            x += room / flexible;
            continue;
        }
        const int w = item == stretching ? room : item->width();
        item->setGeometry(x, 0, w, Height);
        x += w;
    }
}

void PhotoToolbar::resizeEvent(QResizeEvent *) { layoutItems(); }

// `toolbarBackground` returns a null picture, so in practice nothing is painted and the bars stay
// clear.
void PhotoToolbar::paintEvent(QPaintEvent *)
{
    if (m_background.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(rect(), m_background);
}

QList<PhotoBarItem::Kind> UqPhotoPagesFactory::upperItemsForBrowsingState()
{
    return {Kind::Done, Kind::FlexibleSpace, Kind::Save, Kind::Favourite, Kind::Share};
}

QList<PhotoBarItem::Kind> UqPhotoPagesFactory::lowerItemsForBrowsingState()
{
    return {Kind::CommentInput, Kind::CommentList};
}

// Both browsing states get the same items. Hiding the bars is left to the viewer.
QList<PhotoBarItem::Kind> UqPhotoPagesFactory::upperToolbarItems(PhotoPagesState state)
{
    switch (state) {
    case PhotoPagesState::Browsing:
    case PhotoPagesState::BrowsingInterfaceHidden: return upperItemsForBrowsingState();
    case PhotoPagesState::TaggingIdle: return {Kind::FlexibleSpace, Kind::DoneTagging};
    case PhotoPagesState::TaggingNew:
    case PhotoPagesState::CommentingNew: return {Kind::FlexibleSpace, Kind::Cancel};
    case PhotoPagesState::CommentingIdle: return {Kind::FlexibleSpace, Kind::HideComments};
    }
    return {};
}

// The tagging states and the new-comment state have no lower items.
QList<PhotoBarItem::Kind> UqPhotoPagesFactory::lowerToolbarItems(PhotoPagesState state)
{
    switch (state) {
    case PhotoPagesState::Browsing:
    case PhotoPagesState::BrowsingInterfaceHidden: return lowerItemsForBrowsingState();
    case PhotoPagesState::CommentingIdle: return {Kind::FlexibleSpace, Kind::CommentsExit};
    default: return {};
    }
}

// Null stands for a flexible space, as `setItems` expects.
PhotoBarItem *UqPhotoPagesFactory::makeItem(Kind kind, QWidget *parent)
{
    if (kind == Kind::FlexibleSpace)
        return nullptr;
    return new PhotoBarItem(kind, parent);
}

PhotoToolbar *UqPhotoPagesFactory::upperToolbar(QWidget *viewer)
{
    auto *bar = new PhotoToolbar(viewer);
    bar->setBackground(toolbarBackground(PhotoPagesState::Browsing));
    placeUpperToolbar(bar, viewer->size());
    return bar;
}

PhotoToolbar *UqPhotoPagesFactory::lowerToolbar(QWidget *viewer)
{
    auto *bar = new PhotoToolbar(viewer);
    bar->setBackground(toolbarBackground(PhotoPagesState::Browsing));
    placeLowerToolbar(bar, viewer->size());
    return bar;
}

void UqPhotoPagesFactory::placeUpperToolbar(PhotoToolbar *bar, QSize viewer)
{
    bar->setGeometry(0, 8, viewer.width(), PhotoToolbar::Height);
}

void UqPhotoPagesFactory::placeLowerToolbar(PhotoToolbar *bar, QSize viewer)
{
    bar->setGeometry(0, viewer.height() - PhotoToolbar::Height, viewer.width(), PhotoToolbar::Height);
}

QPixmap UqPhotoPagesFactory::toolbarBackground(PhotoPagesState) { return QPixmap(); }

// The viewer's whole size is used as the page area.
UqCaptionView *UqPhotoPagesFactory::captionView(QWidget *viewer, int screenWidth)
{
    auto *caption = new UqCaptionView(screenWidth, viewer);
    placeCaptionView(caption, viewer->size());
    return caption;
}

void UqPhotoPagesFactory::placeCaptionView(UqCaptionView *caption, QSize pageArea)
{
    // The caption ends 43 points above the page area's bottom.
    caption->setGeometry(20, 0, pageArea.width() - 40, pageArea.height() - 43);
}

// The shipped picture, or the drawn one when none is found, goes to `Images::missing` together
// with the name.
QPixmap UqPhotoPagesFactory::picture(const QString &name)
{
    const QPixmap shipped = Images::find(name);
    return Images::missing(name, shipped.isNull() ? drawn(name) : shipped);
}

// Source-in keeps the picture's alpha and replaces every colour, so the shape comes out in
// `colour` alone.
QPixmap UqPhotoPagesFactory::tinted(const QPixmap &picture, const QColor &colour)
{
    if (picture.isNull())
        return picture;
    QPixmap out(picture.size());
    // Copying the density keeps the tinted picture the same size in points as the original.
    out.setDevicePixelRatio(picture.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, picture);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), picture.size()), colour);
    return out;
}
