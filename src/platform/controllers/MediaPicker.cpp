/*
 * Chooses the picker the app uses, either an installed one or a static desktop one. It implements
 * the desktop picker by opening a camera panel or the photo library panel over the host's window.
 */
#include "platform/controllers/MediaPicker.h"

#include "platform/controllers/CameraCaptureView.h"
#include "platform/controllers/PhotoLibraryPicker.h"

#include <QCameraDevice>
#include <QMediaDevices>

#include <memory>

namespace {
MediaPicker *g_currentMediaPicker = nullptr;
}

MediaPicker &MediaPicker::current()
{
    static DesktopMediaPicker desktop;
    return g_currentMediaPicker ? *g_currentMediaPicker : desktop;
}

void MediaPicker::setCurrent(MediaPicker *picker) { g_currentMediaPicker = picker; }

bool DesktopMediaPicker::isCameraAvailable() const { return !QMediaDevices::videoInputs().isEmpty(); }

void DesktopMediaPicker::takePicture(QWidget *host, PictureDone done)
{
    auto *view = new CameraCaptureView(std::move(done));
    view->showIn(host);
}

void DesktopMediaPicker::pickPhotos(QWidget *host, int maxCount, PhotosDone done)
{
    auto *picker = new PhotoLibraryPicker(PhotoLibrary::photos(), maxCount, std::move(done));
    picker->showIn(host);
}

void DesktopMediaPicker::pickPhotosWithSelectAll(QWidget *host, int maxCount, PhotosKept done)
{
    // The callback needs the picker it lives in, which does not exist yet when the callback is
    // built; the shared pointer is filled just after.
    auto made = std::make_shared<QPointer<PhotoLibraryPicker>>();
    auto *picker = new PhotoLibraryPicker(PhotoLibrary::photos(), maxCount,
                                          [made, done = std::move(done)](const QList<PhotoAsset> &photos) {
        // An empty choice is a cancel, so no open picker is handed over.
        const QPointer<PhotoLibraryPicker> open = photos.isEmpty() ? nullptr : *made;
        done(photos, OpenPicker{open.data(), [open] {
                                    if (open)
                                        open->dismiss();
                                }});
    }, true);
    picker->setStaysOpenOnDone(true);
    *made = picker;
    picker->showIn(host);
}

// Succeeds when the library's save returns something non-empty.
bool DesktopMediaPicker::saveToAlbum(const QImage &picture) { return !PhotoLibrary::saveToAlbum(picture).isEmpty(); }
