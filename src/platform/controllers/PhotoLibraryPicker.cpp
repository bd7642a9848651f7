/*
 * Builds a modal panel from a navigation bar with cancel and done buttons, a grid of Tile cells
 * fed by Source, a label for an empty library and, when asked for, a bar of select-all and
 * select-none buttons. m_selection keeps the chosen indexes in tap order. Every change to it
 * refreshes the done title and reloads the grid, so each tile repaints its order badge. Thumbnails
 * are decoded on a global queue and handed to the main thread, which stores them in m_thumbs and
 * patches the tile on screen. Both finish() and cancel() go through answer(), which acts only
 * once.
 */
#include "platform/controllers/PhotoLibraryPicker.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"

#include <QPainter>
#include <QPointer>

namespace {
// Together these give the tile side in layoutPanel().
constexpr int PickerColumns = 4;
constexpr int Gap = 2;
// Thumbnails are decoded to cover a square of this many pixels.
constexpr int ThumbnailSide = 200;
// The same id is used to build tiles and to dequeue them, so reused tiles are found again.
const QString TileId = QStringLiteral("photo");

// Paints a grey placeholder, then the thumbnail cropped to fill the tile. When the tile is chosen,
// it adds a white wash and a blue badge with its place in the choice.
class Tile : public CollectionViewCell
{
public:
    Tile() : CollectionViewCell(TileId) {}
    QPixmap thumb;
    int order = 0; // 1-based position in the selection, 0 when not chosen

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), QColor(230, 230, 230));
        if (!thumb.isNull()) {
            // For example, a 200x100 thumbnail in a 90x90 tile scales to 180x90 and sits 45 px
            // left of the tile; the clip crops the overflow.
            const QSizeF s = thumb.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
            p.setClipRect(rect());
            p.drawPixmap(target, thumb, QRectF(thumb.rect()));
        }
        if (order > 0) {
            p.fillRect(rect(), QColor(255, 255, 255, 90));
            const QRectF badge(width() - 26, 4, 22, 22);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(QColor(0, 122, 255));
            p.drawEllipse(badge);
            p.setFont(Fonts::boldSystem(12));
            p.drawText(badge, Qt::AlignCenter, QString::number(order));
        }
    }
};
}

// Feeds the grid from the picker's photos, thumbnails and selection, and sends taps to toggle().
class PhotoLibraryPicker::Source : public CollectionViewDataSource
{
public:
    explicit Source(PhotoLibraryPicker *picker) : m_picker(picker) {}
    int numberOfItems(CollectionView *, int) override { return int(m_picker->m_photos.size()); }
    CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &index) override
    {
        // A null dequeue means no tile is free for reuse, so a new one is made. The cast relies on
        // only Tile cells being registered under TileId.
        auto *tile = static_cast<Tile *>(view->dequeueReusableCell(TileId));
        if (!tile)
            tile = new Tile;
        tile->thumb = m_picker->m_thumbs.value(index.row);
        // indexOf gives -1 for an unchosen photo, so the order is 0 and no badge is drawn; the
        // second photo chosen gets 2.
        tile->order = int(m_picker->m_selection.indexOf(index.row)) + 1;
        tile->update();
        return tile;
    }
    void didSelectItem(CollectionView *, const IndexPath &index) override { m_picker->toggle(index.row); }

private:
    PhotoLibraryPicker *m_picker;
};

// A negative maxCount becomes 0, which lets toggle() and selectAll() choose nothing. m_source
// exists before the body hands it to the grid.
PhotoLibraryPicker::PhotoLibraryPicker(QList<PhotoAsset> photos, int maxCount, MediaPicker::PhotosDone done,
                                       bool selectAllBar)
    : m_photos(std::move(photos))
    , m_max(qMax(0, maxCount))
    , m_doneBlock(std::move(done))
    , m_source(std::make_unique<Source>(this))
{
    fillBackground(this, Qt::white);

    m_bar = new NavigationBar(this);
    m_item = new NavigationItem(this);
    auto *cancelButton = new Button;
    cancelButton->setTitle(QStringLiteral("取消"));
    cancelButton->setTitleColor(QColor(0, 122, 255));
    cancelButton->resize(60, 44);
    connect(cancelButton, &Button::clicked, this, &PhotoLibraryPicker::cancel);
    DesktopInput::markBack(cancelButton);
    m_done = new Button;
    m_done->setTitleColor(QColor(0, 122, 255));
    m_done->setTitleColor(QColor(170, 170, 170), Button::Disabled);
    m_done->resize(90, 44);
    connect(m_done, &Button::clicked, this, &PhotoLibraryPicker::finish);
    m_item->setLeftWidget(cancelButton);
    m_item->setRightWidget(m_done);
    m_item->setTitle(QStringLiteral("照片"));
    m_bar->showItem(m_item, QString(), false);

    auto *layout = new FlowLayout;
    layout->lineSpacing = Gap;
    layout->itemSpacing = Gap;
    m_grid = new CollectionView(layout, this);
    m_grid->setDataSource(m_source.get());
    m_grid->setBackgroundColor(Qt::white);

    m_empty = new Label(QStringLiteral("没有照片"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextColor(QColor(143, 143, 143));
    // This is decided once from the photos given.
    m_empty->setVisible(m_photos.isEmpty());

    if (selectAllBar) {
        // "全选", a flexible space either side of the middle, "全不选".
        m_toolbar = new QWidget(this);
        fillBackground(m_toolbar, QColor(247, 247, 247));
        m_toolbarLine = filledView(m_toolbar, QRect(), QColor(200, 200, 200));
        const auto barButton = [this](const QString &title) {
            auto *button = new Button(m_toolbar);
            button->setTitle(title);
            button->setTitleColor(QColor(0, 122, 255));
            button->setTitleFont(Fonts::system(16));
            return button;
        };
        m_selectAll = barButton(QStringLiteral("全选"));
        m_selectNone = barButton(QStringLiteral("全不选"));
        connect(m_selectAll, &Button::clicked, this, &PhotoLibraryPicker::selectAll);
        connect(m_selectNone, &Button::clicked, this, &PhotoLibraryPicker::selectNone);
    }

    // m_done must exist before updateTitle() sets its title. The decoding is started last, once
    // the grid is in place.
    updateTitle();
    loadThumbnails();
}

// The grid is a child widget destroyed after the members, so it is detached here before m_source
// is freed.
PhotoLibraryPicker::~PhotoLibraryPicker() { m_grid->setDataSource(nullptr); }

void PhotoLibraryPicker::layoutPanel()
{
    m_bar->setGeometry(0, 0, width(), NavigationBar::Height);
    const int top = NavigationBar::Height;
    int bottom = height();
    if (m_toolbar) {
        bottom -= ToolbarHeight;
        m_toolbar->setGeometry(0, bottom, width(), ToolbarHeight);
        m_toolbarLine->setGeometry(0, 0, width(), 1);
        m_selectAll->setGeometry(8, 0, 80, ToolbarHeight);
        m_selectNone->setGeometry(width() - 88, 0, 80, ToolbarHeight);
    }
    m_grid->setGeometry(0, top, width(), bottom - top);
    m_empty->setGeometry(0, top, width(), bottom - top);
    auto *layout = static_cast<FlowLayout *>(m_grid->layout());
    // For example, a width of 400 gives (400 - 6) / 4 = 98 px, with the remainder lost to integer
    // division.
    const int side = (width() - (PickerColumns - 1) * Gap) / PickerColumns;
    layout->itemSize = QSize(side, side);
    // The grid is reloaded so the new item size takes effect.
    m_grid->reloadData();
}

// Removing a choice renumbers the later ones; for example, untapping 2 in [5, 2, 7] leaves [5, 7]
// and photo 7's badge goes from 3 to 2. At the maximum, adding is refused but taking back still
// works.
bool PhotoLibraryPicker::toggle(int index)
{
    if (index < 0 || index >= m_photos.size())
        return false;
    if (m_selection.contains(index)) {
        m_selection.removeAll(index);
    } else {
        if (m_selection.size() >= m_max)
            return false;
        m_selection << index;
    }
    updateTitle();
    m_grid->reloadData();
    return true;
}

void PhotoLibraryPicker::updateTitle()
{
    // For example, two chosen of nine read "完成(2/9)"; the button is disabled while nothing is
    // chosen.
    m_done->setTitle(QStringLiteral("完成(%1/%2)").arg(m_selection.size()).arg(m_max));
    m_done->setEnabled(!m_selection.isEmpty());
}

// The photos are answered in the order they were tapped, not in library order.
void PhotoLibraryPicker::finish()
{
    QList<PhotoAsset> chosen;
    for (int i : std::as_const(m_selection))
        chosen << m_photos[i];
    answer(chosen);
}

void PhotoLibraryPicker::cancel() { answer({}); }

// For example, with a maximum of 3, six photos and [4] chosen, the result is [4, 0, 1].
void PhotoLibraryPicker::selectAll()
{
    // In the library's order after what is chosen already, up to the maximum.
    for (int i = 0; i < m_photos.size() && m_selection.size() < m_max; ++i)
        if (!m_selection.contains(i))
            m_selection << i;
    updateTitle();
    m_grid->reloadData();
}

void PhotoLibraryPicker::selectNone()
{
    m_selection.clear();
    updateTitle();
    m_grid->reloadData();
}

// m_answered stops a second answer, for example from cancel() after finish(). The panel is
// dismissed before the callback runs. An empty answer always closes it, even when it is set to
// stay open.
void PhotoLibraryPicker::answer(const QList<PhotoAsset> &chosen)
{
    if (m_answered)
        return;
    m_answered = true;
    if (!m_staysOpen || chosen.isEmpty())
        dismiss();
    if (m_doneBlock)
        m_doneBlock(chosen);
}

// Each photo gets its own task, which captures the photo and its index by value. The QPointer is
// checked on the main thread because the picker may have closed before the decoding ends.
void PhotoLibraryPicker::loadThumbnails()
{
    QPointer<PhotoLibraryPicker> self(this);
    for (int i = 0; i < m_photos.size(); ++i) {
        const PhotoAsset photo = m_photos[i];
        Dispatch::global([self, i, photo] {
            // For example, a 4000x3000 photo asks for about 266x200, so its short side just covers
            // the 200 px square.
            const QImage thumb = PhotoLibrary::scaledImage(photo, [](QSize full) {
                return full.scaled(QSize(ThumbnailSide, ThumbnailSide), Qt::KeepAspectRatioByExpanding);
            });
            Dispatch::main([self, i, thumb] {
                // A failed decode stores nothing, and the tile keeps its grey placeholder.
                if (!self || thumb.isNull())
                    return;
                self->m_thumbs.insert(i, QPixmap::fromImage(thumb));
                // Only a tile the grid currently holds is patched; other tiles pick up the
                // thumbnail from m_thumbs in cellForItem().
                if (auto *tile = static_cast<Tile *>(self->m_grid->cellForItem({0, i}))) {
                    tile->thumb = self->m_thumbs.value(i);
                    tile->update();
                }
            });
        });
    }
}
