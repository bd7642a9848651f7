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

#include <ctime>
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

// The device holds BufferMs: fed this often, it never runs dry, and the thread wakes little.
constexpr int kFeedEveryMs = 25;
// How often the time heard is told while the sound plays.
constexpr qint64 kTellEveryUs = 50000;

qint64 monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}

// Lives on the sound thread: the device, the sound waiting for room in it, and which time of the
// video each byte handed to the device is.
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
            m_sink->setBufferSize(qsizetype(VideoWire::SoundFormat::bytesFor(VideoSound::BufferMs)));
            m_io = m_sink->start();
        }
        m_feed->setInterval(kFeedEveryMs);
        connect(m_feed, &QTimer::timeout, this, &VideoSoundWorker::feed);
        if (m_io)
            m_feed->start();
        else
            m_sink.reset();
        emit deviceFound(m_io != nullptr);
        if (!m_io)
            emit off();
    }
    void play(const QByteArray &pcm, qint64 positionMs)
    {
        open();
        if (!m_io)
            return;
        // A process that sends more than playing can take loses what does not fit.
        if (m_pendingBytes + pcm.size() > VideoWire::SoundFormat::bytesFor(VideoSound::MostPendingMs))
            return;
        m_pending.push_back({pcm, positionMs});
        m_pendingBytes += pcm.size();
        m_cameAtUs = monotonicUs();
        feed();
    }
    void setPaused(bool paused)
    {
        m_paused = paused;
        m_movedAtUs = monotonicUs();
        // A device that stands still would hold this thread until it moves again.
        if (!m_io || m_stalled)
            return;
        if (paused)
            m_sink->suspend();
        else
            m_sink->resume();
    }
    void flush(quint32 generation)
    {
        m_generation = generation;
        restart();
    }
    void finish()
    {
        m_finishing = true;
        // Nothing plays without a device, or on one that stands still.
        if (!m_io || m_stalled) {
            done();
            return;
        }
        // What is left plays out, or this long passes (a device that stopped playing).
        const qint64 left = VideoWire::SoundFormat::msFor(m_pendingBytes) + VideoSound::BufferMs * 3;
        QTimer::singleShot(int(left), this, [this] { done(); });
        feed();
    }
    void close()
    {
        m_feed->stop();
        if (m_io)
            m_sink->stop();
        deleteLater();
    }

signals:
    void deviceFound(bool found);
    void heard(qint64 positionMs, qint64 monotonicUs, quint32 generation);
    void off();
    void drained();

private:
    struct Piece
    {
        QByteArray pcm;
        qint64 positionMs = 0;
    };
    // Where a piece starts among the bytes handed to the device since it started.
    struct Mark
    {
        qint64 byte = 0;
        qint64 positionMs = 0;
    };

    // The device starts again, empty, and waits for enough sound to play without a break.
    void restart()
    {
        m_pending.clear();
        m_pendingBytes = 0;
        m_taken = 0;
        m_marks.clear();
        m_written = 0;
        m_played = 0;
        m_playing = false;
        m_stalled = false;
        m_movedAtUs = monotonicUs();
        if (m_io) {
            m_sink->stop();
            m_io = m_sink->start();
            if (m_io && m_paused)
                m_sink->suspend();
            if (!m_io)
                gone();
        }
    }
    // The device has gone (its server went): the rest plays without sound.
    void gone()
    {
        m_io = nullptr;
        m_feed->stop();
        m_pending.clear();
        m_pendingBytes = 0;
        emit off();
        done();
    }
    void feed()
    {
        if (!m_io)
            return;
        // Qt closes a sink whose server has gone.
        if (m_sink->state() == QAudio::StoppedState) {
            gone();
            return;
        }
        const qint64 wanted = VideoWire::SoundFormat::bytesFor(VideoSound::PrebufferMs);
        if (!m_playing && !m_paused
            && (m_pendingBytes >= wanted
                || (m_pendingBytes > 0
                    && (m_finishing || monotonicUs() - m_cameAtUs >= VideoSound::PrebufferWaitMs * 1000)))) {
            // Standing still is counted from here.
            m_playing = true;
            m_movedAtUs = monotonicUs();
        }
        while (m_playing && !m_stalled && !m_pending.empty()) {
            const Piece &piece = m_pending.front();
            const qint64 room = m_sink->bytesFree();
            const qint64 part = qMin<qint64>(room, piece.pcm.size() - m_taken);
            if (part <= 0)
                break;
            const qint64 written = m_io->write(piece.pcm.constData() + m_taken, part);
            if (written <= 0)
                break;
            if (m_taken == 0)
                m_marks.push_back({m_written, piece.positionMs});
            m_taken += written;
            m_written += written;
            if (m_taken == piece.pcm.size()) {
                m_pendingBytes -= piece.pcm.size();
                m_pending.pop_front();
                m_taken = 0;
            }
        }
        tellHeard();
        if (m_finishing && ((m_pending.empty() && m_played >= m_written) || m_stalled))
            done();
    }
    // Says which time of the video has reached the speaker: what the device has played, its
    // server's latency taken off (Qt's processedUSecs for PulseAudio: the server's read index
    // less its sink's latency, moved on by the time since the server said so, never past what was
    // written). Only while it moves: a device that has run dry says nothing, and one that takes
    // none of the sound waiting for it stands still.
    void tellHeard()
    {
        if (!m_playing || m_paused)
            return;
        const qint64 frames = m_sink->processedUSecs() * VideoWire::SoundFormat::Rate / 1000000;
        const qint64 now = monotonicUs();
        const qint64 played = qMin(frames * VideoWire::SoundFormat::BytesPerFrame, m_written);
        if (played <= m_played) {
            if (!m_stalled && !m_pending.empty() && now - m_movedAtUs >= VideoSound::StallMs * 1000) {
                m_stalled = true;
                emit off();
            }
            return;
        }
        m_played = played;
        m_movedAtUs = now;
        if (m_stalled) {
            // It moves again: what it held is old; it starts afresh with the sound that comes.
            restart();
            return;
        }
        while (m_marks.size() > 1 && m_marks[1].byte <= played)
            m_marks.pop_front();
        if (m_marks.empty() || now - m_toldAtUs < kTellEveryUs)
            return;
        m_toldAtUs = now;
        const Mark &mark = m_marks.front();
        emit heard(mark.positionMs + VideoWire::SoundFormat::msFor(played - mark.byte), now, m_generation);
    }
    void done()
    {
        if (!m_finishing)
            return;
        m_finishing = false;
        emit drained();
    }

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_io = nullptr; // the sink's, while it plays
    QTimer *m_feed;
    std::deque<Piece> m_pending;
    qint64 m_pendingBytes = 0;
    qint64 m_taken = 0;
    std::deque<Mark> m_marks;
    qint64 m_written = 0; // handed to the device since it started
    qint64 m_played = 0;  // of which it has played
    qint64 m_cameAtUs = 0;
    qint64 m_movedAtUs = 0;
    qint64 m_toldAtUs = 0;
    quint32 m_generation = 0;
    bool m_playing = false; // enough has come: it plays
    bool m_stalled = false;
    bool m_paused = false;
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
    connect(worker, &VideoSoundWorker::heard, this, [this](qint64 positionMs, qint64 monotonicUs, quint32 generation) {
        m_device = true;
        emit heard(positionMs, monotonicUs, generation);
    });
    connect(worker, &VideoSoundWorker::off, this, [this] {
        m_device = false;
        emit off();
    });
    connect(worker, &VideoSoundWorker::drained, this, &VideoSound::drained);
}

VideoSound::~VideoSound()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), &VideoSoundWorker::close, Qt::QueuedConnection);
}

void VideoSound::play(const QByteArray &pcm, qint64 positionMs)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), [w = m_worker, pcm, positionMs] { if (w) w->play(pcm, positionMs); },
                                  Qt::QueuedConnection);
}

void VideoSound::setPaused(bool paused)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), [w = m_worker, paused] { if (w) w->setPaused(paused); }, Qt::QueuedConnection);
}

void VideoSound::flush(quint32 generation)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), [w = m_worker, generation] { if (w) w->flush(generation); },
                                  Qt::QueuedConnection);
}

void VideoSound::finish()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), &VideoSoundWorker::finish, Qt::QueuedConnection);
}

#include "VideoSound.moc"
