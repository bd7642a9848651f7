#pragma once

#include "net/models/ContributionTask.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The picture files of the older tip-off form, in the caches folder "upload": each picture as a
// full copy (the one uploaded) and a small copy named "small_" + the full copy's name. Names are
// a random 32-bit number printed signed, claimed by exclusive create so no picture ever takes
// another's place. Tip-offs store the plain file name; a stored path that does not resolve
// inside the folder is refused.
namespace ComplainsPictureFiles {

struct Entry
{
    QString fullImgPath;
    QString thumbImgPath;
    bool isEmpty() const { return fullImgPath.isEmpty(); }
    bool operator==(const Entry &) const = default;
};

constexpr int kAlbumFullSide = 440;
constexpr int kAlbumSmallSide = 210;
constexpr int kCameraSmallQuality = 40;

QString uploadFolder();

// The camera's picture as taken: full JPEG at quality 100 and the small copy at quality 40.
Entry writeCamera(const QImage &picture);
// A library photo, its format told by its content: PNG gives two PNG squares (440 and 210),
// JPEG or any other decodable picture two JPEG squares at full quality (aspect not kept). A file
// that does not decode gives an empty entry.
Entry writeAlbum(const QString &sourcePath);

// "small_" before the last path component.
QString smallCopyPath(const QString &fullPath);

// What a tip-off stores for a picture: its file name in the upload folder; nothing for a path
// outside it.
std::optional<QString> storedName(const QString &fullPath);
// The full path of a stored file, or nothing when it does not lie directly in the upload
// folder (a stored name, or an older row's full path).
std::optional<QString> resolve(const std::optional<QString> &stored);

// Deletes an entry's full copy and small copy; paths outside the folder stay.
void removeEntryFiles(const Entry &entry);
// Deletes the picture files (full and small copy) of the tasks; paths outside the folder stay.
void removeFilesOf(const QList<ContributionTask> &tasks);

}
