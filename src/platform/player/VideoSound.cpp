#include "platform/player/VideoSound.h"

#include "platform/core/ThreadHandoff.h"
#include "platform/player/VideoClock.h"
#include "platform/player/wire/MonotonicClock.h"
#include "platform/player/wire/VideoWire.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const pa_sample_spec kSpec{PA_SAMPLE_S16LE, uint32_t(VideoWire::SoundFormat::Rate), uint8_t(VideoWire::SoundFormat::Channels)};
constexpr int64_t kBytesPerSecond = int64_t(VideoWire::SoundFormat::Rate) * VideoWire::SoundFormat::BytesPerFrame;

int64_t usFor(int64_t bytes) { return bytes * 1000000 / kBytesPerSecond; }
int64_t bytesFor(int64_t us)
{
    const int64_t frames = us * VideoWire::SoundFormat::Rate / 1000000;
    return frames * VideoWire::SoundFormat::BytesPerFrame;
}

// What the main thread tells the sound thread.
struct Command
{
    enum Kind { Open, Play, Pause, Flush, Finish, RestartAt, Clock, Close } kind = Open;
    quint64 id = 0;
    QByteArray pcm;
    int64_t positionMs = 0;
    quint32 generation = 0;
    bool flag = false;
    std::shared_ptr<std::atomic<qint64>> taken;
    std::shared_ptr<std::atomic<qint64>> latencyUs;
};

}

// Lives on the main thread for the app's life: what the sound thread says arrives here, for the
// VideoSound it concerns, if it is still there.
class VideoSoundEvents : public QObject
{
public:
    static VideoSoundEvents *instance()
    {
        static VideoSoundEvents *events = new VideoSoundEvents;
        return events;
    }
    QHash<quint64, VideoSound *> sounds;

    static void setDevice(VideoSound *sound, bool device) { sound->m_device = device; }

    // From any thread: `deliver` runs on the main thread with the sound, if it is still there.
    template<typename Deliver> void post(quint64 id, Deliver deliver)
    {
        static ThreadHandoff::Channel handoff;
        [[maybe_unused]] const auto sending = handoff.sending();
        QMetaObject::invokeMethod(this, [this, id, deliver] {
            handoff.received();
            if (VideoSound *sound = sounds.value(id))
                deliver(sound);
        }, Qt::QueuedConnection);
    }
};

namespace {

// One video's stream on the sound thread.
struct Voice
{
    struct Piece
    {
        QByteArray pcm;
        int64_t positionUs = 0;
        qsizetype taken = 0;
    };
    // Where a piece starts among the bytes written to the stream.
    struct Mark
    {
        int64_t byte = 0;
        int64_t positionUs = 0;
    };

    quint64 id = 0;
    std::shared_ptr<std::atomic<qint64>> taken;
    std::shared_ptr<std::atomic<qint64>> latencyUs;
    quint32 generation = 0;
    pa_stream *stream = nullptr;
    bool ready = false;
    std::deque<Piece> pending;
    std::deque<Mark> marks;
    int64_t written = 0;      // to this stream
    int64_t read = 0;         // of which the server has read
    HeardPlace place;         // of this stream's sound, as the server says
    bool paused = false;
    bool finishing = false;
    bool drainedTold = false;
    bool triggered = false;
    bool deviceTold = false;
    bool off = false;         // no sound plays: none, gone, or given up
    bool gaveUp = false;      // off because it stood too long: back once the server answers again
    bool unmade = false;      // off because its server made no stream asked of it: back once it makes one
    int64_t askedStreamAtUs = 0; // when the stream now being made was asked for
    int64_t makePatienceUs = 0;  // how long that one is waited for before it is asked for anew
    int64_t clockUs = -1;     // the player's clock, while off
    pa_operation *timing = nullptr;
    int64_t askedAtUs = 0;
    int64_t movedAtUs = 0;    // when what is heard last moved (or sound last came)
    bool standing = false;
};

// The sound thread: libpulse's threaded main loop, one connection to the server for the app,
// a stream for each video that plays sound. Everything here but `post` runs on that thread.
class SoundLink
{
public:
    static SoundLink &instance()
    {
        static SoundLink *link = new SoundLink;
        return *link;
    }

    // From the main thread: never waits for the sound thread.
    void post(Command command)
    {
        {
            std::lock_guard lock(m_inboxMutex);
            m_inbox.push_back(std::move(command));
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

private:
    SoundLink()
    {
        VideoSoundEvents::instance();
        m_loop = pa_threaded_mainloop_new();
        m_api = pa_threaded_mainloop_get_api(m_loop);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Set up before the loop runs: nothing else touches the loop from the main thread.
        m_api->io_new(m_api, m_wake, PA_IO_EVENT_INPUT, [](pa_mainloop_api *, pa_io_event *, int, pa_io_event_flags_t, void *self) {
            static_cast<SoundLink *>(self)->takeInbox();
        }, this);
        // Armed only while a stream plays or a device given up on is looked for: an idle app
        // never wakes.
        m_tick = m_api->time_new(m_api, nullptr, [](pa_mainloop_api *, pa_time_event *, const timeval *, void *self) {
            static_cast<SoundLink *>(self)->tick();
        }, this);
        pa_threaded_mainloop_set_name(m_loop, "video sound");
        pa_threaded_mainloop_start(m_loop);
        // The loop ends as the application object goes: the server hears the streams close. Each
        // stream lets go of its voice before the voice goes (closing the connection would call
        // the stream back).
        qAddPostRoutine([] {
            SoundLink &link = instance();
            pa_threaded_mainloop_lock(link.m_loop);
            for (auto &[id, voice] : link.m_voices)
                link.closeStream(*voice);
            link.m_voices.clear();
            link.leaveServer();
            pa_threaded_mainloop_unlock(link.m_loop);
            pa_threaded_mainloop_stop(link.m_loop);
        });
    }

    void takeInbox()
    {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        std::vector<Command> commands;
        {
            std::lock_guard lock(m_inboxMutex);
            commands.swap(m_inbox);
        }
        for (Command &command : commands)
            take(command);
        keepTicking();
    }

    void take(Command &c)
    {
        if (c.kind == Command::Open) {
            auto voice = std::make_unique<Voice>();
            voice->id = c.id;
            voice->taken = c.taken;
            voice->latencyUs = c.latencyUs;
            voice->movedAtUs = MonotonicClock::nowUs();
            m_voices[c.id] = std::move(voice);
            return;
        }
        const auto found = m_voices.find(c.id);
        if (found == m_voices.end())
            return;
        Voice &v = *found->second;
        switch (c.kind) {
        case Command::Open: break;
        case Command::Play:
            v.pending.push_back({c.pcm, c.positionMs * 1000, 0});
            // (A stream still being made stands from when it was asked for, however its sound comes.)
            if (v.pending.size() == 1 && !v.standing && !(v.stream && !v.ready))
                v.movedAtUs = MonotonicClock::nowUs();
            v.drainedTold = false;
            if (v.off) {
                dropBehindClock(v);
                if (!m_context)
                    connectIfNeeded();
            } else if (!v.stream) {
                openStream(v);
            } else {
                // Nothing written yet: what the clock passed meanwhile is not to be heard.
                if (v.written == 0)
                    dropBehindClock(v);
                write(v);
            }
            break;
        case Command::Pause:
            v.paused = c.flag;
            // A stream still connecting is corked or not as it stands (streamMoved).
            if (v.stream && v.ready)
                unref(pa_stream_cork(v.stream, c.flag ? 1 : 0, nullptr, nullptr));
            v.movedAtUs = MonotonicClock::nowUs();
            if (v.paused)
                setStanding(v, false);
            break;
        case Command::Flush:
            closeStream(v);
            dropPending(v, [](const Voice::Piece &) { return true; });
            v.generation = c.generation;
            v.finishing = false;
            v.drainedTold = false;
            v.clockUs = c.positionMs * 1000;
            break;
        case Command::Finish:
            v.finishing = true;
            v.drainedTold = false;
            finishIfDrained(v);
            break;
        case Command::RestartAt:
            closeStream(v);
            v.off = false;
            v.gaveUp = false;
            v.unmade = false;
            v.clockUs = c.positionMs * 1000;
            dropBehindClock(v);
            v.movedAtUs = MonotonicClock::nowUs();
            if (!v.pending.empty())
                openStream(v);
            break;
        case Command::Clock:
            v.clockUs = c.positionMs * 1000;
            // Nothing of it has gone to a stream yet (the server has not made it, or was given
            // none): the pictures went on without it, and what they passed is not to be heard
            // after them.
            if (v.off || !v.ready || v.written == 0)
                dropBehindClock(v);
            break;
        case Command::Close:
            closeStream(v);
            m_voices.erase(found);
            // No video wants sound: the server is left alone (one that ends when idle can).
            if (m_voices.empty())
                leaveServer();
            break;
        }
    }

    // The connection goes, with whatever waits on it.
    void leaveServer()
    {
        if (m_probe) {
            pa_operation_cancel(m_probe);
            unref(std::exchange(m_probe, nullptr));
        }
        if (m_reconnect)
            m_api->time_free(std::exchange(m_reconnect, nullptr));
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(std::exchange(m_context, nullptr));
        }
    }

    // The tick runs while a stream plays (paused, nothing is asked of it) or a device given up
    // on is looked for again.
    void keepTicking()
    {
        const bool wanted = std::any_of(m_voices.begin(), m_voices.end(), [](const auto &entry) {
            const Voice &v = *entry.second;
            return (v.stream && !v.paused) || (v.off && (v.gaveUp || v.unmade));
        });
        if (wanted == m_ticking)
            return;
        m_ticking = wanted;
        if (!wanted) {
            m_api->time_restart(m_tick, nullptr);
            return;
        }
        timeval at{};
        pa_timeval_add(pa_gettimeofday(&at), pa_usec_t(VideoSound::LookEveryMs) * 1000);
        m_api->time_restart(m_tick, &at);
    }

    // Drops the pieces `drop` says, counting them as taken.
    template<typename Drop> void dropPending(Voice &v, Drop drop)
    {
        qint64 dropped = 0;
        while (!v.pending.empty() && drop(v.pending.front())) {
            dropped += v.pending.front().pcm.size() - v.pending.front().taken;
            v.pending.pop_front();
        }
        v.taken->fetch_add(dropped);
    }

    // What the player's clock has passed goes; the piece it stands in starts where it stands.
    void dropBehindClock(Voice &v)
    {
        if (v.clockUs < 0)
            return;
        dropPending(v, [&](const Voice::Piece &p) { return p.positionUs + usFor(p.pcm.size()) <= v.clockUs; });
        if (!v.pending.empty() && v.pending.front().positionUs < v.clockUs) {
            Voice::Piece &p = v.pending.front();
            const qsizetype from = qsizetype(std::min<int64_t>(bytesFor(v.clockUs - p.positionUs), p.pcm.size()));
            if (from > p.taken) {
                v.taken->fetch_add(from - p.taken);
                p.taken = from;
            }
        }
        finishIfDrained(v);
    }

    void connectIfNeeded()
    {
        if (m_context || m_reconnect || m_voices.empty())
            return;
        pa_proplist *properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "栖屿");
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "video");
        m_context = pa_context_new_with_proplist(m_api, "栖屿", properties);
        pa_proplist_free(properties);
        pa_context_set_state_callback(m_context, [](pa_context *, void *self) {
            auto *link = static_cast<SoundLink *>(self);
            link->contextMoved();
            link->keepTicking();
        }, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            contextMoved();
    }

    void contextMoved()
    {
        if (!m_context)
            return;
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY) {
            for (auto &[id, voice] : m_voices) {
                Voice &v = *voice;
                if (v.off && !v.gaveUp) {
                    // A server where there was none, or again after it went: the player goes on
                    // from its clock's place.
                    VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { emit s->back(); });
                } else if (!v.off && !v.stream && !v.pending.empty()) {
                    openStream(v);
                }
            }
            return;
        }
        if (PA_CONTEXT_IS_GOOD(state))
            return;
        // No server, or it has gone: every stream with it.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        for (auto &[id, voice] : m_voices) {
            closeStream(*voice);
            goOff(*voice, false);
        }
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
        if (m_probe) {
            pa_operation_cancel(m_probe);
            unref(std::exchange(m_probe, nullptr));
        }
        if (!m_voices.empty()) {
            timeval at{};
            pa_timeval_add(pa_gettimeofday(&at), pa_usec_t(VideoSound::ReconnectEveryMs) * 1000);
            m_reconnect = m_api->time_new(m_api, &at, [](pa_mainloop_api *api, pa_time_event *e, const timeval *, void *self) {
                auto *link = static_cast<SoundLink *>(self);
                api->time_free(e);
                link->m_reconnect = nullptr;
                link->connectIfNeeded();
            }, this);
        }
    }

    void openStream(Voice &v)
    {
        if (v.stream || (v.off && !v.unmade))
            return;
        if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
            connectIfNeeded();
            return;
        }
        v.stream = pa_stream_new(m_context, "video", &kSpec, nullptr);
        if (!v.stream) {
            goOff(v, true);
            return;
        }
        v.ready = false;
        v.written = 0;
        v.read = 0;
        v.place = {};
        v.marks.clear();
        v.triggered = false;
        v.movedAtUs = MonotonicClock::nowUs();
        v.askedStreamAtUs = v.movedAtUs;
        v.makePatienceUs = int64_t(VideoSound::StreamMadeWithinMs) * 1000;
        pa_stream_set_state_callback(v.stream, [](pa_stream *stream, void *voice) {
            instance().streamMoved(stream, *static_cast<Voice *>(voice));
        }, &v);
        pa_stream_set_write_callback(v.stream, [](pa_stream *, size_t, void *voice) {
            instance().write(*static_cast<Voice *>(voice));
        }, &v);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(VideoSound::LatencyMs) * 1000, &kSpec));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (v.paused ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(v.stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
            closeStream(v);
            goOff(v, true);
        }
    }

    void streamMoved(pa_stream *stream, Voice &v)
    {
        if (stream != v.stream)
            return;
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY && v.off) {
            // A server that made no stream makes one again: the player goes on from its clock's
            // place with a stream of its own.
            closeStream(v);
            v.unmade = false;
            VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { emit s->back(); });
        } else if (state == PA_STREAM_READY) {
            v.ready = true;
            v.deviceTold = true;
            // A pause or a play given while it connected.
            if (bool(pa_stream_is_corked(stream)) != v.paused)
                unref(pa_stream_cork(stream, v.paused ? 1 : 0, nullptr, nullptr));
            VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { VideoSoundEvents::setDevice(s, true); emit s->deviceFound(true); });
            write(v);
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            // The device went with the server still there (a sink removed): no sound for this video.
            closeStream(v);
            goOff(v, true);
        }
        keepTicking();
    }

    void closeStream(Voice &v)
    {
        dropStream(v);
        setStanding(v, false);
    }

    // A stream asked for long ago and not made yet is asked for anew (a server started again
    // before its session manager links streams to devices may never make the first), each time
    // waited for twice as long, so that a slow server is not asked faster than it makes one.
    // Whether the sound stands, and since when, goes on.
    void askForStreamAgain(Voice &v)
    {
        const int64_t movedAtUs = v.movedAtUs;
        const int64_t patienceUs = std::min<int64_t>(2 * v.makePatienceUs, int64_t(VideoSound::GivenUpAfterMs) * 1000);
        dropStream(v);
        openStream(v);
        v.movedAtUs = movedAtUs;
        v.makePatienceUs = patienceUs;
    }

    void dropStream(Voice &v)
    {
        if (v.timing) {
            pa_operation_cancel(v.timing);
            unref(std::exchange(v.timing, nullptr));
        }
        if (v.stream) {
            pa_stream_set_write_callback(v.stream, nullptr, nullptr);
            if (pa_stream_get_state(v.stream) == PA_STREAM_CREATING) {
                // The server is still making it: a disconnect now names no stream of the server's
                // yet, and the server (PipeWire's) keeps the one it then makes, playing. It goes
                // once it stands; the reference is its own until then (no voice is named: the
                // voice may go first).
                pa_stream_set_state_callback(v.stream, [](pa_stream *stream, void *) {
                    const pa_stream_state_t state = pa_stream_get_state(stream);
                    if (state == PA_STREAM_READY) {
                        pa_stream_disconnect(stream);
                    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
                        pa_stream_set_state_callback(stream, nullptr, nullptr);
                        pa_stream_unref(stream);
                    }
                }, nullptr);
            } else {
                pa_stream_set_state_callback(v.stream, nullptr, nullptr);
                if (pa_stream_get_state(v.stream) == PA_STREAM_READY)
                    pa_stream_disconnect(v.stream);
                pa_stream_unref(v.stream);
            }
            v.stream = nullptr;
        }
        v.ready = false;
        v.marks.clear();
        v.written = 0;
        v.read = 0;
        v.place = {};
    }

    // No sound plays for this video from now on, until `back`.
    void goOff(Voice &v, bool gaveUp)
    {
        setStanding(v, false);
        if (!v.deviceTold) {
            v.deviceTold = true;
            VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { VideoSoundEvents::setDevice(s, false); emit s->deviceFound(false); });
        }
        if (!v.off)
            VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { VideoSoundEvents::setDevice(s, false); emit s->off(); });
        v.off = true;
        v.gaveUp = gaveUp;
        v.unmade = false;
        dropBehindClock(v);
        finishIfDrained(v);
    }

    void setStanding(Voice &v, bool standing)
    {
        if (v.standing == standing)
            return;
        v.standing = standing;
        VideoSoundEvents::instance()->post(v.id, [standing](VideoSound *s) { emit s->standing(standing); });
    }

    void write(Voice &v)
    {
        if (!v.stream || !v.ready)
            return;
        size_t room = pa_stream_writable_size(v.stream);
        qint64 wrote = 0;
        while (room >= size_t(VideoWire::SoundFormat::BytesPerFrame) && !v.pending.empty()) {
            Voice::Piece &p = v.pending.front();
            if (p.taken == 0 || v.marks.empty())
                v.marks.push_back({v.written, p.positionUs + usFor(p.taken)});
            const size_t part = std::min<size_t>(room, size_t(p.pcm.size() - p.taken)) / VideoWire::SoundFormat::BytesPerFrame
                                * VideoWire::SoundFormat::BytesPerFrame;
            if (part == 0 || pa_stream_write(v.stream, p.pcm.constData() + p.taken, part, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            p.taken += qsizetype(part);
            v.written += int64_t(part);
            wrote += qint64(part);
            room -= part;
            if (p.taken >= p.pcm.size())
                v.pending.pop_front();
        }
        if (wrote > 0) {
            v.taken->fetch_add(wrote);
            v.place.wrote();
        }
        // The last of the sound is written: the server is told to play all it holds. (A short
        // sound starts without waiting for the server's first fill; PipeWire's pulse server, which
        // reads a stream a cycle of its graph at a time, reads the last part of a cycle only when
        // told so: without, the stream would wait for it for ever.) Not while paused: PipeWire's
        // pulse server plays a corked stream it is told to drain. The tick, which runs again once
        // the play is given, tells it then.
        if (v.finishing && v.pending.empty() && !v.triggered && v.written > 0 && !v.paused) {
            v.triggered = true;
            unref(pa_stream_trigger(v.stream, nullptr, nullptr));
            unref(pa_stream_drain(v.stream, nullptr, nullptr));
        }
    }

    void tick()
    {
        const int64_t now = MonotonicClock::nowUs();
        bool probe = false;
        for (auto &[id, voice] : m_voices) {
            Voice &v = *voice;
            if (v.off) {
                probe = probe || v.gaveUp;
                // A server that made no stream asked of it is asked for one until it makes it.
                if (v.unmade && !v.stream)
                    openStream(v);
                else if (v.unmade && !v.ready && now - v.askedStreamAtUs >= v.makePatienceUs)
                    askForStreamAgain(v);
                continue;
            }
            if (!v.stream)
                continue;
            if (!v.ready) {
                // A stream not made yet: the sound that waits for it stands, as for a device that
                // takes none, and is taken for gone in the same time (the video goes on by the
                // system's clock); the stream is asked for again meanwhile and after.
                const int64_t stillUs = now - v.movedAtUs;
                setStanding(v, !v.paused && stillUs >= VideoSound::StandsAfterMs * 1000);
                if (v.standing && stillUs >= VideoSound::GivenUpAfterMs * 1000) {
                    dropStream(v);
                    goOff(v, false);
                    v.unmade = true;
                    continue;
                }
                if (now - v.askedStreamAtUs >= v.makePatienceUs)
                    askForStreamAgain(v);
                continue;
            }
            write(v);
            if (!v.timing) {
                v.askedAtUs = now;
                v.timing = pa_stream_update_timing_info(v.stream, [](pa_stream *, int, void *voice) {
                    instance().timed(*static_cast<Voice *>(voice));
                }, &v);
            }
            // Sound waits for the device and it takes none of it, or its server says nothing.
            const bool waits = !v.paused && !(v.read >= v.written && v.pending.empty());
            const int64_t stillUs = now - v.movedAtUs;
            setStanding(v, waits && stillUs >= VideoSound::StandsAfterMs * 1000);
            if (v.standing && stillUs >= VideoSound::GivenUpAfterMs * 1000) {
                closeStream(v);
                goOff(v, true);
                probe = true;
                continue;
            }
            finishIfDrained(v);
        }
        // A device given up on: is its server there again?
        if (probe && m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY && !m_probe) {
            m_probe = pa_context_get_server_info(m_context, [](pa_context *, const pa_server_info *, void *self) {
                auto *link = static_cast<SoundLink *>(self);
                unref(std::exchange(link->m_probe, nullptr));
                for (auto &[id, voice] : link->m_voices)
                    if (voice->off && voice->gaveUp) {
                        voice->gaveUp = false;
                        VideoSoundEvents::instance()->post(voice->id, [](VideoSound *s) { emit s->back(); });
                    }
                link->keepTicking();
            }, this);
        }
        m_ticking = false;
        keepTicking();
    }

    // The server said where the stream stands.
    void timed(Voice &v)
    {
        unref(std::exchange(v.timing, nullptr));
        const pa_timing_info *info = v.stream ? pa_stream_get_timing_info(v.stream) : nullptr;
        if (!info || info->read_index_corrupt || v.marks.empty())
            return;
        HeardPlace::Word word;
        word.arrivedUs = MonotonicClock::nowUs();
        word.askedUs = v.askedAtUs;
        // The server's stamp is its wall clock's: on the monotonic clock, as far before now.
        timespec wall{};
        ::clock_gettime(CLOCK_REALTIME, &wall);
        const int64_t wallUs = int64_t(wall.tv_sec) * 1000000 + wall.tv_nsec / 1000;
        word.serverUs = word.arrivedUs - (wallUs - int64_t(pa_timeval_load(&info->timestamp)));
        word.readUs = usFor(std::clamp<int64_t>(info->read_index, 0, v.written));
        word.deviceUs = int64_t(info->sink_usec);
        word.writtenUs = usFor(v.written);
        word.paused = v.paused;
        v.latencyUs->store(word.deviceUs);
        const HeardPlace::Heard heard = v.place.take(word);
        v.read = std::clamp<int64_t>(info->read_index, 0, v.written);
        // The device takes the sound, or none waits for it.
        if (heard.progressed || (v.read >= v.written && v.pending.empty()))
            v.movedAtUs = word.arrivedUs;
        // Which place of the video that is.
        const int64_t byte = bytesFor(heard.us);
        while (v.marks.size() > 1 && v.marks[1].byte <= byte)
            v.marks.pop_front();
        const Voice::Mark &mark = v.marks.front();
        const int64_t positionUs = mark.positionUs + usFor(std::max<int64_t>(0, byte - mark.byte));
        const quint32 generation = v.generation;
        const int64_t atUs = heard.atUs;
        const bool moving = heard.moving;
        VideoSoundEvents::instance()->post(v.id, [positionUs, atUs, moving, generation](VideoSound *s) {
            emit s->heard(positionUs, atUs, moving, generation);
        });
        finishIfDrained(v);
    }

    void finishIfDrained(Voice &v)
    {
        if (!v.finishing || v.drainedTold || !v.pending.empty())
            return;
        const bool played = v.off || !v.stream || v.written == 0 || v.place.playedOut(MonotonicClock::nowUs());
        if (!played)
            return;
        v.drainedTold = true;
        VideoSoundEvents::instance()->post(v.id, [](VideoSound *s) { emit s->drained(); });
    }

    static void unref(pa_operation *operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_mainloop_api *m_api = nullptr;
    int m_wake = -1;
    pa_time_event *m_tick = nullptr;
    bool m_ticking = false;
    std::mutex m_inboxMutex; // held only to add to or take the inbox
    std::vector<Command> m_inbox;
    pa_context *m_context = nullptr;
    pa_time_event *m_reconnect = nullptr;
    pa_operation *m_probe = nullptr;
    std::map<quint64, std::unique_ptr<Voice>> m_voices;
};

}

VideoSound::VideoSound(QObject *parent)
    : QObject(parent), m_taken(std::make_shared<std::atomic<qint64>>(0)), m_latencyUs(std::make_shared<std::atomic<qint64>>(0))
{
    static quint64 lastId = 0;
    m_id = ++lastId;
    VideoSoundEvents::instance()->sounds.insert(m_id, this);
    Command open;
    open.kind = Command::Open;
    open.id = m_id;
    open.taken = m_taken;
    open.latencyUs = m_latencyUs;
    SoundLink::instance().post(std::move(open));
}

VideoSound::~VideoSound()
{
    VideoSoundEvents::instance()->sounds.remove(m_id);
    Command close;
    close.kind = Command::Close;
    close.id = m_id;
    SoundLink::instance().post(std::move(close));
}

void VideoSound::play(const QByteArray &pcm, qint64 positionMs)
{
    m_handed += pcm.size();
    Command c;
    c.kind = Command::Play;
    c.id = m_id;
    c.pcm = pcm;
    c.positionMs = positionMs;
    SoundLink::instance().post(std::move(c));
}

void VideoSound::setPaused(bool paused)
{
    Command c;
    c.kind = Command::Pause;
    c.id = m_id;
    c.flag = paused;
    SoundLink::instance().post(std::move(c));
}

void VideoSound::flush(quint32 generation, qint64 positionMs)
{
    Command c;
    c.kind = Command::Flush;
    c.id = m_id;
    c.generation = generation;
    c.positionMs = positionMs;
    SoundLink::instance().post(std::move(c));
}

void VideoSound::finish()
{
    Command c;
    c.kind = Command::Finish;
    c.id = m_id;
    SoundLink::instance().post(std::move(c));
}

void VideoSound::restartAt(qint64 positionMs)
{
    Command c;
    c.kind = Command::RestartAt;
    c.id = m_id;
    c.positionMs = positionMs;
    SoundLink::instance().post(std::move(c));
}

void VideoSound::setClock(qint64 positionMs)
{
    Command c;
    c.kind = Command::Clock;
    c.id = m_id;
    c.positionMs = positionMs;
    SoundLink::instance().post(std::move(c));
}

qint64 VideoSound::queuedMs() const
{
    return VideoWire::SoundFormat::msFor(std::max<qint64>(0, m_handed - m_taken->load()));
}
