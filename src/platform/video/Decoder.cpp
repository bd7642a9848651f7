#include "platform/video/Decoder.h"

#include "platform/media/VideoWire.h"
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
// While the pictures have no room, the reading looks this often whether they fell behind.
constexpr int kRoomCheckMs = 20;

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

int readFile(void *file, uint8_t *into, int size) { return static_cast<ArrivingFile *>(file)->read(into, size); }
int64_t seekFile(void *file, int64_t offset, int whence)
{
    return static_cast<ArrivingFile *>(file)->seek(offset, whence);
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

PlaybackQueue::Outcome failure(int error)
{
    return error == AVERROR(ENOMEM) || AllocationWatch::refused() ? PlaybackQueue::Outcome::OutOfMemory
                                                                   : PlaybackQueue::Outcome::Unreadable;
}

}

// Everything FFmpeg holds for one run, freed with it: what the demuxing thread uses (the file,
// the sound), what the pictures' thread uses, and what both read.
struct Decoder::Run
{
    AVIOContext *io = nullptr;
    AVFormatContext *format = nullptr;
    AVCodecContext *sound = nullptr;
    AVStream *pictureStream = nullptr;
    AVStream *soundStream = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int64_t soundEndMs = -1;  // where the sound taken last ends
    int64_t soundShift = 0;
    int64_t skipUntilMs = -1; // after a seek: what comes before this is left out
    int64_t lastPacketMs = 0;
    uint32_t generation = 0;
    bool soundOff = false;

    // The pictures' thread.
    AVCodecContext *pictures = nullptr;
    SwsContext *scaler = nullptr;
    std::array<int, 7> scaling{}; // what the scaler was made for
    std::vector<uint8_t> unturned; // a picture to be turned, as it was scaled
    AVFrame *pictureFrame = nullptr;
    int64_t lastPictureMs = -1;
    int64_t pictureShift = 0; // moves pictures after a jump in their times
    int64_t lastSentMs = -1;  // the last picture queued
    int64_t pictureFromMs = -1;
    uint32_t pictureGeneration = 0;
    int shown = 0;

    // Both.
    int64_t originUs = 0; // where the file's timeline starts
    std::atomic<int64_t> placeShown{-1}; // the generation whose first picture has been queued

    ~Run()
    {
        av_frame_free(&pictureFrame);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&sound);
        avcodec_free_context(&pictures);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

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
}

void Decoder::start(std::function<void(const Opened &)> opened)
{
    m_thread = std::thread([this, opened = std::move(opened)] { run(opened); });
}

void Decoder::stop()
{
    m_stopped = true;
    m_file.stop();
    m_queue.stop();
    m_packets.stop();
    std::lock_guard lock(m_seekMutex);
    m_seekMoved.notify_all();
}

void Decoder::seek(int64_t positionMs, uint32_t generation)
{
    m_queue.restart(generation);
    // Under the seek's lock, so that a later seek's interruption is never undone by the decoder
    // taking an earlier one.
    std::lock_guard lock(m_seekMutex);
    m_seek = SeekTo{std::max<int64_t>(0, positionMs), generation};
    m_file.interrupt();
    m_seekMoved.notify_all();
}

std::optional<Decoder::SeekTo> Decoder::takeSeek()
{
    std::lock_guard lock(m_seekMutex);
    std::optional<SeekTo> seek = std::exchange(m_seek, std::nullopt);
    if (seek)
        m_file.resume();
    return seek;
}

bool Decoder::seekPending()
{
    std::lock_guard lock(m_seekMutex);
    return m_seek.has_value();
}

void Decoder::awaitSeek()
{
    std::unique_lock lock(m_seekMutex);
    m_seekMoved.wait(lock, [this] { return m_stopped || m_seek.has_value(); });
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

void Decoder::run(std::function<void(const Opened &)> opened)
{
    Run r;
    const auto fail = [this, &r](int error) {
        if (!m_stopped)
            m_queue.finish(failure(error), r.generation);
    };

    r.format = avformat_alloc_context();
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    if (buffer)
        r.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &m_file, readFile, nullptr, seekFile);
    if (!r.format || !r.io) {
        if (!r.io)
            av_free(buffer);
        fail(AVERROR(ENOMEM));
        return;
    }
    r.io->seekable = AVIO_SEEKABLE_NORMAL;
    r.format->pb = r.io;
    r.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    r.format->io_open = openNothing;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "codec_whitelist", allKinds().c_str(), 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "use_absolute_path", "0", 0);
    int error = avformat_open_input(&r.format, "", av_find_input_format("mov"), &options);
    av_dict_free(&options);
    if (error < 0) {
        fail(error);
        return;
    }

    const AVCodec *pictureCodec = nullptr;
    const AVCodec *soundCodec = nullptr;
    bool anySound = false;
    for (unsigned i = 0; i < r.format->nb_streams; ++i) {
        AVStream *stream = r.format->streams[i];
        stream->discard = AVDISCARD_ALL;
        const AVCodecParameters *p = stream->codecpar;
        if (!r.pictureStream && p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if ((pictureCodec = decoderAmong(pictureKinds, p->codec_id)))
                r.pictureStream = stream;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            anySound = true;
            if (!r.soundStream && (soundCodec = decoderAmong(soundKinds, p->codec_id)))
                r.soundStream = stream;
        }
    }
    if (!r.pictureStream) {
        fail(AVERROR_INVALIDDATA);
        return;
    }
    r.pictures = openDecoder(pictureCodec, r.pictureStream, m_settings, &error);
    if (!r.pictures) {
        fail(error);
        return;
    }
    r.pictureStream->discard = AVDISCARD_DEFAULT;
    // Sound that does not open leaves the pictures to play without it (and the reader is told).
    if (r.soundStream) {
        r.sound = openDecoder(soundCodec, r.soundStream, m_settings, &error);
        if (r.sound)
            r.soundStream->discard = AVDISCARD_DEFAULT;
        else
            r.soundStream = nullptr;
    }
    r.packet = av_packet_alloc();
    r.frame = av_frame_alloc();
    r.pictureFrame = av_frame_alloc();
    if (!r.packet || !r.frame || !r.pictureFrame || AllocationWatch::refused()) {
        fail(AVERROR(ENOMEM));
        return;
    }
    r.originUs = timelineOriginUs({r.pictureStream, r.soundStream});
    const int64_t durationMs = lengthMs(r.format, {r.pictureStream, r.soundStream}, r.originUs);
    const int turns = quarterTurns(r.pictureStream);
    const bool sideways = turns % 2 == 1;
    if (opened) {
        // The file's sample entry says the size; some kinds (MPEG-4 part 2) say it only in their
        // pictures: then it is unsaid (0 × 0).
        const AVCodecParameters *p = r.pictureStream->codecpar;
        const bool sized = p->width > 0 && p->height > 0;
        const int width = sized ? p->width : 0;
        const int height = sized ? p->height : 0;
        opened(Opened{sideways ? height : width, sideways ? width : height, durationMs, r.sound != nullptr,
                      anySound && !r.sound, r.sound ? trackEndMs(r.soundStream, r.originUs) : 0});
    }

    // What taking a frame did: go on, go elsewhere (a seek came), or stop.
    enum class Next { On, Elsewhere, Stop };
    const auto added = [this](PlaybackQueue::Added added) {
        return added == PlaybackQueue::Added::Taken ? Next::On
               : added == PlaybackQueue::Added::Stale ? Next::Elsewhere
                                                     : Next::Stop;
    };

    // What the app's clock has left behind of this place; nothing before the place's first
    // picture has come (it shows whenever it comes).
    const auto behindMs = [&](uint32_t generation) -> std::optional<int64_t> {
        if (r.placeShown != int64_t(generation))
            return std::nullopt;
        return m_queue.behindMs(generation);
    };
    // Whether a picture at `ms` is further behind than the pictures can catch up one by one.
    const auto behind = [&](int64_t ms, uint32_t generation) {
        const std::optional<int64_t> clock = behindMs(generation);
        return clock && ms < *clock - PicturesBehindMs;
    };
    // Whether a picture decoded is too late to show (the pictures' thread).
    const auto tooLate = [&](int64_t at) {
        const std::optional<int64_t> clock = behindMs(r.pictureGeneration);
        return clock && at < *clock - PictureLateMs && at - r.lastSentMs < LateShownEveryMs;
    };

    // A picture fitted to the box, into the queue.
    const auto takePicture = [&](AVFrame *f) {
        if (f->width <= 0 || f->height <= 0)
            return Next::On;
        // Times that jump (an edit an hour on, a broken table) are closed up: a picture comes
        // a picture's length after the one before.
        const int64_t last = r.lastPictureMs;
        int64_t at = frameMs(f, r.pictureStream, r.originUs).value_or(last + kFallbackPictureMs) + r.pictureShift;
        if (last >= 0 && (at < last || at - last > kLongestGapMs)) {
            r.pictureShift += last + kFallbackPictureMs - at;
            at = last + kFallbackPictureMs;
        }
        r.lastPictureMs = at;
        if (at < r.pictureFromMs)
            return Next::On; // before the place a seek went to
        if (tooLate(at))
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
        if (!r.scaler || scaling != r.scaling) {
            r.scaler = sws_getCachedContext(r.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                            AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!r.scaler) {
                fail(AVERROR_INVALIDDATA);
                return Next::Stop;
            }
            sws_setColorspaceDetails(r.scaler, sws_getCoefficients(space), f->color_range == AVCOL_RANGE_JPEG,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            r.scaling = scaling;
        }
        // Scaled straight into pixels that go round (the queue's), or, where it is to be turned,
        // into the run's own and turned into those.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        DecodedPicture picture;
        picture.width = turns ? fittedWidth : width;
        picture.height = turns ? fittedHeight : height;
        picture.pixels = m_queue.pixelsFor(bytes);
        std::vector<uint8_t> &scaled = turns ? r.unturned : picture.pixels;
        scaled.resize(bytes);
        uint8_t *into[4] = {scaled.data(), nullptr, nullptr, nullptr};
        const int lines[4] = {width * 4, 0, 0, 0};
        if (sws_scale(r.scaler, f->data, f->linesize, 0, f->height, into, lines) <= 0) {
            m_queue.giveBack(std::move(picture));
            return Next::On; // this picture only
        }
        if (turns)
            turn(r.unturned, picture.pixels, width, height, turns);
        picture.positionMs = at;
        ++r.shown;
        r.lastSentMs = at;
        const Next next = added(m_queue.pushPicture(std::move(picture), r.pictureGeneration));
        if (next == Next::On)
            r.placeShown = r.pictureGeneration;
        return next;
    };

    // Sound as the app plays it, into the queue.
    const auto takeSound = [&](AVFrame *f) {
        if (!r.resampler) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&r.resampler, &stereo, AV_SAMPLE_FMT_S16, VideoWire::SoundFormat::Rate,
                                    &f->ch_layout, AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0
                || swr_init(r.resampler) < 0) {
                swr_free(&r.resampler);
                r.soundOff = true; // the pictures play on without sound
                return Next::On;
            }
        }
        const int most = swr_get_out_samples(r.resampler, f->nb_samples);
        if (most <= 0)
            return Next::On;
        DecodedSound sound;
        sound.pcm.resize(size_t(most) * VideoWire::SoundFormat::BytesPerFrame);
        auto *into = reinterpret_cast<uint8_t *>(sound.pcm.data());
        const int made = swr_convert(r.resampler, &into, most, const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        if (made <= 0)
            return Next::On;
        sound.pcm.resize(size_t(made) * VideoWire::SoundFormat::BytesPerFrame);
        sound.durationMs = int64_t(made) * 1000 / VideoWire::SoundFormat::Rate;
        // Sound whose times jump is closed up as pictures are: it follows on from the sound before.
        int64_t at = frameMs(f, r.soundStream, r.originUs).value_or(std::max<int64_t>(0, r.soundEndMs)) + r.soundShift;
        if (r.soundEndMs >= 0 && (at < r.soundEndMs - kLongestGapMs || at - r.soundEndMs > kLongestGapMs)) {
            r.soundShift += r.soundEndMs - at;
            at = r.soundEndMs;
        }
        r.soundEndMs = at + sound.durationMs;
        if (at + sound.durationMs <= r.skipUntilMs)
            return Next::On;
        sound.positionMs = at;
        return added(m_queue.pushSound(std::move(sound), r.generation));
    };

    // Hands a packet (or, with none, the end) to a decoder and takes what it gives.
    const auto decode = [&](AVCodecContext *context, AVFrame *frame, const AVPacket *packet) {
        const int sent = avcodec_send_packet(context, packet);
        if (sent == AVERROR(ENOMEM) || AllocationWatch::refused()) {
            fail(AVERROR(ENOMEM));
            return Next::Stop;
        }
        for (;;) {
            const int got = avcodec_receive_frame(context, frame);
            if (got == AVERROR(ENOMEM) || AllocationWatch::refused()) {
                fail(AVERROR(ENOMEM));
                return Next::Stop;
            }
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return Next::On;
            if (got < 0)
                return Next::On; // a damaged picture: the next may decode
            Next next = Next::On;
            if (context == r.pictures)
                next = takePicture(frame);
            else if (context == r.sound)
                next = takeSound(frame);
            av_frame_unref(frame);
            if (m_stopped)
                return Next::Stop;
            if (next != Next::On)
                return next;
        }
    };

    // The pictures' own thread: it decodes the picture packets the demuxer passes on, skipping up
    // to the next key picture those too far behind the clock, and ends the place once the file is
    // read (its sound is all queued by then).
    const auto decodePictures = [&] {
        uint64_t skips = 0;
        while (std::optional<PicturePackets::Next> next = m_packets.take()) {
            AVPacket *packet = next->packet;
            if (next->generation != r.pictureGeneration || next->skips != skips) {
                // A new place, or pictures skipped: the decoder starts afresh, and the jump in
                // the pictures' times is meant (not one to close up).
                avcodec_flush_buffers(r.pictures);
                r.lastPictureMs = -1;
                if (next->generation != r.pictureGeneration) {
                    r.pictureGeneration = next->generation;
                    r.lastPictureMs = -1;
                    r.pictureShift = 0;
                    r.lastSentMs = -1;
                }
                skips = next->skips;
            }
            r.pictureFromMs = next->fromMs;
            // Too far behind to catch up picture by picture: on from the next key picture where one
            // has been read near enough; else decoded on, pictures that no other needs left out
            // and those too late not scaled, until they catch up.
            const bool late = packet && behind(next->ms, r.pictureGeneration);
            if (late && !(packet->flags & AV_PKT_FLAG_KEY)
                && m_packets.skipToWaitingKey(behindMs(r.pictureGeneration).value_or(0) + KeyNearMs)) {
                av_packet_free(&packet);
                continue;
            }
            r.pictures->skip_frame = late ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            const bool hadPacket = packet != nullptr;
            const Next decoded = decode(r.pictures, r.pictureFrame, packet);
            av_packet_free(&packet); // also when the decoding stops here
            if (decoded == Next::Stop)
                return;
            if (hadPacket)
                continue;
            if (decoded == Next::Elsewhere)
                continue;
            // The end of the file, or as far as it could be read.
            if (r.shown == 0 && r.pictureGeneration == 0) {
                fail(AVERROR_INVALIDDATA); // nothing in it plays
                return;
            }
            m_queue.finish(PlaybackQueue::Outcome::End, r.pictureGeneration);
        }
    };
    // Ends with the run, whichever way it ends.
    struct PicturesThread
    {
        PicturePackets &packets;
        std::thread thread;
        ~PicturesThread()
        {
            packets.stop();
            if (thread.joinable())
                thread.join();
        }
    } picturesThread{m_packets, std::thread(decodePictures)};
    if (m_settings.threadsStand && !m_settings.threadsStand()) {
        fail(AVERROR_INVALIDDATA);
        return;
    }

    // Goes to a place: FFmpeg's seek to the key picture at or before it; what is decoded from
    // there up to the place is left out.
    const auto goTo = [&](const SeekTo &to) {
        r.generation = to.generation;
        r.io->error = 0;
        r.io->eof_reached = 0;
        const AVStream *stream = r.pictureStream;
        const int64_t us = std::min<int64_t>(to.positionMs, INT64_MAX / 4000) * 1000 + r.originUs;
        av_seek_frame(r.format, stream->index, av_rescale_q(us, AV_TIME_BASE_Q, stream->time_base), AVSEEK_FLAG_BACKWARD);
        m_packets.restart(to.generation, to.positionMs);
        if (r.sound)
            avcodec_flush_buffers(r.sound);
        r.soundEndMs = -1;
        r.soundShift = 0;
        r.skipUntilMs = to.positionMs;
    };

    // A picture packet read goes to the pictures' thread. Where they have no room the reading
    // waits for it, unless they fell too far behind: then they skip.
    const auto passOn = [&](AVPacket *read) {
        AVPacket *packet = av_packet_alloc();
        if (!packet) {
            fail(AVERROR(ENOMEM));
            return Next::Stop;
        }
        av_packet_move_ref(packet, read);
        if (const std::optional<int64_t> us = streamUs(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, r.pictureStream))
            r.lastPacketMs = (*us - r.originUs) / 1000;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        for (;;) {
            const PicturePackets::Pushed pushed = m_packets.push(packet, r.lastPacketMs, key);
            if (pushed == PicturePackets::Pushed::Taken)
                return Next::On;
            if (pushed == PicturePackets::Pushed::Stopped)
                break;
            // Too far behind to catch up: on from a key picture that waits near enough; else the
            // reading waits for the pictures, which catch up as they can.
            if (const std::optional<int64_t> oldest = m_packets.oldestMs(); oldest && behind(*oldest, r.generation)
                && m_packets.skipToKey(behindMs(r.generation).value_or(0) + KeyNearMs))
                continue;
            m_packets.awaitRoom(packet->size, kRoomCheckMs);
            if (m_stopped || seekPending())
                break;
        }
        av_packet_free(&packet);
        return Next::Elsewhere;
    };

    bool atEnd = false;
    while (!m_stopped) {
        if (const std::optional<SeekTo> to = takeSeek()) {
            goTo(*to);
            atEnd = false;
            continue;
        }
        if (atEnd) {
            awaitSeek();
            continue;
        }
        const int read = av_read_frame(r.format, r.packet);
        if (AllocationWatch::refused() || read == AVERROR(ENOMEM)) {
            fail(AVERROR(ENOMEM));
            return;
        }
        if (read == AVERROR_EXIT)
            continue; // a read stopped for a seek, or the stop
        if (read < 0) {
            // The end of the file, or as far as it could be read: the sound decoder gives what it
            // holds, and the pictures' thread ends it.
            if (r.sound && !r.soundOff && decode(r.sound, r.frame, nullptr) == Next::Stop)
                return;
            m_packets.end();
            atEnd = true;
            continue;
        }
        Next next = Next::On;
        if (r.packet->stream_index == r.pictureStream->index)
            next = passOn(r.packet);
        else if (r.sound && !r.soundOff && r.packet->stream_index == r.soundStream->index)
            next = decode(r.sound, r.frame, r.packet);
        av_packet_unref(r.packet);
        if (next == Next::Stop)
            return;
    }
}
