#include "platform/video/Decoder.h"

#include "platform/player/wire/VideoWire.h"
#include "platform/video/AllocationWatch.h"
#include "platform/video/ArrivingFile.h"
#include "platform/video/PlaybackQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace {

// The one demuxer that may read the file, by FFmpeg's names for it: nothing of FFmpeg's guessing
// decides. The decoders that may run are Decoder::pictureKinds and Decoder::soundKinds.
const char kFormats[] = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr int kIoBufferBytes = 64 * 1024;
// A picture's time further than this from the one before is a jump, not a wait.
constexpr int64_t kLongestGapMs = 5000;
constexpr int64_t kFallbackPictureMs = 40;

// The decoder of `names` (FFmpeg's, comma-separated) that reads `id`; none when none of them does.
const AVCodec *decoderAmong(const char *names, AVCodecID id)
{
    std::string list = names;
    for (size_t at = 0; at < list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        const AVCodec *codec = avcodec_find_decoder_by_name(list.substr(at, comma - at).c_str());
        if (codec && codec->id == id)
            return codec;
        at = comma + 1;
    }
    return nullptr;
}

// Every decoder that may run, for FFmpeg's own checks.
const std::string &allKinds()
{
    static const std::string kinds = std::string(Decoder::pictureKinds) + ',' + Decoder::soundKinds;
    return kinds;
}

int readFile(void *reader, uint8_t *into, int size) { return static_cast<ArrivingFile::Reader *>(reader)->read(into, size); }
int64_t seekFile(void *reader, int64_t offset, int whence)
{
    return static_cast<ArrivingFile::Reader *>(reader)->seek(offset, whence);
}
// The demuxer would open other files a movie names (its data references): never.
int openNothing(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) { return AVERROR(EPERM); }

// How many quarter turns clockwise the pictures of `stream` are to be shown turned, as its
// display matrix says (a phone's upright video is often stored lying): 0 to 3. Only a matrix that
// is one of the four quarter turns turns the pictures; any other (a mirror, a slant, a scale)
// plays them as they are stored.
int quarterTurns(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *side = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!side || size < 9 * sizeof(int32_t))
        return 0;
    int32_t m[9];
    std::memcpy(m, side, sizeof m);
    // a b / c d in 16.16: a turn has a == d and b == -c, with one pair 0 and the other ±1.
    constexpr int32_t one = 1 << 16;
    const int32_t a = m[0], b = m[1], c = m[3], d = m[4];
    if (a != d || b != -c)
        return 0;
    if (b == 0 && (a == one || a == -one))
        return a == one ? 0 : 2;
    if (a == 0 && (b == one || b == -one))
        return b == one ? 1 : 3;
    return 0;
}

// `from` (width × height pixels of 32 bits) turned clockwise by `turns` quarter turns, into `to`
// (as large).
void turn(const std::vector<uint8_t> &from, std::vector<uint8_t> &to, int width, int height, int turns)
{
    const auto *in = reinterpret_cast<const uint32_t *>(from.data());
    auto *out = reinterpret_cast<uint32_t *>(to.data());
    const bool sideways = turns % 2 == 1;
    const int outWidth = sideways ? height : width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int toX = x, toY = y;
            if (turns == 1) {
                toX = height - 1 - y;
                toY = x;
            } else if (turns == 2) {
                toX = width - 1 - x;
                toY = height - 1 - y;
            } else if (turns == 3) {
                toX = y;
                toY = width - 1 - x;
            }
            out[size_t(toY) * size_t(outWidth) + size_t(toX)] = in[size_t(y) * size_t(width) + size_t(x)];
        }
    }
}

// What a failure is: memory refused, the copy's cut (the demuxer met where the fetch gave up:
// no fault of the file's), or the file unreadable.
PlaybackQueue::Outcome failure(int error, bool cut)
{
    if (error == AVERROR(ENOMEM) || AllocationWatch::refused())
        return PlaybackQueue::Outcome::OutOfMemory;
    return cut ? PlaybackQueue::Outcome::Cut : PlaybackQueue::Outcome::Unreadable;
}

// A thread of the decoder waits for a seek, for the file's opening or for the other thread while
// one stands: it does nothing of its own (see Decoder::awaitsOnlyBytes).
class Parked
{
public:
    explicit Parked(std::atomic<int> &parked) : m_parked(parked) { ++m_parked; }
    ~Parked() { --m_parked; }
    Parked(const Parked &) = delete;
    Parked &operator=(const Parked &) = delete;

private:
    std::atomic<int> &m_parked;
};

}

const char *const Decoder::pictureKinds = "h264,hevc,libdav1d,vp9,mpeg4,mjpeg";
const char *const Decoder::soundKinds =
    "aac,aac_fixed,mp3float,mp3,opus,ac3,eac3,flac,alac,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,"
    "pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_s8,pcm_u8,pcm_alaw,pcm_mulaw";

Decoder::Decoder(ArrivingFile &file, PlaybackQueue &queue, Settings settings)
    : m_file(file), m_queue(queue), m_settings(settings)
{
}

Decoder::~Decoder()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
    if (m_picturesThread.joinable())
        m_picturesThread.join();
}

void Decoder::start(std::function<void(const Opened &)> opened)
{
    m_thread = std::thread([this, opened = std::move(opened)] { run(opened); });
    m_picturesThread = std::thread([this] { decodePictures(); });
}

void Decoder::stop()
{
    m_stopped = true;
    m_file.stop();
    m_queue.stop();
    {
        std::lock_guard lock(m_seekMutex);
        m_seekMoved.notify_all();
    }
    {
        std::lock_guard lock(m_placeMutex);
        m_placeMoved.notify_all();
    }
    std::lock_guard lock(m_startMutex);
    m_startMoved.notify_all();
}

void Decoder::seek(int64_t positionMs, uint32_t generation)
{
    m_queue.restart(generation);
    // Under the seek's lock, so that a later seek's interruption is never undone by a thread
    // taking an earlier one.
    {
        std::lock_guard lock(m_seekMutex);
        m_seek = SeekTo{std::max<int64_t>(0, positionMs), generation};
        m_file.interrupt();
        m_seekMoved.notify_all();
    }
    // The sound waiting for the old place's pictures goes elsewhere.
    std::lock_guard lock(m_placeMutex);
    m_placeMoved.notify_all();
}

std::optional<Decoder::SeekTo> Decoder::takeSeek(uint32_t &generation, ArrivingFile::Reader &reader)
{
    std::lock_guard lock(m_seekMutex);
    if (!m_seek || m_seek->generation == generation)
        return std::nullopt;
    generation = m_seek->generation;
    reader.resume();
    return m_seek;
}

void Decoder::awaitSeek(uint32_t generation)
{
    const Parked parked(m_parked);
    std::unique_lock lock(m_seekMutex);
    m_seekMoved.wait(lock, [&] { return m_stopped || (m_seek && m_seek->generation != generation); });
}

void Decoder::placeRead(bool pictures, uint32_t generation, bool cut)
{
    if (pictures)
        picturesBegan(generation);
    bool both = false;
    bool cutShort = false;
    {
        std::lock_guard lock(m_placeMutex);
        (pictures ? m_picturesReadTo : m_soundReadTo) = generation;
        (pictures ? m_picturesCut : m_soundCut) = cut;
        both = m_picturesReadTo == int64_t(generation) && m_soundReadTo == int64_t(generation);
        cutShort = m_picturesCut || m_soundCut;
    }
    // Played to where the copy stops, where the fetch gave up before the rest came.
    if (both)
        m_queue.finish(cutShort ? PlaybackQueue::Outcome::Cut : PlaybackQueue::Outcome::End, generation);
}

bool Decoder::awaitsOnlyBytes() const
{
    // Each of the two threads is parked or waits in a read (no thread does both at once).
    const int readers = m_file.readersAwaiting();
    return readers > 0 && readers + m_parked.load() >= 2;
}

void Decoder::picturesBegan(uint32_t generation)
{
    {
        std::lock_guard lock(m_placeMutex);
        m_picturesBegan = std::max<int64_t>(m_picturesBegan, generation);
    }
    m_placeMoved.notify_all();
}

bool Decoder::awaitPictures(uint32_t generation)
{
    const auto elsewhere = [&] {
        std::lock_guard lock(m_seekMutex);
        return m_seek && m_seek->generation != generation;
    };
    std::unique_lock lock(m_placeMutex);
    const auto moved = [&] { return m_stopped || m_picturesBegan >= int64_t(generation) || elsewhere(); };
    if (!moved()) {
        // Waiting for the other thread: what that does is what the decoder does.
        const Parked parked(m_parked);
        m_placeMoved.wait(lock, moved);
    }
    return !m_stopped && m_picturesBegan >= int64_t(generation);
}

namespace {

// Opens `codec` for `stream` with the run's bounds; nothing when it does not open.
AVCodecContext *openDecoder(const AVCodec *codec, const AVStream *stream, const Decoder::Settings &settings, int *error)
{
    if (!codec) {
        *error = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) {
        *error = AVERROR(ENOMEM);
        return nullptr;
    }
    AVDictionary *options = nullptr;
    av_dict_set(&options, "codec_whitelist", allKinds().c_str(), 0);
    // Sound decodes on the reading thread, a frame at a time: threads would only hold frames back.
    av_dict_set_int(&options, "threads", stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : settings.threads, 0);
    av_dict_set_int(&options, "max_pixels", settings.maxPixels, 0);
    *error = avcodec_parameters_to_context(context, stream->codecpar);
    if (*error >= 0) {
        context->pkt_timebase = stream->time_base;
        *error = avcodec_open2(context, codec, &options);
    }
    av_dict_free(&options);
    if (*error < 0)
        avcodec_free_context(&context);
    return context;
}

// A time of `stream` in microseconds; nothing for none, or one too far out to reckon with.
std::optional<int64_t> streamUs(int64_t at, const AVStream *stream)
{
    if (at == AV_NOPTS_VALUE || stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return std::nullopt;
    const int64_t us = av_rescale_q(at, stream->time_base, AV_TIME_BASE_Q);
    if (us < INT64_MIN / 4 || us > INT64_MAX / 4)
        return std::nullopt;
    return us;
}

// Every track is placed on the file's one timeline, which starts where its earliest track does:
// a track that starts later plays later.
int64_t timelineOriginUs(std::initializer_list<const AVStream *> streams)
{
    std::optional<int64_t> origin;
    for (const AVStream *stream : streams)
        if (stream)
            if (const std::optional<int64_t> start = streamUs(stream->start_time, stream))
                origin = std::min(origin.value_or(*start), *start);
    return origin.value_or(0);
}

// Where `stream` ends on the file's timeline, in ms; 0 when the file does not say.
int64_t trackEndMs(const AVStream *stream, int64_t originUs)
{
    if (!stream || stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE)
        return 0;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const std::optional<int64_t> endUs = streamUs(start + stream->duration, stream);
    return endUs ? std::max<int64_t>(0, (*endUs - originUs) / 1000) : 0;
}

// The video's length in ms: what the file says, or else (a fragmented file, whose movie box is
// empty) where its longest track ends, as the demuxer read it from the fragments or their index;
// 0 when neither says.
int64_t lengthMs(const AVFormatContext *format, std::initializer_list<const AVStream *> streams, int64_t originUs)
{
    if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
        return format->duration / 1000;
    int64_t longest = 0;
    for (const AVStream *stream : streams)
        longest = std::max(longest, trackEndMs(stream, originUs));
    return longest;
}

// Where a frame stands on the file's timeline, in milliseconds from its start; nothing when it
// does not say.
std::optional<int64_t> frameMs(const AVFrame *frame, const AVStream *stream, int64_t originUs)
{
    const std::optional<int64_t> us =
        streamUs(frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts, stream);
    if (!us)
        return std::nullopt;
    const int64_t ms = (*us - originUs) / 1000;
    if (ms < -kLongestGapMs || ms > INT64_MAX / 4)
        return std::nullopt;
    return std::max<int64_t>(0, ms);
}

}

namespace {

// A demuxer on the copy with a reader of its own: each thread reads through one, so that neither
// waits for what the other reads.
struct Demuxer
{
    explicit Demuxer(ArrivingFile &file) : reader(file) {}
    ~Demuxer()
    {
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
    // Opens the file with FFmpeg's MP4 demuxer alone: FFmpeg's error, or 0.
    int open()
    {
        format = avformat_alloc_context();
        auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
        if (buffer)
            io = avio_alloc_context(buffer, kIoBufferBytes, 0, &reader, readFile, nullptr, seekFile);
        if (!format || !io) {
            if (!io)
                av_free(buffer);
            return AVERROR(ENOMEM);
        }
        io->seekable = AVIO_SEEKABLE_NORMAL;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = openNothing;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "format_whitelist", kFormats, 0);
        av_dict_set(&options, "codec_whitelist", allKinds().c_str(), 0);
        av_dict_set(&options, "enable_drefs", "0", 0);
        av_dict_set(&options, "use_absolute_path", "0", 0);
        const int error = avformat_open_input(&format, "", av_find_input_format("mov"), &options);
        av_dict_free(&options);
        return error < 0 ? error : 0;
    }
    // Reads from `us` of the file's timeline on (`stream`'s samples at or before it), after a
    // read that ended or was interrupted.
    void goTo(const AVStream *stream, int64_t us)
    {
        io->error = 0;
        io->eof_reached = 0;
        av_seek_frame(format, stream->index, av_rescale_q(us, AV_TIME_BASE_Q, stream->time_base), AVSEEK_FLAG_BACKWARD);
    }

    ArrivingFile::Reader reader;
    AVIOContext *io = nullptr;
    AVFormatContext *format = nullptr;
};

// The tracks that play, as the file lists them (every demuxer of the same bytes finds the same):
// the first picture track of a kind that decodes, and the first such sound track. Every track is
// left unread until it is to be read.
struct Tracks
{
    AVStream *pictures = nullptr;
    const AVCodec *pictureCodec = nullptr;
    AVStream *sound = nullptr;
    const AVCodec *soundCodec = nullptr;
    bool anySound = false;
};

Tracks tracksOf(AVFormatContext *format)
{
    Tracks t;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        stream->discard = AVDISCARD_ALL;
        const AVCodecParameters *p = stream->codecpar;
        if (!t.pictures && p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if ((t.pictureCodec = decoderAmong(Decoder::pictureKinds, p->codec_id)))
                t.pictures = stream;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            t.anySound = true;
            if (!t.sound && (t.soundCodec = decoderAmong(Decoder::soundKinds, p->codec_id)))
                t.sound = stream;
        }
    }
    return t;
}

// What taking a frame did: go on, go elsewhere (a seek came), or stop.
enum class Next { On, Elsewhere, Stop };

Next added(PlaybackQueue::Added added)
{
    return added == PlaybackQueue::Added::Taken ? Next::On : added == PlaybackQueue::Added::Stale ? Next::Elsewhere : Next::Stop;
}

// Hands a packet (or, with none, the end) to a decoder and gives `take` each frame it gives.
// Memory refused stops with `failed` told.
template<typename Take, typename Failed>
Next decode(AVCodecContext *context, AVFrame *frame, const AVPacket *packet, const std::atomic<bool> &stopped, Take take, Failed failed)
{
    const int sent = avcodec_send_packet(context, packet);
    if (sent == AVERROR(ENOMEM) || AllocationWatch::refused()) {
        failed(AVERROR(ENOMEM));
        return Next::Stop;
    }
    for (;;) {
        const int got = avcodec_receive_frame(context, frame);
        if (got == AVERROR(ENOMEM) || AllocationWatch::refused()) {
            failed(AVERROR(ENOMEM));
            return Next::Stop;
        }
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return Next::On;
        if (got < 0)
            return Next::On; // a damaged frame: the next may decode
        const Next next = take(frame);
        av_frame_unref(frame);
        if (stopped)
            return Next::Stop;
        if (next != Next::On)
            return next;
    }
}

}

// The reading thread: it opens the file, reads and decodes its sound, and says the file has
// opened once the pictures' thread has its own decoder standing.
void Decoder::run(std::function<void(const Opened &)> opened)
{
    struct Sound
    {
        AVCodecContext *decoder = nullptr;
        SwrContext *resampler = nullptr;
        AVPacket *packet = nullptr;
        AVFrame *frame = nullptr;
        int64_t endMs = -1;  // where the sound taken last ends
        int64_t shift = 0;   // moves sound after a jump in its times
        int64_t skipUntilMs = -1; // after a seek: what comes before this is left out
        uint32_t generation = 0;
        bool off = false;
        // What frames the resampler was made for: it is made again when they change (a stream
        // may change its rate or its channels mid-way).
        int rate = 0;
        int sampleFormat = -1;
        AVChannelLayout layout{};
        ~Sound()
        {
            av_frame_free(&frame);
            av_packet_free(&packet);
            swr_free(&resampler);
            avcodec_free_context(&decoder);
            av_channel_layout_uninit(&layout);
        }
    } s;
    Demuxer demuxer(m_file);
    const auto fail = [&](int error) {
        {
            std::lock_guard lock(m_startMutex);
            if (m_picturesStart == PicturesStart::Opening || m_picturesStart == PicturesStart::Ready)
                m_picturesStart = PicturesStart::Abandoned;
        }
        m_startMoved.notify_all();
        if (!m_stopped)
            m_queue.finish(failure(error, demuxer.reader.cut()), s.generation);
    };

    int error = demuxer.open();
    if (error < 0) {
        fail(error);
        return;
    }
    Tracks tracks = tracksOf(demuxer.format);
    if (!tracks.pictures) {
        fail(AVERROR_INVALIDDATA);
        return;
    }
    // Sound that does not open leaves the pictures to play without it (and the reader is told).
    if (tracks.sound) {
        s.decoder = openDecoder(tracks.soundCodec, tracks.sound, m_settings, &error);
        if (s.decoder)
            tracks.sound->discard = AVDISCARD_DEFAULT;
    }
    AVStream *const soundStream = s.decoder ? tracks.sound : nullptr;
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame || AllocationWatch::refused()) {
        fail(AVERROR(ENOMEM));
        return;
    }
    // The pictures' decoder stands, on the pictures' own thread, or the file does not play.
    {
        const Parked parked(m_parked);
        std::unique_lock lock(m_startMutex);
        m_startMoved.wait(lock, [this] { return m_stopped || m_picturesStart != PicturesStart::Opening; });
        error = m_picturesError;
    }
    if (m_stopped)
        return;
    if (m_picturesStart != PicturesStart::Ready || m_pictureTrack != tracks.pictures->index) {
        fail(error < 0 ? error : AVERROR_INVALIDDATA);
        return;
    }
    if (m_settings.threadsStand && !m_settings.threadsStand()) {
        fail(AVERROR_INVALIDDATA);
        return;
    }
    const int64_t originUs = timelineOriginUs({tracks.pictures, soundStream});
    if (opened) {
        // The file's sample entry says the size; some kinds (MPEG-4 part 2) say it only in their
        // pictures: then it is unsaid (0 × 0).
        const AVCodecParameters *p = tracks.pictures->codecpar;
        const bool sized = p->width > 0 && p->height > 0;
        const bool sideways = quarterTurns(tracks.pictures) % 2 == 1;
        const int width = sized ? p->width : 0;
        const int height = sized ? p->height : 0;
        opened(Opened{sideways ? height : width, sideways ? width : height,
                      lengthMs(demuxer.format, {tracks.pictures, soundStream}, originUs), soundStream != nullptr,
                      tracks.anySound && !soundStream, soundStream ? trackEndMs(soundStream, originUs) : 0});
    }
    // Told: the pictures go, on the same timeline.
    {
        std::lock_guard lock(m_startMutex);
        m_originUs = originUs;
        m_picturesStart = PicturesStart::Go;
    }
    m_startMoved.notify_all();

    // Sound as the app plays it, into the queue.
    const auto takeSound = [&](AVFrame *f) {
        m_decoded.fetch_add(1, std::memory_order_relaxed);
        // Made for the frames as they come: a change of rate or channels mid-way makes it again
        // (else it would play the new ones at the old speed, or read channels they do not have).
        if (!s.resampler || f->sample_rate != s.rate || f->format != s.sampleFormat
            || av_channel_layout_compare(&f->ch_layout, &s.layout) != 0) {
            swr_free(&s.resampler);
            av_channel_layout_uninit(&s.layout);
            s.rate = f->sample_rate;
            s.sampleFormat = f->format;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (av_channel_layout_copy(&s.layout, &f->ch_layout) < 0
                || swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, VideoWire::SoundFormat::Rate, &f->ch_layout,
                                       AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0
                || swr_init(s.resampler) < 0) {
                swr_free(&s.resampler);
                // The pictures play on without sound, and the reader is told.
                s.off = true;
                m_queue.loseSound();
                return Next::On;
            }
        }
        const int most = swr_get_out_samples(s.resampler, f->nb_samples);
        if (most <= 0)
            return Next::On;
        DecodedSound sound;
        sound.pcm.resize(size_t(most) * VideoWire::SoundFormat::BytesPerFrame);
        auto *into = reinterpret_cast<uint8_t *>(sound.pcm.data());
        const int made = swr_convert(s.resampler, &into, most, const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        if (made <= 0)
            return Next::On;
        sound.pcm.resize(size_t(made) * VideoWire::SoundFormat::BytesPerFrame);
        sound.durationMs = int64_t(made) * 1000 / VideoWire::SoundFormat::Rate;
        // Sound whose times jump is closed up as pictures are: it follows on from the sound before.
        int64_t at = frameMs(f, soundStream, originUs).value_or(std::max<int64_t>(0, s.endMs)) + s.shift;
        if (s.endMs >= 0 && (at < s.endMs - kLongestGapMs || at - s.endMs > kLongestGapMs)) {
            s.shift += s.endMs - at;
            at = s.endMs;
        }
        s.endMs = at + sound.durationMs;
        if (at + sound.durationMs <= s.skipUntilMs)
            return Next::On;
        sound.positionMs = at;
        if (!awaitPictures(s.generation))
            return m_stopped ? Next::Stop : Next::Elsewhere;
        return added(m_queue.pushSound(std::move(sound), s.generation));
    };
    const auto decodeSound = [&](const AVPacket *packet) { return decode(s.decoder, s.frame, packet, m_stopped, takeSound, fail); };

    // Its sound only, read at its own pace: it never waits for a picture.
    bool atEnd = false;
    while (!m_stopped) {
        if (const std::optional<SeekTo> to = takeSeek(s.generation, demuxer.reader)) {
            // Sound from the place on: the sound at or before it is read, what comes before the
            // place left out.
            if (soundStream) {
                demuxer.goTo(soundStream, std::min<int64_t>(to->positionMs, INT64_MAX / 4000) * 1000 + originUs);
                avcodec_flush_buffers(s.decoder);
            }
            s.endMs = -1;
            s.shift = 0;
            s.skipUntilMs = to->positionMs;
            atEnd = false;
            continue;
        }
        if (atEnd) {
            awaitSeek(s.generation);
            continue;
        }
        if (!soundStream || s.off) {
            placeRead(false, s.generation, false);
            atEnd = true;
            continue;
        }
        const int read = av_read_frame(demuxer.format, s.packet);
        if (AllocationWatch::refused() || read == AVERROR(ENOMEM)) {
            fail(AVERROR(ENOMEM));
            return;
        }
        if (read == AVERROR_EXIT)
            continue; // a read stopped for a seek, or the stop
        if (read < 0) {
            // The end of the file, or as far as it could be read: the decoder gives what it holds.
            if (decodeSound(nullptr) == Next::Stop)
                return;
            placeRead(false, s.generation, demuxer.reader.cut());
            atEnd = true;
            continue;
        }
        Next next = Next::On;
        if (s.packet->stream_index == soundStream->index)
            next = decodeSound(s.packet);
        av_packet_unref(s.packet);
        if (next == Next::Stop)
            return;
    }
}

// The pictures' thread: a demuxer and a decoder of its own on the picture track. It decodes the
// pictures from where the place starts, fits them to the box and queues them; those behind what
// the app's clock has left behind catch up (see the header); at the end of the file it says the
// pictures of the place are all read.
void Decoder::decodePictures()
{
    struct Pictures
    {
        AVCodecContext *decoder = nullptr;
        SwsContext *scaler = nullptr;
        std::array<int, 7> scaling{};   // what the scaler was made for
        std::vector<uint8_t> unturned;  // a picture to be turned, as it was scaled
        AVPacket *packet = nullptr;
        AVFrame *frame = nullptr;
        int64_t lastPictureMs = -1;
        int64_t shift = 0;       // moves pictures after a jump in their times
        int64_t lastSentMs = -1; // the last picture queued
        int64_t fromMs = -1;     // what shows before this is left out (a seek's place)
        uint32_t generation = 0;
        int64_t placeShown = -1; // the generation whose first picture has been queued
        int shown = 0;
        ~Pictures()
        {
            av_frame_free(&frame);
            av_packet_free(&packet);
            sws_freeContext(scaler);
            avcodec_free_context(&decoder);
        }
    } p;
    Demuxer demuxer(m_file);
    const auto fail = [&](int error) {
        if (!m_stopped)
            m_queue.finish(failure(error, demuxer.reader.cut()), p.generation);
    };

    int error = demuxer.open();
    AVStream *stream = nullptr;
    if (error >= 0) {
        const Tracks tracks = tracksOf(demuxer.format);
        stream = tracks.pictures;
        if (!stream)
            error = AVERROR_INVALIDDATA;
        else
            p.decoder = openDecoder(tracks.pictureCodec, stream, m_settings, &error);
    }
    p.packet = av_packet_alloc();
    p.frame = av_frame_alloc();
    if (error >= 0 && (!p.packet || !p.frame || AllocationWatch::refused()))
        error = AVERROR(ENOMEM);
    int64_t originUs = 0;
    {
        const Parked parked(m_parked);
        std::unique_lock lock(m_startMutex);
        if (m_picturesStart == PicturesStart::Opening) {
            m_picturesStart = p.decoder && error >= 0 ? PicturesStart::Ready : PicturesStart::Failed;
            m_picturesError = error;
            m_pictureTrack = stream ? stream->index : -1;
        }
        m_startMoved.notify_all();
        // The reading thread says the file has opened first.
        m_startMoved.wait(lock, [this] { return m_stopped || m_picturesStart != PicturesStart::Ready; });
        if (m_picturesStart != PicturesStart::Go)
            return;
        originUs = m_originUs;
    }
    stream->discard = AVDISCARD_DEFAULT;
    const int turns = quarterTurns(stream);
    const bool sideways = turns % 2 == 1;

    // What the app's clock has left behind of this place; nothing before the place's first
    // picture has come (it shows whenever it comes).
    const auto behindMs = [&]() -> std::optional<int64_t> {
        if (p.placeShown != int64_t(p.generation))
            return std::nullopt;
        return m_queue.behindMs(p.generation);
    };
    // A picture of the file's timeline in its track's time, and back.
    const auto trackTime = [&](int64_t ms) { return av_rescale_q(ms * 1000 + originUs, AV_TIME_BASE_Q, stream->time_base); };

    // A picture fitted to the box, into the queue.
    const auto takePicture = [&](AVFrame *f) {
        m_decoded.fetch_add(1, std::memory_order_relaxed);
        if (f->width <= 0 || f->height <= 0)
            return Next::On;
        // Times that jump (an edit an hour on, a broken table) are closed up: a picture comes
        // a picture's length after the one before.
        const int64_t last = p.lastPictureMs;
        int64_t at = frameMs(f, stream, originUs).value_or(last + kFallbackPictureMs) + p.shift;
        if (last >= 0 && (at < last || at - last > kLongestGapMs)) {
            p.shift += last + kFallbackPictureMs - at;
            at = last + kFallbackPictureMs;
        }
        p.lastPictureMs = at;
        if (at < p.fromMs)
            return Next::On; // before the place a seek went to
        // Too late to show once decoded: not scaled, but one in LateShownEveryMs.
        if (const std::optional<int64_t> clock = behindMs(); clock && at < *clock - PictureLateMs && at - p.lastSentMs < LateShownEveryMs)
            return Next::On;
        double aspect = 1.0;
        if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0)
            aspect = std::clamp(av_q2d(f->sample_aspect_ratio), 0.1, 10.0);
        // Fitted as it is shown, turned where the file says so; scaled as it is stored.
        const double storedWidth = f->width * aspect;
        const double shownWidth = sideways ? f->height : storedWidth;
        const double shownHeight = sideways ? storedWidth : f->height;
        const double scale = std::min(m_settings.boxWidth / shownWidth, m_settings.boxHeight / shownHeight);
        const int fittedWidth = std::clamp(int(std::lround(shownWidth * scale)), 1, m_settings.boxWidth);
        const int fittedHeight = std::clamp(int(std::lround(shownHeight * scale)), 1, m_settings.boxHeight);
        const int width = sideways ? fittedHeight : fittedWidth;
        const int height = sideways ? fittedWidth : fittedHeight;
        // Pictures say which colours they are in; those that do not are taken as HD or SD ones are.
        const int space = f->colorspace != AVCOL_SPC_UNSPECIFIED ? int(f->colorspace)
                          : f->height >= 720                      ? SWS_CS_ITU709
                                                                  : SWS_CS_ITU601;
        // The scaler and its colour tables are made again only when the pictures change.
        const std::array<int, 7> scaling{f->width, f->height, f->format, width, height, space, int(f->color_range)};
        if (!p.scaler || scaling != p.scaling) {
            p.scaler = sws_getCachedContext(p.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                            AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!p.scaler) {
                fail(AVERROR_INVALIDDATA);
                return Next::Stop;
            }
            sws_setColorspaceDetails(p.scaler, sws_getCoefficients(space), f->color_range == AVCOL_RANGE_JPEG,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            p.scaling = scaling;
        }
        // Scaled straight into pixels that go round (the queue's), or, where it is to be turned,
        // into the run's own and turned into those.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        DecodedPicture picture;
        picture.width = turns ? fittedWidth : width;
        picture.height = turns ? fittedHeight : height;
        picture.pixels = m_queue.pixelsFor(bytes);
        std::vector<uint8_t> &scaled = turns ? p.unturned : picture.pixels;
        scaled.resize(bytes);
        uint8_t *into[4] = {scaled.data(), nullptr, nullptr, nullptr};
        const int lines[4] = {width * 4, 0, 0, 0};
        if (sws_scale(p.scaler, f->data, f->linesize, 0, f->height, into, lines) <= 0) {
            m_queue.giveBack(std::move(picture));
            return Next::On; // this picture only
        }
        if (turns)
            turn(p.unturned, picture.pixels, width, height, turns);
        picture.positionMs = at;
        ++p.shown;
        p.lastSentMs = at;
        const Next next = added(m_queue.pushPicture(std::move(picture), p.generation));
        if (next == Next::On && p.placeShown != int64_t(p.generation)) {
            p.placeShown = p.generation;
            picturesBegan(p.generation);
        }
        return next;
    };
    const auto decodePicture = [&](const AVPacket *packet) { return decode(p.decoder, p.frame, packet, m_stopped, takePicture, fail); };

    // The key picture of the track after `atTrack` (its time in the track's time, the decoding
    // order's) at which pictures too far behind to catch up one by one go on, where the file's
    // index has one near enough: the last at or before the clock's place, or else the first at
    // most KeyNearMs after it.
    const auto keyToGoOnFrom = [&](int64_t atTrack, int64_t clockMs) -> std::optional<int64_t> {
        const int64_t clock = trackTime(clockMs);
        const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, clock, AVSEEK_FLAG_BACKWARD);
        if (!key || key->timestamp <= atTrack) {
            key = avformat_index_get_entry_from_timestamp(stream, clock, 0);
            if (key && key->timestamp > trackTime(clockMs + KeyNearMs))
                key = nullptr;
        }
        if (!key || key->timestamp <= atTrack)
            return std::nullopt;
        return key->timestamp;
    };
    // While they go on to a key picture, the packets up to it are read and left.
    std::optional<int64_t> skippingTo;

    bool atEnd = false;
    while (!m_stopped) {
        if (const std::optional<SeekTo> to = takeSeek(p.generation, demuxer.reader)) {
            // FFmpeg's seek to the key picture at or before the place; what is decoded from there
            // up to the place is left out.
            demuxer.goTo(stream, std::min<int64_t>(to->positionMs, INT64_MAX / 4000) * 1000 + originUs);
            avcodec_flush_buffers(p.decoder);
            p.lastPictureMs = -1;
            p.shift = 0;
            p.lastSentMs = -1;
            p.fromMs = to->positionMs;
            skippingTo.reset();
            atEnd = false;
            continue;
        }
        if (atEnd) {
            awaitSeek(p.generation);
            continue;
        }
        const int read = av_read_frame(demuxer.format, p.packet);
        if (AllocationWatch::refused() || read == AVERROR(ENOMEM)) {
            fail(AVERROR(ENOMEM));
            return;
        }
        if (read == AVERROR_EXIT)
            continue; // a read stopped for a seek, or the stop
        if (read < 0) {
            // The end of the file, or as far as it could be read: the decoder gives what it holds.
            if (decodePicture(nullptr) == Next::Stop)
                return;
            if (p.shown == 0 && p.generation == 0) {
                fail(AVERROR_INVALIDDATA); // nothing in it plays (as far as the copy came)
                return;
            }
            placeRead(true, p.generation, demuxer.reader.cut());
            atEnd = true;
            continue;
        }
        if (p.packet->stream_index != stream->index) {
            av_packet_unref(p.packet);
            continue;
        }
        // Too far behind to catch up picture by picture: on from a key picture near enough; else
        // decoded on, pictures that no other needs left out and those too late not scaled, until
        // they catch up.
        const int64_t atTrack = p.packet->dts != AV_NOPTS_VALUE ? p.packet->dts : p.packet->pts;
        const bool key = p.packet->flags & AV_PKT_FLAG_KEY;
        const std::optional<int64_t> clock = behindMs();
        const std::optional<int64_t> us = streamUs(p.packet->pts != AV_NOPTS_VALUE ? p.packet->pts : atTrack, stream);
        const bool late = clock && us && (*us - originUs) / 1000 < *clock - PicturesBehindMs;
        if (skippingTo) {
            // Left up to the key picture; one still too far behind goes on to a later one where
            // there is one (the clock moved on meanwhile).
            if (key && atTrack >= *skippingTo && late)
                skippingTo = keyToGoOnFrom(atTrack, *clock).value_or(atTrack);
            if (!key || atTrack < *skippingTo) {
                av_packet_unref(p.packet);
                continue;
            }
            // The decoder starts afresh there, and the jump in the pictures' times is meant.
            skippingTo.reset();
            avcodec_flush_buffers(p.decoder);
            p.lastPictureMs = -1;
        }
        if (late && !key && atTrack != AV_NOPTS_VALUE && (skippingTo = keyToGoOnFrom(atTrack, *clock))) {
            av_packet_unref(p.packet);
            continue;
        }
        p.decoder->skip_frame = late ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        const Next next = decodePicture(p.packet);
        av_packet_unref(p.packet);
        if (next == Next::Stop)
            return;
    }
}
