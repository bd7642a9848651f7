/*
 * Keeps pictures as files in a cache folder. A downloaded picture's file is named by the MD5 hex
 * of its address, and a fitted JPEG gets a random name. Address lookups end in download, which
 * runs the fetch and the atomic write on the network queue. It then returns to the main queue to
 * post the notification, stop the loading frames and set the picture on the view, if the view
 * still exists. A failed download leaves an empty "_nonedata" marker beside the target path and
 * reports NoneDataPath instead of the file.
 */
#include "ui/ImageSaveHelper.h"

#include "net/HttpTransport.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UniqueFile.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "ui/UiPictures.h"
#include "utils/FileExistUtil.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>

#include <cmath>

namespace {

void postFileName(const QString &path)
{
    // Posted with no sender; listeners read the path under FileNameKey.
    NotificationCenter::instance().post(ImageSaveHelper::Notification, nullptr,
                                        {{ImageSaveHelper::FileNameKey, path}});
}

// Whether the address reached a picture: only a successful reply with a body counts, so an
// error page is never stored as the picture.
bool fetch(const QUrl &url, QByteArray *body)
{
    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.method = "GET";
    request.kind = HttpRequest::Kind::Picture;
    const HttpResponse response = HttpTransport::perform(request);
    // A transport failure, a status outside 200–299 or an empty body all count as no picture.
    if (!response.ok || response.status < 200 || response.status > 299 || response.body.isEmpty())
        return false;
    *body = response.body;
    return true;
}

}

QString ImageSaveHelper::cacheFolder() { return DataFolders::cachesFile(QStringLiteral("ImageCaches")); }

QString ImageSaveHelper::parserStr(const QString &address)
{
    // Hex MD5 always yields 32 hex characters, so slashes or queries in the address never reach
    // the file system, and equal addresses hit the same file.
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool ImageSaveHelper::isExistFile(const QString &path)
{
    const QFileInfo info(path);
    // Without the folder test, a directory at the path would count as a cache hit.
    return info.exists() && !info.isDir();
}

QList<QPixmap> ImageSaveHelper::loadingFrames()
{
    QList<QPixmap> frames;
    for (const char *name : {"001", "002", "003", "004", "005", "006", "007", "008", "009", "012", "011", "012"})
        frames << UiPictures::named(QString::fromLatin1(name) + QStringLiteral(".png"));
    return frames;
}

QString ImageSaveHelper::pathFor(const QString &address) { return cacheFolder() + u'/' + parserStr(address); }

QString ImageSaveHelper::cachedOrDownload(const QString &address, QWidget *view, bool animate)
{
    const QString path = pathFor(address);
    // A hit posts synchronously, before the caller even receives the path.
    if (isExistFile(path)) {
        postFileName(path);
        return path;
    }
    // Percent-encodes everything outside the listed delimiters, such as spaces or non-ASCII, so
    // fromEncoded gets a valid URL while the address keeps its structure. The empty return tells
    // the caller the file is still on its way.
    download(QUrl::fromEncoded(QUrl::toPercentEncoding(address, "!#$&'()*+,/:;=?@[]~")), path, view, animate);
    return {};
}

QString ImageSaveHelper::saveImageForStr(const QString &address, ImageView *orgImgView)
{
    return cachedOrDownload(address, orgImgView, true);
}

QString ImageSaveHelper::saveImageForStrOrgView(const QString &address, QWidget *orgView)
{
    return cachedOrDownload(address, orgView, false);
}

QString ImageSaveHelper::saveImageForUrl(const QUrl &url, ImageView *orgImgView)
{
    // Keyed on the URL's string form, so this shares a file with the string entry points only when
    // both texts are equal.
    const QString path = pathFor(url.toString());
    if (isExistFile(path))
        return path;
    saveImage(url, path, orgImgView);
    return path;
}

QString ImageSaveHelper::saveImage(const QUrl &url, const QString &fileName, ImageView *orgImgView)
{
    return download(url, fileName, orgImgView, true);
}

QString ImageSaveHelper::saveImageOrgView(const QUrl &url, const QString &fileName, QWidget *orgView)
{
    return download(url, fileName, orgView, false);
}

QString ImageSaveHelper::download(const QUrl &url, const QString &fileName, QWidget *view, bool animate)
{
    if (url.isEmpty())
        return fileName;
    auto *imageView = qobject_cast<ImageView *>(view);
    if (animate && imageView) {
        imageView->setAnimationImages(loadingFrames(), AnimationCycleMs);
        imageView->startAnimating();
    }
    // The guard turns null if the view is deleted while the download runs, so the main-queue step
    // never touches a dead widget.
    QPointer<QWidget> guard(view);
    Dispatch::network([url, fileName, guard, animate] {
        QByteArray body;
        // The write is skipped when the fetch fails, and is atomic so a reader never sees half a
        // file.
        bool stored = fetch(url, &body) && FileExistUtil::writeFileAtomically(fileName, body);
        QString result = fileName;
        if (!stored) {
            // The marker is created empty; a failure to open it is ignored.
            QFile marker(fileName + NoneDataSuffix);
            if (marker.open(QIODevice::WriteOnly))
                marker.close();
            result = NoneDataPath;
        }
        Dispatch::main([guard, animate, stored, result] {
            // Posted before the view check, so listeners hear of each finished download even when
            // its view is gone.
            postFileName(result);
            QWidget *view = guard.data();
            if (!view)
                return;
            auto *imageView = qobject_cast<ImageView *>(view);
            if (animate && imageView)
                imageView->stopAnimating();
            if (!stored)
                return;
            // Loaded from the file just written, on the main queue.
            const QPixmap picture(result);
            if (imageView) {
                imageView->setImage(picture);
            } else if (auto *button = qobject_cast<Button *>(view); button && !animate) {
                for (auto state : {Button::Normal, Button::Highlighted, Button::Selected})
                    button->setImage(picture, state);
            }
        });
    });
    return fileName;
}

QString ImageSaveHelper::saveImageForNSData(const QImage &image, QSize maxSize)
{
    if (image.isNull())
        return {};
    // Only exactly 0 x 0 selects the default box.
    const QSize box = maxSize == QSize(0, 0) ? DefaultBox : maxSize;
    QImage picture = image;
    const float w = float(image.width()), h = float(image.height());
    const float bw = float(box.width()), bh = float(box.height());
    if (h > bh || w > bw) {
        // The wider ratio decides which side is bound. Example: 1000 x 500 in 320 x 480 has 2 >
        // 0.667, giving 320 x 160. 640 x 960 has equal ratios, so it takes the height branch: 320
        // x 480.
        const QSizeF fitted = w / h > bw / bh ? QSizeF(bw, h * bw / w) : QSizeF(w * bh / h, bh);
        const QSize bitmap(int(std::ceil(fitted.width())), int(std::ceil(fitted.height())));
        picture = QImage(bitmap, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // JPEG keeps no alpha, so transparent areas of a resized picture get a white backing.
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), fitted), image, QRectF(image.rect()));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded at quality 100; an encoding failure returns an empty text.
    if (!picture.save(&buffer, "JPEG", 100))
        return {};
    // The name is a random signed 32-bit number, so it may start with a minus sign, e.g.
    // "-12345.jpg".
    return UniqueFile::write(cacheFolder(), [] {
        return QStringLiteral("%1.jpg").arg(qint32(QRandomGenerator::global()->generate()));
    }, jpeg);
}
