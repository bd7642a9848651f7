#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

class ImageView;
class QWidget;

// Pictures kept as files in the caches folder "ImageCaches": downloaded-or-cached pictures by
// address, and pictures fitted into a box and stored as JPEG. Each finished lookup or download
// posts ImageSaveHelperNotif with {"fileName": path}.
class ImageSaveHelper
{
public:
    static inline const QString Notification = QStringLiteral("ImageSaveHelperNotif");
    static inline const QString FileNameKey = QStringLiteral("fileName");
    // What a download that brought no picture answers.
    static inline const QString NoneDataPath = QStringLiteral(":/pictures/nonedata.png");
    static inline const QString NoneDataSuffix = QStringLiteral("_nonedata");
    static constexpr int AnimationCycleMs = 1000;
    static constexpr QSize DefaultBox{320, 480};

    static QString cacheFolder();
    // The file name of an address: one flat name inside the folder, whatever the address holds.
    static QString parserStr(const QString &address);
    // Something is at the path and it is not a folder.
    static bool isExistFile(const QString &path);

    // The cached file of the address, or an empty text while it is being downloaded; the image
    // view (optional) shows the loading frames until the picture arrives.
    static QString saveImageForStr(const QString &address, ImageView *orgImgView = nullptr);
    // The same for a button or an image view, without the loading frames.
    static QString saveImageForStrOrgView(const QString &address, QWidget *orgView);
    // The file of the address, cached or about to be downloaded.
    static QString saveImageForUrl(const QUrl &url, ImageView *orgImgView = nullptr);

    // Downloads `url` into `fileName` off the main thread and answers `fileName` at once.
    static QString saveImage(const QUrl &url, const QString &fileName, ImageView *orgImgView);
    static QString saveImageOrgView(const QUrl &url, const QString &fileName, QWidget *orgView);

    // Fits the picture into the box (0 x 0: 320 x 480), never enlarging it, and stores it as JPEG
    // at full quality under a new name; the path, or an empty text when there is no picture or it
    // could not be stored.
    static QString saveImageForNSData(const QImage &image, QSize maxSize);

    // The twelve loading frames in playing order.
    static QList<QPixmap> loadingFrames();

private:
    static QString pathFor(const QString &address);
    static QString cachedOrDownload(const QString &address, QWidget *view, bool animate);
    static QString download(const QUrl &url, const QString &fileName, QWidget *view, bool animate);
};
