/*
 * Wraps a picked picture in a new shared record that is still NotSent.
 */
#include "net/models/PickerImage.h"

std::shared_ptr<PickerImage> PickerImage::pickerImageWithImage(const QImage &image)
{
    auto picture = std::make_shared<PickerImage>();
    picture->image = image;
    return picture;
}
