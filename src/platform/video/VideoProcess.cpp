#include "platform/video/VideoProcess.h"

#include "platform/video/SoundOutput.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A picture this late was held up (bytes still coming, a slow start): the clock moves on to it
// rather than racing through the pictures after it.
constexpr qint64 kLateMs = 250;
// Sound goes to the device this far ahead of its time: as much as the device holds.
constexpr qint64 kSoundLeadMs = SoundOutput::BufferMs;
constexpr int kStatusEveryMs = 250;
constexpr size_t kGrowBytes = 16u << 20;

}

VideoProcess::VideoProcess(const Options &options, uint8_t *pictures)
    : m_options(options), m_pictures(pictures), m_lent(options.layout.count, false)
{
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &VideoProcess::present);
    m_status.setInterval(kStatusEveryMs);
    connect(&m_status, &QTimer::timeout, this, &VideoProcess::tellStatus);
}

VideoProcess::~VideoProcess()
{
    if (m_decoder)
        m_decoder->stop();
}

void VideoProcess::start()
{
    m_clock.start();
    peakKb(); // opens what it reads its memory from, now
    m_control = new QSocketNotifier(VideoWire::ControlFd, QSocketNotifier::Read, this);
    connect(m_control, &QSocketNotifier::activated, this, &VideoProcess::readControl);
    send(VideoWire::Hello{VideoWire::Version});
    m_status.start();

    Decoder::Settings settings;
    settings.boxWidth = m_options.layout.boxWidth;
    settings.boxHeight = m_options.layout.boxHeight;
    settings.threads = m_options.threads;
    settings.maxPixels = m_options.maxPixels;
    if (SoundOutput::available()) {
        m_sound = std::make_unique<SoundOutput>();
        settings.sound = m_sound->isOpen();
    }
    m_queue.setAdded([this] { QMetaObject::invokeMethod(this, &VideoProcess::present, Qt::QueuedConnection); });
    m_decoder = std::make_unique<Decoder>(m_file, m_queue, settings);
    m_decoder->start([this](const Decoder::Opened &o) {
        const VideoWire::Opened opened{o.width, o.height, o.durationMs, o.sound ? 1u : 0u};
        QMetaObject::invokeMethod(this, [this, opened] { send(opened); }, Qt::QueuedConnection);
    });
}

void VideoProcess::readControl()
{
    char bytes[VideoWire::MaxMessageBytes + 1];
    for (;;) {
        const ssize_t n = ::recv(VideoWire::ControlFd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            std::_Exit(0); // the app has gone
        const std::optional<VideoWire::Message> message = VideoWire::read(bytes, size_t(n));
        if (!message)
            continue;
        if (const auto *came = std::get_if<VideoWire::Came>(&*message))
            m_file.told(*came);
        else if (const auto *released = std::get_if<VideoWire::Released>(&*message); released && released->slot < m_lent.size())
            m_lent[released->slot] = false;
    }
}

void VideoProcess::send(const VideoWire::Message &message)
{
    const std::vector<char> bytes = VideoWire::write(message);
    for (;;) {
        const ssize_t n = ::send(VideoWire::ControlFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            std::_Exit(0); // the app has gone
        return;
    }
}

void VideoProcess::present()
{
    const qint64 now = m_clock.elapsed();
    const DecodedPicture *next = m_queue.nextPicture();
    if (next && (!m_started || now - (m_base + next->positionMs) > kLateMs)) {
        m_base = now - next->positionMs;
        m_started = true;
    }
    // Pictures whose successor is due already are too late to show.
    while (next) {
        const DecodedPicture *after = m_queue.pictureAfterNext();
        if (!after || m_base + after->positionMs > now)
            break;
        m_queue.popPicture();
        next = m_queue.nextPicture();
    }
    if (next && m_base + next->positionMs <= now) {
        show(m_queue.popPicture());
        next = m_queue.nextPicture();
    }
    feedSound(now);
    if (const std::optional<PlaybackQueue::Outcome> outcome = m_queue.outcome()) {
        const int64_t peak = peakKb();
        switch (*outcome) {
        case PlaybackQueue::Outcome::End: end(VideoWire::Ended{peak}, 0);
        case PlaybackQueue::Outcome::Unreadable: end(VideoWire::Failed{VideoWire::Failed::Unreadable, peak}, 1);
        case PlaybackQueue::Outcome::OutOfMemory: end(VideoWire::Failed{VideoWire::Failed::OutOfMemory, peak}, 1);
        }
    }
    qint64 wait = next ? std::max<qint64>(1, m_base + next->positionMs - now) : -1;
    if (m_sound && m_started)
        wait = wait < 0 ? 20 : std::min<qint64>(wait, 20);
    if (wait >= 0)
        m_next.start(int(std::min<qint64>(wait, 1000)));
}

void VideoProcess::show(DecodedPicture picture)
{
    m_positionMs = picture.positionMs;
    // A picture the app has no slot free for is dropped: the app shows the newest it has.
    uint32_t slot = 0;
    while (slot < m_lent.size() && m_lent[slot])
        ++slot;
    if (slot == m_lent.size())
        return;
    const size_t line = size_t(picture.width) * 4;
    std::memcpy(m_pictures + slot * m_options.layout.slotBytes(), picture.pixels.data(), line * size_t(picture.height));
    m_lent[slot] = true;
    send(VideoWire::Picture{slot, picture.width, picture.height, int32_t(line), picture.positionMs});
    if (++m_shown == 1)
        injectFault();
}

void VideoProcess::feedSound(qint64 now)
{
    if (!m_sound || !m_started)
        return;
    for (;;) {
        if (m_soundLeft.empty()) {
            const DecodedSound *next = m_queue.nextSound();
            if (!next)
                return;
            const qint64 due = m_base + next->positionMs;
            if (due + next->durationMs < now - kSoundLeadMs) {
                m_queue.popSound(); // its time has passed
                continue;
            }
            if (due > now + kSoundLeadMs)
                return;
            if (!m_shown)
                m_positionMs = next->positionMs; // sound alone so far: its time is the video's
            m_soundLeft = std::move(m_queue.popSound()->pcm);
            m_soundTaken = 0;
        }
        // The device takes as much as it has room for: it starts playing once it is full.
        const qint64 room = m_sound->room();
        const qint64 left = qint64(m_soundLeft.size() - m_soundTaken);
        const qint64 part = std::min(room, left);
        if (part <= 0)
            return;
        m_sound->write(m_soundLeft.data() + m_soundTaken, part);
        m_soundTaken += size_t(part);
        if (m_soundTaken == m_soundLeft.size())
            m_soundLeft.clear();
    }
}

void VideoProcess::tellStatus()
{
    send(VideoWire::Status{m_positionMs, m_file.awaiting() ? 1u : 0u, m_shown, peakKb()});
}

void VideoProcess::injectFault()
{
    switch (m_options.fault) {
    case Fault::None: return;
    case Fault::Crash: std::abort();
    case Fault::Hang: ::raise(SIGSTOP); return;
    case Fault::Grow: {
        auto *grow = new QTimer(this);
        connect(grow, &QTimer::timeout, this, [this] {
            void *more = std::malloc(kGrowBytes);
            if (!more)
                end(VideoWire::Failed{VideoWire::Failed::OutOfMemory, peakKb()}, 1);
            std::memset(more, 1, kGrowBytes);
            m_grown.push_back(more);
        });
        grow->start(5);
        return;
    }
    }
}

void VideoProcess::end(const VideoWire::Message &last, int code)
{
    send(last);
    // Nothing is left to tidy: what the process holds goes with it.
    std::_Exit(code);
}

int64_t VideoProcess::peakKb()
{
    // The peak of this program's own memory (the system's count in getrusage would also take in
    // what the app held when it started the process). Opened once, before any byte of the video
    // is read: afterwards the process opens nothing.
    static const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    char text[4096];
    const ssize_t n = status >= 0 ? ::pread(status, text, sizeof text - 1, 0) : -1;
    if (n <= 0)
        return 0;
    text[n] = '\0';
    const char *line = std::strstr(text, "VmHWM:");
    long long kb = 0;
    return line && std::sscanf(line, "VmHWM: %lld kB", &kb) == 1 ? kb : 0;
}
