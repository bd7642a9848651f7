#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

// One picked picture of a submission draft and how far its upload got. The picture grid reads
// the state on the main thread while a send moves it on a worker, hence the atomic.
class PickerImage
{
public:
    enum UploadState : qint64 {
        NotSent = 0,   // picked, never tried
        Uploading = 1, // a send is uploading it now
        Uploaded = 2,  // stored on the server; `imageStr` holds its path
        Failed = 3,    // given up by the last send; the next send tries it again
    };

    static std::shared_ptr<PickerImage> pickerImageWithImage(const QImage &image);

    QImage image;
    std::atomic<qint64> uploadState{NotSent};
    // The server path of the stored picture. Written by the send's worker before it hands the
    // result to the main thread; read by the next send.
    QString imageStr;
};

using PickerImagePtr = std::shared_ptr<PickerImage>;
