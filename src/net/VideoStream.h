#pragma once

#include <QIODevice>

#include <memory>

class VideoDownload;

// A video download read as a file of the length it will have: a player opens it while the rest
// is still coming, and a read of bytes yet to come waits for them on the reader's thread (the
// player's own, never the main thread). Open it only once the download's size is known.
class VideoStream : public QIODevice
{
    Q_OBJECT
public:
    explicit VideoStream(std::shared_ptr<VideoDownload> download, QObject *parent = nullptr);
    ~VideoStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<VideoDownload> m_download;
    qint64 m_size = 0;
};
