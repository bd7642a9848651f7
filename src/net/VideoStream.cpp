/*
 * Exposes a download as a fixed-length, seekable, read-only device whose reads pass to the
 * download at the current position.
 */
#include "net/VideoStream.h"

#include "net/VideoDownload.h"

VideoStream::VideoStream(std::shared_ptr<VideoDownload> download, QObject *parent)
    : QIODevice(parent), m_download(std::move(download)), m_size(qMax<qint64>(0, m_download->progress().length))
{
}

VideoStream::~VideoStream() = default;

qint64 VideoStream::size() const { return m_size; }

qint64 VideoStream::readData(char *data, qint64 maxSize)
{
    // The size comes from the download's length at construction; an unknown length gives size 0,
    // so every read returns 0.
    const qint64 want = qMin(maxSize, m_size - pos());
    if (want <= 0)
        return 0;
    return m_download->read(pos(), data, want);
}
