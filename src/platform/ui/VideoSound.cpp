#include "platform/ui/VideoSound.h"

#include "platform/media/MediaBackend.h"
#include "platform/media/VideoWire.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>

namespace {

// Every video's sound is fed from one thread, made once and kept for the app's life. Its loop ends
// as the application object goes, before the sound system's own objects do; the app waits for
// that a moment at most.
constexpr int kEndWaitMs = 1000;
QThread *g_soundThread = nullptr;
QThread *soundThread()
{
    if (!g_soundThread) {
        g_soundThread = new QThread;
        g_soundThread->setObjectName(QStringLiteral("video sound"));
        g_soundThread->start();
        qAddPostRoutine([] {
            g_soundThread->quit();
            g_soundThread->wait(kEndWaitMs);
        });
    }
    return g_soundThread;
}

QAudioFormat soundFormat()
{
    QAudioFormat f;
    f.setSampleRate(VideoWire::SoundFormat::Rate);
    f.setChannelCount(VideoWire::SoundFormat::Channels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

constexpr int kFeedEveryMs = 10;

}

// Lives on the sound thread: the device, and the sound waiting for room in it.
class VideoSoundWorker : public QObject
{
    Q_OBJECT
public:
    // The feed's timer is the worker's child, so that it goes to the sound thread with it.
    VideoSoundWorker() : m_feed(new QTimer(this)) {}

    // Opened with the first sound: a video without sound never starts the sound system.
    void open()
    {
        if (m_opened)
            return;
        m_opened = true;
        // Qt stops the program listing the devices of a back end that does not load.
        const bool usable = MediaBackend::missingParts().isEmpty();
        const QAudioDevice device = usable ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
        if (!device.isNull() && device.isFormatSupported(soundFormat())) {
            m_sink = std::make_unique<QAudioSink>(device, soundFormat());
            // A short buffer: the device starts with the first sound, which comes just before
            // its time.
            m_sink->setBufferSize(qsizetype(VideoWire::SoundFormat::bytesFor(VideoSound::BufferMs)));
            m_io = m_sink->start();
        }
        m_feed->setInterval(kFeedEveryMs);
        connect(m_feed, &QTimer::timeout, this, &VideoSoundWorker::feed);
        if (m_io)
            m_feed->start();
        emit deviceFound(m_io != nullptr);
    }
    void play(const QByteArray &pcm)
    {
        open();
        if (!m_io)
            return;
        // A process that sends more than playing can take loses what does not fit.
        if (m_pendingBytes + pcm.size() > VideoWire::SoundFormat::bytesFor(VideoSound::MostPendingMs))
            return;
        m_pending.push_back(pcm);
        m_pendingBytes += pcm.size();
        feed();
    }
    void setPaused(bool paused)
    {
        if (!m_sink)
            return;
        if (paused)
            m_sink->suspend();
        else
            m_sink->resume();
    }
    void flush()
    {
        m_pending.clear();
        m_pendingBytes = 0;
        m_taken = 0;
        if (m_sink) {
            const bool suspended = m_sink->state() == QAudio::SuspendedState;
            m_sink->stop();
            m_io = m_sink->start();
            if (suspended)
                m_sink->suspend();
        }
    }
    void finish()
    {
        m_finishing = true;
        // What is left plays out, or this long passes (a device that stopped playing).
        const qint64 left = VideoWire::SoundFormat::msFor(m_pendingBytes) + VideoSound::BufferMs * 3;
        QTimer::singleShot(int(left), this, [this] { done(); });
        feed();
    }
    void close()
    {
        m_feed->stop();
        if (m_sink)
            m_sink->stop();
        deleteLater();
    }

signals:
    void deviceFound(bool found);
    void drained();

private:
    void feed()
    {
        while (m_io && !m_pending.empty()) {
            const QByteArray &piece = m_pending.front();
            const qint64 room = m_sink->bytesFree();
            const qint64 part = qMin<qint64>(room, piece.size() - m_taken);
            if (part <= 0)
                break;
            const qint64 written = m_io->write(piece.constData() + m_taken, part);
            if (written <= 0)
                break;
            m_taken += written;
            if (m_taken == piece.size()) {
                m_pendingBytes -= piece.size();
                m_pending.pop_front();
                m_taken = 0;
            }
        }
        if (m_finishing && m_pending.empty() && (!m_sink || m_sink->bytesFree() >= m_sink->bufferSize()))
            done();
    }
    void done()
    {
        if (!m_finishing)
            return;
        m_finishing = false;
        emit drained();
    }

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_io = nullptr;
    QTimer *m_feed;
    std::deque<QByteArray> m_pending;
    qint64 m_pendingBytes = 0;
    qint64 m_taken = 0;
    bool m_finishing = false;
    bool m_opened = false;
};

VideoSound::VideoSound(QObject *parent) : QObject(parent)
{
    auto *worker = new VideoSoundWorker;
    worker->moveToThread(soundThread());
    m_worker = worker;
    connect(worker, &VideoSoundWorker::deviceFound, this, [this](bool found) {
        m_device = found;
        emit deviceFound(found);
    });
    connect(worker, &VideoSoundWorker::drained, this, &VideoSound::drained);
}

VideoSound::~VideoSound()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), &VideoSoundWorker::close, Qt::QueuedConnection);
}

void VideoSound::play(const QByteArray &pcm)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), [w = m_worker, pcm] { if (w) w->play(pcm); }, Qt::QueuedConnection);
}

void VideoSound::setPaused(bool paused)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), [w = m_worker, paused] { if (w) w->setPaused(paused); }, Qt::QueuedConnection);
}

void VideoSound::flush()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), &VideoSoundWorker::flush, Qt::QueuedConnection);
}

void VideoSound::finish()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), &VideoSoundWorker::finish, Qt::QueuedConnection);
}

#include "VideoSound.moc"
