#pragma once

#include "net/models/TipOff.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

#include <any>
#include <functional>
#include <map>

class ImageView;
class UICustomCollectionView;

// The picture row of the submission forms: the draft's pictures as square tiles, four a row,
// followed by an add tile. A tapped picture opens in the photo browser, a tile's delete button
// takes the picture out of the draft, and the add tile asks the owner for more pictures while
// the draft holds fewer than six.
class ImagesPickerCell : public TableViewCell, private CollectionViewDataSource
{
    Q_OBJECT
public:
    static constexpr int MaxPictures = 6;
    static constexpr int Spacing = 10;

    explicit ImagesPickerCell(const QString &reuseIdentifier = QString());
    ~ImagesPickerCell() override;

    // The grid's height for an object: ceil((n + 1) / 4) rows of S + 10 for a draft (a
    // TipOffPtr or TipOff *) with n pictures, 0 for anything else.
    static int cellHeightWithObj(const std::any &obj);

    TipOffPtr curTipOff() const { return m_tipOff; }
    // Keeps the draft, sizes the grid for it and reloads the grid.
    void setCurTipOff(const TipOffPtr &tipOff);
    // As setCurTipOff, the row fading in over `durationMs`. The fade's opacity effect goes once
    // the row is opaque again: left on, it keeps drawing the tiles where the row stood before the
    // form scrolled or lifted.
    void reloadWithFade(const TipOffPtr &tipOff, int durationMs);

    // Run when the add tile is tapped while the draft holds fewer than six pictures.
    std::function<void()> addPicturesBlock;

    UICustomCollectionView *mediaView() const { return m_mediaView; }
    // Each tile's picture view by index path, as last handed out.
    const std::map<IndexPath, QPointer<ImageView>> &imageViewsDict() const { return m_imageViews; }

private:
    int numberOfItems(CollectionView *view, int section) override;
    CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &index) override;
    void didSelectItem(CollectionView *view, const IndexPath &index) override;
    int pictureCount() const;

    TipOffPtr m_tipOff;
    UICustomCollectionView *m_mediaView = nullptr;
    std::map<IndexPath, QPointer<ImageView>> m_imageViews;
};
