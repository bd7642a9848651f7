#pragma once

#include "platform/core/PhotoLibrary.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>


// The camera and the photo library as the forms use them: take one picture, pick several photos,
// write a picture to the album. The pickers show over the window of `host` (the app window when
// null) and go away by themselves once they answered.
class MediaPicker
{
public:
    // The picture as taken; a null picture when the reader cancelled.
    using PictureDone = std::function<void(const QImage &picture)>;
    // The chosen photos in the order they were chosen; none when the reader cancelled.
    using PhotosDone = std::function<void(const QList<PhotoAsset> &photos)>;

    virtual ~MediaPicker() = default;
    virtual bool isCameraAvailable() const = 0;
    virtual void takePicture(QWidget *host, PictureDone done) = 0;
    // Photos only, several at once, never more than `maxCount`.
    virtual void pickPhotos(QWidget *host, int maxCount, PhotosDone done) = 0;
    // A picker that "完成" leaves on screen: the caller works on the chosen photos under its own
    // progress overlay on `view`, then close() takes the picker away. `view` is null where there
    // is no picker to lay anything on (cancelled: it has gone already).
    struct OpenPicker
    {
        QPointer<QWidget> view;
        std::function<void()> close;
    };
    using PhotosKept = std::function<void(const QList<PhotoAsset> &photos, const OpenPicker &picker)>;

    // The same with a bar under the photos: "全选" chooses every photo up to `maxCount`, "全不选"
    // takes the whole choice back; the picker stays open after "完成" until closed.
    virtual void pickPhotosWithSelectAll(QWidget *host, int maxCount, PhotosKept done) = 0;
    virtual bool saveToAlbum(const QImage &picture) = 0;

    static MediaPicker &current();
    // Installs `picker` (not owned); nullptr restores the desktop one.
    static void setCurrent(MediaPicker *picker);
};

// The desktop: the camera through QtMultimedia, the photo library and the album as one folder.
class DesktopMediaPicker : public MediaPicker
{
public:
    bool isCameraAvailable() const override;
    void takePicture(QWidget *host, PictureDone done) override;
    void pickPhotos(QWidget *host, int maxCount, PhotosDone done) override;
    void pickPhotosWithSelectAll(QWidget *host, int maxCount, PhotosKept done) override;
    bool saveToAlbum(const QImage &picture) override;
};

// Records what was asked; the test answers through the kept callbacks.
class FakeMediaPicker : public MediaPicker
{
public:
    bool cameraAvailable = true;
    int cameraShown = 0;
    int libraryShown = 0;
    int lastMaxCount = -1;
    bool lastSelectAllBar = false;
    PictureDone pendingPicture;
    PhotosDone pendingPhotos;
    int pickerClosed = 0;
    QList<QImage> album;

    bool isCameraAvailable() const override { return cameraAvailable; }
    void takePicture(QWidget *, PictureDone done) override
    {
        ++cameraShown;
        pendingPicture = std::move(done);
    }
    void pickPhotos(QWidget *, int maxCount, PhotosDone done) override
    {
        ++libraryShown;
        lastMaxCount = maxCount;
        lastSelectAllBar = false;
        pendingPhotos = std::move(done);
    }
    // Answered through pendingPhotos as well; the picker it stands for has no view, and each close
    // is counted.
    void pickPhotosWithSelectAll(QWidget *host, int maxCount, PhotosKept done) override
    {
        pickPhotos(host, maxCount, [this, done = std::move(done)](const QList<PhotoAsset> &photos) {
            done(photos, OpenPicker{nullptr, [this] { ++pickerClosed; }});
        });
        lastSelectAllBar = true;
    }
    bool saveToAlbum(const QImage &picture) override
    {
        album << picture;
        return true;
    }
};
