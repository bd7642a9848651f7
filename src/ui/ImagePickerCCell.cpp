/*
 * Shows one grid tile: either a picked picture with a round delete button in its top right corner,
 * or the add-picture background when it holds no picture. The image view is made on first use at
 * the fixed tile size. setCurPickerImg chooses between the two looks, making the delete button the
 * first time a picture arrives. A tap on that button hands the picture the tile currently holds to
 * deletePickerImageBlock, so the owner sets that block on the tile.
 */
#include "ui/ImagePickerCCell.h"

#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "ui/ImageCommon.h"
#include "ui/UiPictures.h"

#include <cmath>

ImagePickerCCell::ImagePickerCCell(QWidget *parent)
    : CollectionViewCell(ReuseIdentifier, parent)
{
}

QSize ImagePickerCCell::ccellSize()
{
    // Example: a screen 380 wide gives floor(320 / 4) = 80, so each tile is 80 x 80.
    const int side = int(std::floor(float(Screen::width() - 60) / 4.0f));
    return QSize(side, side);
}

ImageView *ImagePickerCCell::imgView()
{
    if (!m_imgView) {
        m_imgView = new ImageView(this);
        // Sized from ccellSize rather than the tile's current size, so the view matches the grid's
        // item size even before the tile is laid out.
        m_imgView->setGeometry(QRect(QPoint(0, 0), ccellSize()));
        m_imgView->setContentMode(ImageView::ContentMode::AspectFill);
        m_imgView->setClipsToBounds(true);
        m_imgView->setCornerRadius(2);
        m_imgView->show();
    }
    return m_imgView;
}

void ImagePickerCCell::setCurPickerImg(const PickerImagePtr &picture)
{
    // Kept before the early return, so an add tile holds a null picture and a stale picture is
    // never reported.
    m_picture = picture;
    ImageView *view = imgView();
    if (!picture) {
        view->setImage(UiPictures::named(QStringLiteral("addPictureBgImage")));
        // The button may not exist yet, since it is made only for a picture.
        if (m_deleteBtn)
            m_deleteBtn->hide();
        return;
    }
    // Decoded for the tile's pixels on this screen (at least the phone's two a point).
    const qreal ratio = qMax<qreal>(2, Images::screenRatio());
    // Example: an 80 x 80 view at ratio 2 asks for a 160 x 160 bitmap, and the pixel ratio set
    // below draws it back at 80 points.
    QPixmap thumbnail = QPixmap::fromImage(ImageCommon::scaledToSize(picture->image, (QSizeF(view->size()) * ratio).toSize()));
    thumbnail.setDevicePixelRatio(ratio);
    view->setImage(thumbnail);
    if (!m_deleteBtn) {
        const int side = ccellSize().width();
        m_deleteBtn = new Button(this);
        m_deleteBtn->setObjectName(QStringLiteral("deletePicture"));
        // Pinned to the top right corner: x = side - 20, y = 0.
        m_deleteBtn->setGeometry(side - DeleteButtonSide, 0, DeleteButtonSide, DeleteButtonSide);
        m_deleteBtn->setImage(UiPictures::named(QStringLiteral("btn_delete_pickerimage")));
        Accessible::setName(m_deleteBtn, QStringLiteral("删除图片"));
        m_deleteBtn->setBackgroundColor(Qt::black);
        m_deleteBtn->setCornerRadius(DeleteButtonSide / 2.0);
        connect(m_deleteBtn, &Button::clicked, this, &ImagePickerCCell::deleteBtnClicked);
    }
    m_deleteBtn->show();
    // Raised so the button stays above the image view and any sibling added later.
    m_deleteBtn->raise();
}

void ImagePickerCCell::deleteBtnClicked()
{
    // Without a block the tap does nothing.
    if (deletePickerImageBlock)
        deletePickerImageBlock(m_picture);
}
