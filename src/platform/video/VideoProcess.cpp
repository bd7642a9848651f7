#include "platform/video/VideoProcess.h"

#include "platform/player/wire/MonotonicClock.h"
#include "platform/video/AllocationWatch.h"
#include "platform/video/ProcessSeal.h"

#include <algorithm>
#include <cerrno>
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

// A gap between pieces of sound longer than this is filled with silence.
constexpr int64_t kSoundGapMs = 10;
// How long a picture stays shown when the file does not say: silence runs this far past the last.
constexpr int64_t kLastPictureMs = 40;
// The app holds every picture slot, each picture waits for sound that does not come, and none is
// queued: after this long the sound has a hole the reading cannot reach in time, filled with silence.
constexpr int64_t kHoleAfterMs = 500;
constexpr int64_t kStatusEveryMs = 250;
constexpr size_t kGrowBytes = 16u << 20;
constexpr int64_t kGrowEveryMs = 1;

}

VideoProcess::VideoProcess(const Options &options, uint8_t *shared)
    : m_options(options), m_shared(shared), m_lent(options.layout.count, false),
      m_soundLent(options.layout.soundCount, false), m_lentMs(options.layout.count, 0)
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

int VideoProcess::run()
{
    if (m_wake < 0)
        end(VideoWire::Failed{VideoWire::Failed::Unreadable, 0}, 2);
    send(VideoWire::Hello{VideoWire::Version});
    const auto wake = [this] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    };
    m_queue.setAdded(wake);
    Decoder::Settings settings;
    settings.boxWidth = m_options.layout.boxWidth;
    settings.boxHeight = m_options.layout.boxHeight;
    settings.threads = m_options.threads;
    settings.maxPixels = m_options.maxPixels;
    // From then on, no thread more: whatever a file does to the decoder, the process's threads
    // stay as many as decoding needs.
    settings.threadsStand = [] {
        const std::string failed = ProcessSeal::closeThreads();
        if (!failed.empty())
            std::fprintf(stderr, "its threads cannot be closed: %s\n", failed.c_str());
        return failed.empty();
    };
    m_decoder = std::make_unique<Decoder>(m_file, m_queue, settings);
    m_decoder->start([this, wake](const Decoder::Opened &o) {
        // On the decoder's thread, before any picture is queued: this thread sends it first.
        const uint32_t sound = o.sound ? VideoWire::Opened::Plays
                               : o.soundUndecodable ? VideoWire::Opened::Undecodable
                                                    : VideoWire::Opened::NoSound;
        {
            std::lock_guard lock(m_openedMutex);
            m_openedUnsent = VideoWire::Opened{o.width, o.height, o.durationMs, sound};
            m_soundEndOpened = o.soundEndMs;
        }
        m_opened = true;
        wake();
    });

    m_nextStatusMs = MonotonicClock::nowMs();
    for (;;) {
        int64_t wait = step();
        const int64_t now = MonotonicClock::nowMs();
        if (now >= m_nextStatusMs) {
            tellStatus();
            m_nextStatusMs = now + kStatusEveryMs;
        }
        wait = std::clamp<int64_t>(std::min(wait, m_nextStatusMs - now), 0, kStatusEveryMs);
        const short control = short(POLLIN | (m_outbox.empty() ? 0 : POLLOUT));
        pollfd watched[2] = {{VideoWire::ControlFd, control, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(wait));
        if (ready < 0 && errno != EINTR)
            return 0;
        if (watched[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (watched[0].revents & POLLOUT)
            flush();
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR))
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
            take(*message);
    }
}

void VideoProcess::take(const VideoWire::Message &message)
{
    if (const auto *came = std::get_if<VideoWire::Came>(&message)) {
        m_file.told(*came);
    } else if (const auto *released = std::get_if<VideoWire::Released>(&message)) {
        if (released->slot < m_lent.size())
            m_lent[released->slot] = false;
    } else if (const auto *sound = std::get_if<VideoWire::SoundReleased>(&message)) {
        if (sound->slot < m_soundLent.size())
            m_soundLent[sound->slot] = false;
    } else if (const auto *behind = std::get_if<VideoWire::Behind>(&message)) {
        m_queue.setBehind(behind->positionMs, behind->generation);
    } else if (const auto *seek = std::get_if<VideoWire::Seek>(&message)) {
        // One that does not come after the last makes no sense: refused. One before the file has
        // opened waits for it (the newest replacing an older).
        if (seek->generation <= (m_heldSeek ? m_heldSeek->generation : m_generation))
            return;
        if (!m_opened) {
            m_heldSeek = *seek;
            return;
        }
        goTo(*seek);
    }
}

void VideoProcess::goTo(const VideoWire::Seek &seek)
{
    m_heldSeek.reset();
    m_generation = seek.generation;
    m_decoder->seek(seek.positionMs, seek.generation);
    m_soughtUntold = true;
    m_started = false;
    m_allSent = false;
    m_placeMs = seek.positionMs;
    m_sentUntilMs = seek.positionMs;
    m_soundLeft.clear();
    m_soundSentUntilMs = -1;
    m_lastPictureMs = -1;
    m_soundWantedSinceMs = -1;
}

void VideoProcess::send(const VideoWire::Message &message)
{
    // Only the newest word of where it stands counts: one not yet sent is replaced.
    const bool status = std::holds_alternative<VideoWire::Status>(message);
    if (status && m_statusQueued && !m_outbox.empty())
        m_outbox.back() = VideoWire::write(message);
    else
        m_outbox.push_back(VideoWire::write(message));
    m_statusQueued = status;
    flush();
}

void VideoProcess::flush()
{
    while (!m_outbox.empty()) {
        const std::vector<char> &bytes = m_outbox.front();
        const ssize_t n = ::send(VideoWire::ControlFd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest when the socket has room
        if (n < 0)
            std::_Exit(0); // the app has gone
        m_outbox.pop_front();
        if (m_outbox.empty())
            m_statusQueued = false;
    }
}

int64_t VideoProcess::step()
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
    std::optional<VideoWire::Opened> opened;
    {
        std::lock_guard lock(m_openedMutex);
        opened = std::exchange(m_openedUnsent, std::nullopt);
    }
    if (opened) {
        m_hasSound = opened->sound == VideoWire::Opened::Plays;
        {
            std::lock_guard lock(m_openedMutex);
            m_soundEndMs = m_soundEndOpened;
        }
        send(*opened);
    }
    if (m_heldSeek && m_opened)
        goTo(*m_heldSeek);
    if (m_hasSound && !m_soundLost && m_queue.soundLost()) {
        // What it has sent plays; silence follows as far as the pictures go.
        m_soundLost = true;
        send(VideoWire::SoundLost{});
    }
    if (!m_started && (m_queue.nextPicture() || m_queue.nextSound() || outcome)) {
        // The first of this place: the place stands; what follows comes from there, whichever
        // track comes first (a track that starts later starts later).
        m_started = true;
        m_soundSentUntilMs = m_placeMs;
        if (m_soughtUntold) {
            send(VideoWire::Sought{m_generation, m_placeMs});
            m_soughtUntold = false;
        }
    }
    if (!m_started)
        return kStatusEveryMs;
    sendPictures();
    sendSound();
    const int64_t steady = MonotonicClock::nowMs();
    fillSilence(steady);
    const bool placeEnds = outcome == PlaybackQueue::Outcome::End || outcome == PlaybackQueue::Outcome::Cut;
    if (placeEnds && !m_allSent && m_soundLeft.empty() && !m_queue.nextSound()) {
        m_allSent = true;
        send(VideoWire::Ended{peakKb(), outcome == PlaybackQueue::Outcome::Cut ? 1u : 0u});
    }
    // While the app waits for sound that does not come, it looks again when a hole would be filled.
    return m_soundWantedSinceMs >= 0 ? std::max<int64_t>(1, m_soundWantedSinceMs + kHoleAfterMs - steady) : kStatusEveryMs;
}

std::optional<uint32_t> VideoProcess::freeSlot() const
{
    for (uint32_t slot = 0; slot < m_lent.size(); ++slot)
        if (!m_lent[slot])
            return slot;
    return std::nullopt;
}

void VideoProcess::sendPictures()
{
    const std::optional<int64_t> behind = m_queue.behindMs(m_generation);
    for (;;) {
        // A picture whose successor is behind the app's clock already will not show.
        const DecodedPicture *next = m_queue.nextPicture();
        while (next && behind) {
            const DecodedPicture *after = m_queue.pictureAfterNext();
            if (!after || after->positionMs > *behind)
                break;
            m_queue.giveBack(m_queue.popPicture());
            next = m_queue.nextPicture();
        }
        if (!next)
            return;
        const std::optional<uint32_t> slot = freeSlot();
        if (!slot)
            return; // the app holds as many as it may: it gives one back as it shows it
        sendPicture(m_queue.popPicture(), *slot);
    }
}

void VideoProcess::sendPicture(DecodedPicture picture, uint32_t slot)
{
    const size_t line = size_t(picture.width) * 4;
    std::memcpy(m_shared + slot * m_options.layout.slotBytes(), picture.pixels.data(), line * size_t(picture.height));
    m_lent[slot] = true;
    m_lentMs[slot] = picture.positionMs;
    m_lastPictureMs = picture.positionMs;
    m_sentUntilMs = std::max(m_sentUntilMs, picture.positionMs);
    send(VideoWire::Picture{slot, picture.width, picture.height, int32_t(line), picture.positionMs});
    m_queue.giveBack(std::move(picture));
    if (++m_shown == 1)
        injectFault();
}

void VideoProcess::sendSound()
{
    for (;;) {
        if (m_soundLeft.empty()) {
            const DecodedSound *next = m_queue.nextSound();
            if (!next)
                return;
            if (next->positionMs + next->durationMs <= m_soundSentUntilMs) {
                m_queue.popSound(); // overlaps what went already
                continue;
            }
            const int64_t from = m_soundSentUntilMs;
            if (next->positionMs > from + kSoundGapMs) {
                // Silence up to it (a track that starts later, a gap), so that the sound runs on
                // the file's timeline.
                m_soundLeft.assign(size_t(VideoWire::SoundFormat::bytesFor(next->positionMs - from)), 0);
                m_soundLeftMs = from;
            } else {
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
            return; // the app wants no more yet
        const size_t part = std::min(VideoWire::SoundSlotBytes, m_soundLeft.size() - m_soundTaken);
        std::memcpy(m_shared + m_options.layout.soundOffset(slot), m_soundLeft.data() + m_soundTaken, part);
        m_soundLent[slot] = true;
        const int64_t at = m_soundLeftMs + VideoWire::SoundFormat::msFor(int64_t(m_soundTaken));
        send(VideoWire::Sound{slot, uint32_t(part), at});
        m_soundSentUntilMs = at + VideoWire::SoundFormat::msFor(int64_t(part));
        m_sentUntilMs = std::max(m_sentUntilMs, m_soundSentUntilMs);
        m_soundTaken += part;
        if (m_soundTaken == m_soundLeft.size())
            m_soundLeft.clear();
    }
}

void VideoProcess::fillSilence(int64_t steadyMs)
{
    if (!m_hasSound || !m_soundLeft.empty() || m_queue.nextSound())
        return;
    const std::optional<PlaybackQueue::Outcome> outcome = m_queue.outcome();
    int64_t to = -1;
    if (outcome == PlaybackQueue::Outcome::End || outcome == PlaybackQueue::Outcome::Cut) {
        // Everything is decoded: the sound runs as far as the last picture shows.
        to = m_lastPictureMs + kLastPictureMs;
    } else if (m_soundLost || (m_soundEndMs > 0 && m_soundSentUntilMs >= m_soundEndMs - kSoundGapMs)) {
        // The track has ended (or its sound is lost): as far as the pictures are decoded, those
        // sent (which the app shows as the sound reaches them) and the next.
        const DecodedPicture *next = m_queue.nextPicture();
        const int64_t furthest = std::max<int64_t>(m_lastPictureMs, next ? next->positionMs : -1);
        if (furthest >= 0)
            to = furthest + kLastPictureMs;
    } else if (std::none_of(m_lent.begin(), m_lent.end(), [](bool lent) { return !lent; })) {
        // Every slot waits for the sound to reach its picture; none comes, for a while.
        const int64_t earliest = *std::min_element(m_lentMs.begin(), m_lentMs.end());
        if (earliest <= m_soundSentUntilMs) {
            m_soundWantedSinceMs = -1;
            return;
        }
        if (m_soundWantedSinceMs < 0)
            m_soundWantedSinceMs = steadyMs;
        if (steadyMs - m_soundWantedSinceMs >= kHoleAfterMs)
            to = earliest + kLastPictureMs;
    } else {
        m_soundWantedSinceMs = -1;
    }
    if (to <= m_soundSentUntilMs)
        return;
    m_soundWantedSinceMs = -1;
    m_soundLeft.assign(size_t(VideoWire::SoundFormat::bytesFor(to - m_soundSentUntilMs)), 0);
    m_soundLeftMs = m_soundSentUntilMs;
    m_soundTaken = 0;
    sendSound();
}

void VideoProcess::tellStatus()
{
    // It waits for bytes when it has nothing to hand on and its decoder does nothing but wait for
    // the copy. (On the way to a seek's place one thread may decode long while the other waits
    // for bytes: that is work, not a wait.)
    const bool idle = !m_started || (m_queue.empty() && m_soundLeft.empty());
    const bool awaiting = idle && !m_allSent && m_decoder && m_decoder->awaitsOnlyBytes();
    const uint32_t generation = m_heldSeek ? m_heldSeek->generation : m_generation;
    send(VideoWire::Status{std::max<int64_t>(0, m_sentUntilMs), awaiting ? 1u : 0u, m_shown, peakKb(), generation,
                           m_decoder ? m_decoder->decoded() : 0, m_file.wantedAt()});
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
    // Its last word reaches the app, whatever waits before it: the app reads, or has gone.
    while (!m_outbox.empty()) {
        pollfd out{VideoWire::ControlFd, POLLOUT, 0};
        if (::poll(&out, 1, -1) < 0 && errno != EINTR)
            break;
        if (out.revents & (POLLERR | POLLHUP))
            break;
        flush();
    }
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
