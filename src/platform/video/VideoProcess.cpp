#include "platform/video/VideoProcess.h"

#include "platform/video/AllocationWatch.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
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
// Pictures go to the app up to this far ahead of their time, as its slots allow (the app shows
// each at its time by its own clock), so that a process that wakes late on a busy machine still
// has them there in time.
constexpr int64_t kPictureLeadMs = 1000;
// Sound goes to the app this far ahead of its time, so that the app's device never runs dry (the
// app starts playing once it holds some of it: VideoSound::PrebufferMs).
constexpr int64_t kSoundLeadMs = 600;
// Where the sound keeps the time, the clock waits this long at most for the app's first word of
// it at a place (a device that is slow to start) before it runs on its own.
constexpr int64_t kSoundWaitMs = 1500;
// Words of the sound's time come several times a second while it plays; without one for this
// long the sound does not play (it ran out, or the device stands), and the clock runs on its own.
constexpr int64_t kHeardLatelyMs = 200;
// A gap between pieces of sound longer than this is filled with silence.
constexpr int64_t kSoundGapMs = 10;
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

int64_t VideoProcess::steadyUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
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
        if (m_paused) {
            // The clock goes on when the sound is heard again.
            m_restartedUs = steadyUs();
            m_heardAt = -1;
            m_startedAt = steady;
        }
        m_paused = false;
    } else if (const auto *heard = std::get_if<VideoWire::Heard>(&message)) {
        takeHeard(*heard, steady);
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
        m_restartedUs = steadyUs();
        m_heardAt = -1;
    }
}

void VideoProcess::takeHeard(const VideoWire::Heard &heard, int64_t steady)
{
    // The device's state is the video's, whatever place it played.
    if (heard.state == VideoWire::Heard::Off) {
        m_soundOff = true;
        return;
    }
    // Of another place, from before the last seek or play, from the future or while paused: no
    // word of where this place's sound stands now.
    const int64_t nowUs = steadyUs();
    if (heard.generation != m_generation || !m_started || m_paused || heard.monotonicUs < m_restartedUs
        || heard.monotonicUs > nowUs)
        return;
    m_soundOff = false;
    m_clock.run(true, steady);
    m_clock.set(heard.positionMs + (nowUs - heard.monotonicUs) / 1000, steady);
    m_heardAt = steady;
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
    // Taking memory without end, as a decoder a file has taken over might: it plays no further,
    // and only its words to the app go on.
    if (m_growing) {
        grow();
        return kGrowEveryMs;
    }

    const DecodedPicture *picture = m_queue.nextPicture();
    const DecodedSound *sound = m_queue.nextSound();
    if (!m_started && (picture || sound || outcome)) {
        // The first of this place: the clock starts at the place (the start of the file's
        // timeline, or where a seek went), whichever track comes first, never waiting for the
        // first thing to show; a track that starts later starts later.
        m_clock.set(m_clock.atMs, steady);
        m_started = true;
        m_startedAt = steady;
        m_soundSentUntilMs = m_clock.atMs;
        if (m_soughtUntold) {
            send(VideoWire::Sought{m_generation, m_clock.atMs});
            m_soughtUntold = false;
        }
    }
    // The first picture of a place shows as soon as it is there, also while paused or before the
    // clock runs (before its track starts, or while the sound is still to start).
    if (m_placeUnshown && m_started && (picture || outcome)) {
        const std::optional<uint32_t> slot = freeSlot();
        if (!picture) {
            m_placeUnshown = false;
        } else if (slot) {
            m_placeUnshown = false;
            sendPicture(m_queue.popPicture(), *slot);
        }
    }
    // Nothing to show or play, and more to come: the clock waits for it, unless the sound is heard.
    m_stalled = m_started && !outcome && m_queue.empty() && m_soundLeft.empty()
                && std::none_of(m_lent.begin(), m_lent.end(), [](bool lent) { return lent; });
    const bool heardLately = m_heardAt >= 0 && steady - m_heardAt <= kHeardLatelyMs;
    const bool awaitingSound = soundKeepsTime() && m_heardAt < 0 && steady - m_startedAt < kSoundWaitMs;
    m_clock.run(m_started && !m_paused && !awaitingSound && (heardLately || !m_stalled), steady);
    picture = m_queue.nextPicture();
    if (m_started && !m_paused && !awaitingSound && picture && !heardLately
        && m_clock.now(steady) - picture->positionMs > kLateMs)
        m_clock.set(picture->positionMs, steady);
    // A process kept from the processors for a while has sent no sound meanwhile: the reader has
    // heard what was sent and no more, so where sound waits to go the clock goes on from the end
    // of what was sent, and none of it is left out as late.
    if (m_started && !m_paused && soundKeepsTime() && (m_queue.nextSound() || !m_soundLeft.empty())
        && m_clock.now(steady) > m_soundSentUntilMs)
        m_clock.set(m_soundSentUntilMs, steady);
    // The decoder skips pictures behind the clock only while the sound keeps it; otherwise the
    // clock waits for them as above, and a picture skipped would leave the app waiting for the next.
    m_clock.bySound = heardLately;
    m_queue.setClock(m_clock);
    if (m_paused || !m_started)
        return kStatusEveryMs;

    const int64_t at = m_clock.now(steady);
    // The sound goes ahead of the clock, also while it waits for the sound to start; so do the
    // pictures, by less.
    sendSound(at, at + kSoundLeadMs);
    sendPictures(at);
    if (awaitingSound)
        return 10;

    if (outcome == PlaybackQueue::Outcome::End && m_soundLeft.empty()
        && at >= std::max(m_soundSentUntilMs, m_lastPictureMs + kLastPictureMs))
        end(VideoWire::Ended{peakKb()}, 0);

    // Until the next picture is to go, or the next sound.
    int64_t wait = kStatusEveryMs;
    if ((picture = m_queue.nextPicture()))
        wait = std::min(wait, picture->positionMs - kPictureLeadMs - at);
    if (m_hasSound)
        wait = std::min<int64_t>(wait, 10);
    if (outcome)
        wait = std::min<int64_t>(wait, 10);
    return std::max<int64_t>(1, wait);
}

std::optional<uint32_t> VideoProcess::freeSlot() const
{
    for (uint32_t slot = 0; slot < m_lent.size(); ++slot)
        if (!m_lent[slot])
            return slot;
    return std::nullopt;
}

void VideoProcess::sendPictures(int64_t videoMs)
{
    for (;;) {
        // Pictures whose successor is due already are too late to send.
        const DecodedPicture *next = m_queue.nextPicture();
        while (next) {
            const DecodedPicture *after = m_queue.pictureAfterNext();
            if (!after || after->positionMs > videoMs)
                break;
            m_queue.giveBack(m_queue.popPicture());
            next = m_queue.nextPicture();
        }
        if (!next || next->positionMs > videoMs + kPictureLeadMs)
            return;
        const std::optional<uint32_t> slot = freeSlot();
        if (!slot)
            return; // the app holds as many as it may: it gives one back as it shows it
        sendPicture(m_queue.popPicture(), *slot);
    }
}

void VideoProcess::sendPicture(DecodedPicture picture, uint32_t slot)
{
    m_lastPictureMs = picture.positionMs;
    const size_t line = size_t(picture.width) * 4;
    std::memcpy(m_shared + slot * m_options.layout.slotBytes(), picture.pixels.data(), line * size_t(picture.height));
    m_lent[slot] = true;
    send(VideoWire::Picture{slot, picture.width, picture.height, int32_t(line), picture.positionMs});
    m_queue.giveBack(std::move(picture));
    if (++m_shown == 1)
        injectFault();
}

void VideoProcess::sendSound(int64_t videoMs, int64_t untilMs)
{
    for (;;) {
        if (m_soundLeft.empty()) {
            const DecodedSound *next = m_queue.nextSound();
            if (!next)
                return;
            if (next->positionMs + next->durationMs <= videoMs) {
                m_queue.popSound(); // its time has passed
                continue;
            }
            const int64_t from = std::max(m_soundSentUntilMs, videoMs);
            if (next->positionMs > from + kSoundGapMs) {
                // Silence up to it (a track that starts later, a gap), so that the sound's clock
                // runs on.
                const int64_t to = std::min(next->positionMs, untilMs);
                if (to <= from)
                    return;
                m_soundLeft.assign(size_t(VideoWire::SoundFormat::bytesFor(to - from)), 0);
                m_soundLeftMs = from;
            } else {
                if (next->positionMs > untilMs)
                    return;
                DecodedSound sound = *m_queue.popSound();
                m_soundLeft = std::move(sound.pcm);
                m_soundLeftMs = sound.positionMs;
            }
            m_soundTaken = 0;
            if (m_soundLeft.empty())
                continue;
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
