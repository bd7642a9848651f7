/*
 * Writes picture pairs (a full copy and a small copy) into the upload caches folder, and maps
 * between the names stored in tip-off rows and paths in that folder. writeCamera and writeAlbum
 * encode both copies in memory first. cpfWritePair then claims a fresh random name for the full
 * copy and creates the small copy beside it with an exclusive create. storedName turns a full path
 * into the bare file name a row keeps, and resolve turns a stored value back into a path directly
 * under the folder, refusing symbolic links. The two removal functions delete only paths that pass
 * those checks.
 */
#include "participation/ComplainsPictureFiles.h"

#include "platform/core/DataFolders.h"
#include "platform/core/UniqueFile.h"
#include "utils/FileExistUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>

namespace ComplainsPictureFiles {

namespace {

QByteArray cpfEncode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array means failure: a null image and a failed save both give {}, which
    // cpfWritePair refuses.
    if (image.isNull() || !image.save(&buffer, format, quality))
        return {};
    return bytes;
}

// Drawn into the square as it is: the aspect ratio is not kept.
QImage cpfSquare(const QImage &image, int side)
{
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Writes both copies under one fresh random name; an empty entry when either cannot be written.
Entry cpfWritePair(const QByteArray &full, const QByteArray &small, const QString &extension)
{
    // Encoding has already happened before any file exists, so a failed encode leaves nothing on
    // disk.
    if (full.isEmpty() || small.isEmpty())
        return {};
    FileExistUtil::checkComplainsImageCache();
    const QString folder = uploadFolder();
    // Up to eight names are tried. After that, or on any write failure, the result is an empty
    // entry.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString fullPath = UniqueFile::write(folder, [&] {
            // The cast to qint32 makes the number print signed, e.g. 3000000000 prints as
            // -1294967296.
            return QStringLiteral("%1.%2").arg(qint32(QRandomGenerator::global()->generate())).arg(extension);
        }, full);
        if (fullPath.isEmpty())
            return {};
        const QString smallPath = smallCopyPath(fullPath);
        QFile claim(smallPath);
        // NewOnly fails when the small name already exists, so a leftover small copy is never
        // overwritten. The empty claimed file is then replaced through QSaveFile's commit.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            claim.close();
            QSaveFile out(smallPath);
            if (out.open(QIODevice::WriteOnly) && out.write(small) == small.size() && out.commit())
                return {fullPath, smallPath};
            // Both files are removed, so a half-written pair never stays behind.
            QFile::remove(smallPath);
            QFile::remove(fullPath);
            return {};
        }
        // A small copy of that name is left over from an earlier picture: try another name.
        QFile::remove(fullPath);
    }
    return {};
}

QString cpfCanonicalFolder()
{
    // canonicalFilePath is empty when the folder does not exist; in that case the cleaned folder
    // path is compared instead.
    const QString canonical = QFileInfo(uploadFolder()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(uploadFolder()) : canonical;
}

}

QString uploadFolder() { return DataFolders::cachesFile(QStringLiteral("upload")); }

Entry writeCamera(const QImage &picture)
{
    return cpfWritePair(cpfEncode(picture, "JPEG", 100), cpfEncode(picture, "JPEG", kCameraSmallQuality),
                        QStringLiteral("jpeg"));
}

Entry writeAlbum(const QString &sourcePath)
{
    QImageReader reader(sourcePath);
    // setAutoTransform applies the image's stored orientation, so both squares come out upright.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The format comes from content detection and is lowercased, so a misleading extension does
    // not change the branch below.
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // PNG quality -1 leaves the encoder's default. JPEG squares are written at quality 100, while
    // the camera's small copy uses kCameraSmallQuality.
    if (format == "png")
        return cpfWritePair(cpfEncode(cpfSquare(image, kAlbumFullSide), "PNG", -1),
                            cpfEncode(cpfSquare(image, kAlbumSmallSide), "PNG", -1), QStringLiteral("png"));
    // Pictures of other formats would otherwise be stored without a file and never sent.
    return cpfWritePair(cpfEncode(cpfSquare(image, kAlbumFullSide), "JPEG", 100),
                        cpfEncode(cpfSquare(image, kAlbumSmallSide), "JPEG", 100), QStringLiteral("jpeg"));
}

QString smallCopyPath(const QString &fullPath)
{
    // With no '/', lastIndexOf gives -1 and the prefix is empty, so 'a.jpeg' becomes
    // 'small_a.jpeg'. '/c/up/a.jpeg' becomes '/c/up/small_a.jpeg'.
    const qsizetype slash = fullPath.lastIndexOf(u'/');
    return fullPath.left(slash + 1) + QStringLiteral("small_") + fullPath.mid(slash + 1);
}

std::optional<QString> storedName(const QString &fullPath)
{
    if (fullPath.isEmpty())
        return std::nullopt;
    const QFileInfo info(fullPath);
    if (!FileExistUtil::isPlainFileName(info.fileName()))
        return std::nullopt;
    // The parent directory is compared in canonical form, so a path reaching the folder through a
    // link or '..' still matches. A parent that does not exist canonicalises to empty and is
    // refused.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (dir.isEmpty() || dir != cpfCanonicalFolder())
        return std::nullopt;
    return info.fileName();
}

std::optional<QString> resolve(const std::optional<QString> &stored)
{
    // A value stored as the text "(null)" is treated like no value at all.
    if (!stored || stored->isEmpty() || *stored == QLatin1String("(null)"))
        return std::nullopt;
    // The store hands a plain name back joined to the documents folder.
    const QFileInfo info(QDir::cleanPath(*stored));
    const QString name = info.fileName();
    if (!FileExistUtil::isPlainFileName(name) || name.startsWith(u'.'))
        return std::nullopt;
    // Three parents are accepted: the documents folder, the upload folder as written, or any
    // directory that resolves to the upload folder. Whichever matched, the returned path is
    // rebuilt under the upload folder from the name alone.
    const QString dir = QDir::cleanPath(info.absolutePath());
    if (dir != QDir::cleanPath(DataFolders::documents()) && dir != QDir::cleanPath(uploadFolder())
        && QFileInfo(dir).canonicalFilePath() != cpfCanonicalFolder())
        return std::nullopt;
    const QString path = uploadFolder() + u'/' + name;
    // A link inside the folder that points elsewhere is refused as well.
    const QFileInfo target(path);
    if (target.isSymLink())
        return std::nullopt;
    return path;
}

void removeEntryFiles(const Entry &entry)
{
    // Only files lying directly in the upload folder are deleted. For the full copy, the small
    // copy derived from it is removed too, even when thumbImgPath itself was refused.
    for (const QString &path : {entry.fullImgPath, entry.thumbImgPath}) {
        const std::optional<QString> name = storedName(path);
        if (!name)
            continue;
        const QString inFolder = uploadFolder() + u'/' + *name;
        if (QFileInfo(inFolder).isSymLink())
            continue;
        QFile::remove(inFolder);
        if (path == entry.fullImgPath)
            QFile::remove(smallCopyPath(inFolder));
    }
}

void removeFilesOf(const QList<ContributionTask> &tasks)
{
    for (const ContributionTask &task : tasks) {
        // Stored values that resolve to nothing are skipped. Removing a small copy that is missing
        // simply fails without effect.
        if (const auto path = resolve(task.filepath)) {
            QFile::remove(*path);
            QFile::remove(smallCopyPath(*path));
        }
    }
}

}
