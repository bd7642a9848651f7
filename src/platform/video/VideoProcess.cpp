#include "platform/video/VideoProcess.h"

#include "platform/video/AllocationWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A picture this late was held up (a slow decoder): without sound to keep time by, the clock
// moves back to it rather than racing through the pictures after it.
constexpr int64_t kLateMs = 250;
// Sound goes to the app this far ahead of its time, so that the app's device never runs dry.
constexpr int64_t kSoundLeadMs = 200;
// How long the last picture stays before a video without sound after it has ended.
constexpr int64_t kLastPictureMs = 40;
constexpr int64_t kStatusEveryMs = 250;
constexpr size_t kGrowBytes = 16u << 20;
constexpr int64_t kGrowEveryMs = 1;

}

VideoProcess::VideoProcess(const Options &options, uint8_t *shared)
    : m_options(options), m_shared(shared), m_lent(options.layout.count, false),
      m_soundLent(options.layout.soundCount, false)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The memory figures are read from here to the end; once sealed, the process opens nothing.
    m_status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
}

VideoProcess::~VideoProcess()
{
    if (m_decoder)
        m_decoder->stop();
}

int64_t VideoProcess::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int VideoProcess::run()
{
    if (m_wake < 0)
        end(VideoWire::Failed{VideoWire::Failed::Unreadable, 0}, 2);
    send(VideoWire::Hello{VideoWire::Version});
    m_queue.setAdded([this] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    });
    Decoder::Settings settings;
    settings.boxWidth = m_options.layout.boxWidth;
    settings.boxHeight = m_options.layout.boxHeight;
    settings.threads = m_options.threads;
    settings.maxPixels = m_options.maxPixels;
    m_decoder = std::make_unique<Decoder>(m_file, m_queue, settings);
    m_decoder->start([this](const Decoder::Opened &o) {
        // Sent from the decoder's thread: a message is whole on the socket whoever sends it, and
        // this one comes before any picture is queued.
        m_hasSound = o.sound;
        send(VideoWire::Opened{o.width, o.height, o.durationMs, o.sound ? 1u : 0u});
        m_opened = true;
    });

    m_nextStatusMs = steadyMs();
    for (;;) {
        const int64_t now = steadyMs();
        int64_t wait = step(now);
        if (now >= m_nextStatusMs) {
            tellStatus(now);
            m_nextStatusMs = now + kStatusEveryMs;
        }
        wait = std::clamp<int64_t>(std::min(wait, m_nextStatusMs - now), 0, kStatusEveryMs);
        pollfd watched[2] = {{VideoWire::ControlFd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(wait));
        if (ready < 0 && errno != EINTR)
            return 0;
        if (watched[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (watched[0].revents)
            readControl();
    }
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
        if (const std::optional<VideoWire::Message> message = VideoWire::read(bytes, size_t(n)))
            take(*message, steadyMs());
    }
}

void VideoProcess::take(const VideoWire::Message &message, int64_t steady)
{
    if (const auto *came = std::get_if<VideoWire::Came>(&message)) {
        m_file.told(*came);
    } else if (const auto *released = std::get_if<VideoWire::Released>(&message)) {
        if (released->slot < m_lent.size())
            m_lent[released->slot] = false;
    } else if (const auto *sound = std::get_if<VideoWire::SoundReleased>(&message)) {
        if (sound->slot < m_soundLent.size())
            m_soundLent[sound->slot] = false;
    } else if (std::holds_alternative<VideoWire::Pause>(message)) {
        m_paused = true;
    } else if (std::holds_alternative<VideoWire::Play>(message)) {
        m_paused = false;
    } else if (const auto *seek = std::get_if<VideoWire::Seek>(&message)) {
        // A seek before the file has opened, or one that does not come after the last, makes no
        // sense: refused.
        if (!m_opened || seek->generation <= m_generation)
            return;
        m_generation = seek->generation;
        m_decoder->seek(seek->positionMs, seek->generation);
        m_soughtUntold = true;
        m_placeUnshown = true;
        m_started = false;
        m_clock.run(false, steady);
        m_clock.set(seek->positionMs, steady);
        m_soundLeft.clear();
        m_soundSentUntilMs = -1;
        m_lastPictureMs = -1;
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

int64_t VideoProcess::step(int64_t steady)
{
    if (AllocationWatch::refused())
        end(VideoWire::Failed{VideoWire::Failed::OutOfMemory, peakKb()}, 1);
    const std::optional<PlaybackQueue::Outcome> outcome = m_queue.outcome();
    if (outcome == PlaybackQueue::Outcome::Unreadable)
        end(VideoWire::Failed{VideoWire::Failed::Unreadable, peakKb()}, 1);
    if (outcome == PlaybackQueue::Outcome::OutOfMemory)
        end(VideoWire::Failed{VideoWire::Failed::OutOfMemory, peakKb()}, 1);
    if (m_growing)
        grow();

    const DecodedPicture *picture = m_queue.nextPicture();
    const DecodedSound *sound = m_queue.nextSound();
    if (!m_started && (picture || sound || outcome)) {
        // The first of this place: the clock starts there, never waiting for the first thing
        // to show.
        const int64_t first = std::min(picture ? picture->positionMs : INT64_MAX, sound ? sound->positionMs : INT64_MAX);
        if (first != INT64_MAX)
            m_clock.set(std::max(m_clock.at, first), steady);
        m_started = true;
        if (m_soughtUntold) {
            send(VideoWire::Sought{m_generation, m_clock.at});
            m_soughtUntold = false;
        }
    }
    // The picture of a place sought shows also while paused.
    if (m_placeUnshown && m_started && (picture || outcome)) {
        m_placeUnshown = false;
        if (m_paused && picture)
            showPicture(std::max(m_clock.at, picture->positionMs));
    }
    // Nothing to show or play, and more to come: the clock waits for it.
    m_stalled = m_started && !outcome && m_queue.empty() && m_soundLeft.empty();
    m_clock.run(m_started && !m_paused && !m_stalled, steady);
    if (m_paused || !m_started)
        return m_growing ? kGrowEveryMs : kStatusEveryMs;

    int64_t at = m_clock.now(steady);
    picture = m_queue.nextPicture();
    const bool soundKeepsTime = m_hasSound && (m_queue.nextSound() || !m_soundLeft.empty());
    if (picture && !soundKeepsTime && at - picture->positionMs > kLateMs) {
        m_clock.set(picture->positionMs, steady);
        at = picture->positionMs;
    }
    showPicture(at);
    sendSound(at);

    if (outcome == PlaybackQueue::Outcome::End && m_soundLeft.empty()
        && at >= std::max(m_soundSentUntilMs, m_lastPictureMs + kLastPictureMs))
        end(VideoWire::Ended{peakKb()}, 0);

    // Until the next picture is due, or the next sound is to go.
    int64_t wait = kStatusEveryMs;
    if ((picture = m_queue.nextPicture()))
        wait = std::min(wait, picture->positionMs - at);
    if (m_hasSound)
        wait = std::min<int64_t>(wait, 10);
    if (outcome)
        wait = std::min<int64_t>(wait, 10);
    if (m_growing)
        wait = std::min(wait, kGrowEveryMs);
    return std::max<int64_t>(1, wait);
}

bool VideoProcess::showPicture(int64_t videoMs)
{
    const DecodedPicture *next = m_queue.nextPicture();
    // Pictures whose successor is due already are too late to show.
    while (next) {
        const DecodedPicture *after = m_queue.pictureAfterNext();
        if (!after || after->positionMs > videoMs)
            break;
        m_queue.giveBack(m_queue.popPicture());
        next = m_queue.nextPicture();
    }
    if (!next || next->positionMs > videoMs)
        return false;
    DecodedPicture picture = m_queue.popPicture();
    m_lastPictureMs = picture.positionMs;
    // A picture the app has no slot free for is dropped: the app shows the newest it has.
    uint32_t slot = 0;
    while (slot < m_lent.size() && m_lent[slot])
        ++slot;
    if (slot == m_lent.size()) {
        m_queue.giveBack(std::move(picture));
        return false;
    }
    const size_t line = size_t(picture.width) * 4;
    std::memcpy(m_shared + slot * m_options.layout.slotBytes(), picture.pixels.data(), line * size_t(picture.height));
    m_lent[slot] = true;
    send(VideoWire::Picture{slot, picture.width, picture.height, int32_t(line), picture.positionMs});
    m_queue.giveBack(std::move(picture));
    if (++m_shown == 1)
        injectFault();
    return true;
}

void VideoProcess::sendSound(int64_t videoMs)
{
    for (;;) {
        if (m_soundLeft.empty()) {
            const DecodedSound *next = m_queue.nextSound();
            if (!next)
                return;
            if (next->positionMs + next->durationMs < videoMs - kSoundLeadMs) {
                m_queue.popSound(); // its time has passed
                continue;
            }
            if (next->positionMs > videoMs + kSoundLeadMs)
                return;
            DecodedSound sound = *m_queue.popSound();
            m_soundLeft = std::move(sound.pcm);
            m_soundLeftMs = sound.positionMs;
            m_soundTaken = 0;
        }
        uint32_t slot = 0;
        while (slot < m_soundLent.size() && m_soundLent[slot])
            ++slot;
        if (slot == m_soundLent.size())
            return; // the app has not played what it has yet
        const size_t part = std::min(VideoWire::SoundSlotBytes, m_soundLeft.size() - m_soundTaken);
        std::memcpy(m_shared + m_options.layout.soundOffset(slot), m_soundLeft.data() + m_soundTaken, part);
        m_soundLent[slot] = true;
        const int64_t at = m_soundLeftMs + VideoWire::SoundFormat::msFor(int64_t(m_soundTaken));
        send(VideoWire::Sound{slot, uint32_t(part), at});
        m_soundSentUntilMs = at + VideoWire::SoundFormat::msFor(int64_t(part));
        m_soundTaken += part;
        if (m_soundTaken == m_soundLeft.size())
            m_soundLeft.clear();
    }
}

void VideoProcess::tellStatus(int64_t steady)
{
    // It waits for bytes when it has nothing to show or play and the decoder waits for the copy.
    const bool awaiting = (!m_started || m_stalled) && m_file.awaiting();
    send(VideoWire::Status{std::max<int64_t>(0, m_clock.now(steady)), awaiting ? 1u : 0u, m_shown, peakKb()});
}

void VideoProcess::injectFault()
{
    switch (m_options.fault) {
    case Fault::None: return;
    case Fault::Crash: std::abort();
    case Fault::Hang: ::raise(SIGSTOP); return;
    case Fault::Grow: m_growing = true; return;
    case Fault::OffList: ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); return; // its seal ends it
    }
}

void VideoProcess::grow()
{
    // As fast as it can, between its words to the app.
    void *more = std::malloc(kGrowBytes);
    if (!more)
        end(VideoWire::Failed{VideoWire::Failed::OutOfMemory, peakKb()}, 1);
    std::memset(more, 1, kGrowBytes);
    m_grown.push_back(more);
}

void VideoProcess::end(const VideoWire::Message &last, int code)
{
    send(last);
    // Nothing is left to tidy: what the process holds goes with it.
    std::_Exit(code);
}

int64_t VideoProcess::peakKb() const
{
    // The peak of this program's own memory (the system's count in getrusage would also take in
    // what the app held when it started the process).
    char text[4096];
    const ssize_t n = m_status >= 0 ? ::pread(m_status, text, sizeof text - 1, 0) : -1;
    if (n <= 0)
        return 0;
    text[n] = '\0';
    const char *line = std::strstr(text, "VmHWM:");
    long long kb = 0;
    return line && std::sscanf(line, "VmHWM: %lld kB", &kb) == 1 ? kb : 0;
}
