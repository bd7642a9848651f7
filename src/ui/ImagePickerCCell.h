#pragma once

#include "net/models/PickerImage.h"
#include "platform/widgets/CollectionView.h"

#include <functional>

class Button;
class ImageView;

// One tile of the picture grid: a picked picture with its delete button at the top right, or,
// without a picture, the add tile.
class ImagePickerCCell : public CollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("PickerImageCCell");
    static constexpr int DeleteButtonSide = 20;

    explicit ImagePickerCCell(QWidget *parent = nullptr);

    // S x S, S = floor((screen width - 60) / 4): four tiles and three gaps of 10 fill the grid.
    static QSize ccellSize();

    PickerImagePtr curPickerImg() const { return m_picture; }
    void setCurPickerImg(const PickerImagePtr &picture);
    ImageView *imgView();
    // Made the first time the tile shows a picture.
    Button *deleteBtn() const { return m_deleteBtn; }
    std::function<void(const PickerImagePtr &)> deletePickerImageBlock;

    void deleteBtnClicked();

private:
    ImageView *m_imgView = nullptr;
    Button *m_deleteBtn = nullptr;
    PickerImagePtr m_picture;
};
