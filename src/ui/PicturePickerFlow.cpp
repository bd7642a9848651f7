/*
 * Runs the add-picture action sheet for a form's draft. The sheet's clicked handler branches to
 * the camera or to the library. Each path checks authorization first, then the media picker's
 * callback appends the pictures to the draft through appendPicture and calls the guarded reload.
 * Every closure holds the draft by its shared pointer but watches the form only through a
 * QPointer. A form closed meanwhile therefore skips the reload but still gets the pictures.
 */
#include "ui/PicturePickerFlow.h"

#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/widgets/Screen.h"
#include "ui/CameraHelper.h"
#include "ui/ImageCommon.h"
#include "ui/ImagesPickerCell.h"

#include <QApplication>
#include <QPointer>

namespace PicturePickerFlow {
namespace {

void appendPicture(const TipOffPtr &draft, const QImage &picture)
{
    draft->pickerImages << PickerImage::pickerImageWithImage(ImageCommon::scaledToSize(picture, Screen::size(), true));
}

}

void addPictures(QWidget *form, const TipOffPtr &draft, std::function<void()> reloadRow)
{
    // Without a draft nothing opens.
    if (!draft)
        return;
    // Editing ends only when the focused widget lies inside the form; focus elsewhere is left
    // alone.
    if (QWidget *focus = QApplication::focusWidget(); focus && form && form->isAncestorOf(focus))
        focus->clearFocus();
    auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QString(),
                                  {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
    // The closures outlive this call, so they watch the form through the QPointer instead of
    // holding the raw pointer.
    QPointer<QWidget> host(form);
    // The row is reloaded only while the form is still there; the draft takes the pictures anyway.
    auto reload = [host, reloadRow] {
        if (host && reloadRow)
            reloadRow();
    };
    // With the sheet as context, the connection goes away with the sheet. Index 0 is the camera
    // and 1 the library; cancel matches neither branch, so nothing happens.
    QObject::connect(sheet, &ActionSheet::clicked, sheet, [host, draft, reload](int index) {
        if (index == 0) {
            // If camera access is refused, the picker never opens.
            if (!CameraHelper::checkCameraAuthorizationStatus())
                return;
            MediaPicker::current().takePicture(host, [draft, reload](const QImage &picture) {
                // A null picture, such as a cancelled capture, changes nothing and does not reload
                // the row.
                if (picture.isNull())
                    return;
                appendPicture(draft, picture);
                MediaPicker::current().saveToAlbum(picture);
                reload();
            });
        } else if (index == 1) {
            if (!CameraHelper::checkPhotoLibraryAuthorizationStatus())
                return;
            // How many more pictures the draft can take. For example, 3 already in the draft leave
            // MaxPictures - 3.
            const int room = ImagesPickerCell::MaxPictures - int(draft->pickerImages.size());
            MediaPicker::current().pickPhotos(host, room, [draft, reload](const QList<PhotoAsset> &photos) {
                if (photos.isEmpty())
                    return;
                for (const PhotoAsset &asset : photos) {
                    const QImage picture = ImageCommon::fullResolutionImageFromALAsset(asset);
                    // Assets that yield no image are skipped, but the row still reloads once for
                    // the batch.
                    if (!picture.isNull())
                        appendPicture(draft, picture);
                }
                reload();
            });
        }
    });
    sheet->showIn(form);
}

}
