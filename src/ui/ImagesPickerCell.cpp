/*
 * A table row that hosts a non-scrolling grid of picture tiles and serves as the grid's data
 * source. The grid has pictureCount() + 1 items, the last being the add tile. setCurTipOff sizes
 * the grid to the draft and reloads it. cellForItem wires each tile's delete callback back to the
 * draft and records the tile's image view, which didSelectItem later gives the photo browser as
 * the tapped source. The owner supplies addPicturesBlock for the add tile.
 */
#include "ui/ImagesPickerCell.h"

#include "platform/controllers/AlertView.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "ui/ImagePickerCCell.h"
#include "ui/UICustomCollectionView.h"
#include "ui/ViewCommon.h"

#include <cmath>

ImagesPickerCell::ImagesPickerCell(const QString &reuseIdentifier)
    : TableViewCell(reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    auto *layout = new FlowLayout;
    layout->itemSize = ImagePickerCCell::ccellSize();
    layout->lineSpacing = Spacing;
    layout->itemSpacing = Spacing;
    m_mediaView = new UICustomCollectionView(layout, contentView());
    // Inset 15 at the sides; the height of 80 holds only until setCurTipOff sets the computed one.
    m_mediaView->setGeometry(15, 10, Screen::width() - 30, 80);
    m_mediaView->setScrollEnabled(false);
    m_mediaView->setAlwaysBounceVertical(false);
    m_mediaView->setBackgroundColor(Qt::transparent);
    m_mediaView->setAutoFillBackground(false);
    m_mediaView->setDataSource(this);
}

// Detached so the grid cannot call back into a row being destroyed.
ImagesPickerCell::~ImagesPickerCell() { m_mediaView->setDataSource(nullptr); }

int ImagesPickerCell::cellHeightWithObj(const std::any &obj)
{
    const TipOff *tipOff = nullptr;
    // Both shared and raw draft pointers are accepted; any other type, or a null draft, gives 0.
    if (const auto *shared = std::any_cast<TipOffPtr>(&obj))
        tipOff = shared->get();
    else if (const auto *raw = std::any_cast<TipOff *>(&obj))
        tipOff = *raw;
    if (!tipOff)
        return 0;
    // The + 1 counts the add tile. Example: 4 pictures make 5 items, ceil(1.25) = 2 rows, and with
    // S = 80 the height is 2 × 90 = 180. No pictures gives 1 row.
    const int rows = int(std::ceil((tipOff->pickerImages.size() + 1) / 4.0));
    return rows * (ImagePickerCCell::ccellSize().height() + Spacing);
}

void ImagesPickerCell::setCurTipOff(const TipOffPtr &tipOff)
{
    m_tipOff = tipOff;
    ViewCommon::setHeight(m_mediaView, cellHeightWithObj(tipOff));
    m_mediaView->reloadData();
}

void ImagesPickerCell::reloadWithFade(const TipOffPtr &tipOff, int durationMs)
{
    setCurTipOff(tipOff);
    Animator::setOpacity(this, 0.0);
    Animator::animate(durationMs, this, "opacity", 1.0);
}

int ImagesPickerCell::pictureCount() const { return m_tipOff ? int(m_tipOff->pickerImages.size()) : 0; }

int ImagesPickerCell::numberOfItems(CollectionView *, int) { return pictureCount() + 1; }

CollectionViewCell *ImagesPickerCell::cellForItem(CollectionView *view, const IndexPath &index)
{
    // A reused tile is refilled below, so no state from its earlier index survives.
    auto *tile = static_cast<ImagePickerCCell *>(view->dequeueReusableCell(ImagePickerCCell::ReuseIdentifier));
    if (!tile)
        tile = new ImagePickerCCell;
    // Any row at or past the picture count gets a null picture, which makes it the add tile.
    tile->setCurPickerImg(index.row < pictureCount() ? m_tipOff->pickerImages[index.row] : PickerImagePtr());
    // A picture opens in the browser; the last tile adds pictures.
    Accessible::setName(tile, index.row < pictureCount() ? QStringLiteral("图片 %1").arg(index.row + 1) : QStringLiteral("添加图片"));
    // The tile can outlive this row, so the callback checks the guard first.
    QPointer<ImagesPickerCell> self(this);
    tile->deletePickerImageBlock = [self](const PickerImagePtr &picture) {
        if (!self || !self->m_tipOff)
            return;
        // Removes each entry equal to the picture's pointer.
        self->m_tipOff->pickerImages.removeAll(picture);
        // The grid keeps its height until the owner hands the draft in again.
        self->m_mediaView->reloadData();
    };
    // Overwritten whenever the index is handed out again; an entry turns null when its view is
    // deleted.
    m_imageViews[index] = tile->imgView();
    return tile;
}

void ImagesPickerCell::didSelectItem(CollectionView *, const IndexPath &index)
{
    const int n = pictureCount();
    // The row equal to the count is the add tile; only while fewer than 6 pictures are held does
    // it ask the owner for more.
    if (index.row == n) {
        if (n < MaxPictures) {
            if (addPicturesBlock)
                addPicturesBlock();
        } else {
            (new AlertView(QStringLiteral("提示"), QStringLiteral("最多只可选择6张照片"), QStringLiteral("知道了")))
                ->show(this);
        }
        return;
    }
    if (index.row > n)
        return;
    // operator[] inserts a null entry for an index never handed out, so the browser then gets no
    // source view.
    QPointer<ImageView> tapped = m_imageViews[index];
    QList<PhotoBrowser::Entry> entries;
    // A null picture becomes an empty pixmap, keeping the browser's indices aligned with the grid
    // rows.
    for (const PickerImagePtr &picture : std::as_const(m_tipOff->pickerImages))
        entries << PhotoBrowser::Entry{QPixmap::fromImage(picture ? picture->image : QImage()), tapped.data()};
    (new PhotoBrowser(entries, index.row))->show(this);
}
