#include "platform/ui/MoviePlayer.h"

#include "platform/core/Dispatch.h"
#include "platform/core/MediaBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <mutex>

namespace {

// The players' threads that have not ended yet (main thread only).
QList<QPointer<QThread>> &runningThreads()
{
    static QList<QPointer<QThread>> threads;
    return threads;
}

}

// What the player's threads hand to the main thread.
struct MoviePlayer::Shared
{
    MoviePlayer *owner = nullptr; // read and cleared on the main thread only

    std::mutex mutex;
    QVideoFrame newest;       // the newest picture not shown yet
    bool pictureSent = false; // a call to show it is on its way

    // Runs `tell` with the player on the main thread, unless the player is gone by then.
    static void post(const std::shared_ptr<Shared> &shared, std::function<void(MoviePlayer &)> tell)
    {
        Dispatch::main([shared, tell = std::move(tell)] {
            if (shared->owner)
                tell(*shared->owner);
        });
    }
};

// The player and all of Qt's media objects, on the player's thread.
class MoviePlayer::Worker : public QObject
{
public:
    // Takes the source now, so that it goes with the worker even if the player never starts.
    Worker(std::shared_ptr<Shared> shared, QIODevice *source) : m_shared(std::move(shared)), m_source(source) {}
    ~Worker() override
    {
        // The player goes first: it stops its own threads, which may be reading the source.
        delete m_player;
        delete m_source;
    }

    void start()
    {
        // Qt stops the program making a player that lacks these; looked at here, off the main
        // thread, since finding out loads the back end.
        if (!MediaBackend::missingParts().isEmpty()) {
            fail(Failure::MissingPart);
            return;
        }
        m_player = new QMediaPlayer;
        // A back end that cannot make a player gives one that has nothing to play with.
        if (!m_player->isAvailable()) {
            fail(Failure::MissingPart);
            return;
        }
        Shared::post(m_shared, [](MoviePlayer &player) { emit player.ready(); });
        // Qt 6.4's FFmpeg player crashes playing sound where there is no sound device (no sound
        // server): there the video plays without sound.
        if (!QMediaDevices::defaultAudioOutput().isNull())
            m_player->setAudioOutput(new QAudioOutput(m_player));
        auto *sink = new QVideoSink(m_player);
        // Pictures come on the player's rendering thread; only the newest waits for the main one.
        const std::shared_ptr<Shared> shared = m_shared;
        connect(sink, &QVideoSink::videoFrameChanged, sink, [shared](const QVideoFrame &frame) {
            if (!frame.isValid())
                return;
            {
                std::lock_guard lock(shared->mutex);
                shared->newest = frame;
                if (shared->pictureSent)
                    return;
                shared->pictureSent = true;
            }
            Shared::post(shared, [shared](MoviePlayer &player) {
                QVideoFrame newest;
                {
                    std::lock_guard lock(shared->mutex);
                    newest = std::exchange(shared->newest, QVideoFrame());
                    shared->pictureSent = false;
                }
                player.show(newest);
            });
        }, Qt::DirectConnection);
        m_player->setVideoOutput(sink);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [shared](QMediaPlayer::MediaStatus status) {
            Shared::post(shared, [status](MoviePlayer &player) { player.tellStatus(status); });
        });
        connect(m_player, &QMediaPlayer::positionChanged, this, [shared](qint64 ms) {
            Shared::post(shared, [ms](MoviePlayer &player) { player.tellPosition(ms); });
        });
        connect(m_player, &QMediaPlayer::durationChanged, this, [shared](qint64 ms) {
            Shared::post(shared, [ms](MoviePlayer &player) { player.m_duration = ms; });
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { fail(Failure::Unreadable); });
        // Opens the source here, reading what the opening needs, however long its bytes take.
        m_player->setSourceDevice(m_source);
        m_player->play();
    }

    void setPosition(qint64 ms)
    {
        if (m_player)
            m_player->setPosition(ms);
    }

private:
    void fail(Failure failure)
    {
        Shared::post(m_shared, [failure](MoviePlayer &player) { emit player.failed(failure); });
    }

    std::shared_ptr<Shared> m_shared;
    QMediaPlayer *m_player = nullptr;
    QIODevice *m_source = nullptr;
};

MoviePlayer::MoviePlayer(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

MoviePlayer::~MoviePlayer()
{
    m_shared->owner = nullptr;
    if (m_thread)
        m_thread->quit(); // the worker and the thread go once the thread's loop has ended
}

void MoviePlayer::setVideoOutput(QVideoSink *pictures) { m_output = pictures; }

void MoviePlayer::play(std::unique_ptr<QIODevice> source)
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("movie player"));
    source->moveToThread(m_thread);
    m_worker = new Worker(m_shared, source.release());
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    // A thread still ending when the program ends is waited for, not cut off mid-way.
    static const bool joinedAtExit = [] {
        qAddPostRoutine([] { finishAll(); });
        return true;
    }();
    Q_UNUSED(joinedAtExit);
    runningThreads().removeAll(nullptr);
    runningThreads().append(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->start(); }, Qt::QueuedConnection);
}

void MoviePlayer::setPosition(qint64 ms)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, ms] { worker->setPosition(ms); }, Qt::QueuedConnection);
}

void MoviePlayer::tellStatus(QMediaPlayer::MediaStatus status)
{
    m_status = status;
    emit mediaStatusChanged(status);
}

void MoviePlayer::tellPosition(qint64 ms)
{
    m_position = ms;
    emit positionChanged(ms);
}

void MoviePlayer::show(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    if (m_output)
        m_output->setVideoFrame(frame);
    if (++m_shown == 1)
        emit firstPicture();
}

int MoviePlayer::threadsRunning()
{
    return int(std::count_if(runningThreads().begin(), runningThreads().end(),
                             [](const QPointer<QThread> &thread) { return thread && !thread->isFinished(); }));
}

void MoviePlayer::finishAll(int waitMs)
{
    for (const QPointer<QThread> &thread : std::as_const(runningThreads())) {
        if (!thread)
            continue;
        thread->quit();
        thread->wait(waitMs);
    }
}
