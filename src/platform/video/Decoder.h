#pragma once

#include "platform/video/PicturePackets.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ArrivingFile;
class PlaybackQueue;

// Demuxes and decodes the video on a thread of its own with FFmpeg, whose own reading decides
// what plays: only its MP4/QuickTime demuxer, opened on the arriving file and nothing else (no
// format is guessed, no address or other file is opened), and only the decoders named here
// (`pictureKinds`, `soundKinds`), pictures of at most `maxPixels`. Pictures are fitted to the box
// on this thread (a bicubic scale), turned as the file says they are to be shown, so that no
// larger picture than the screen shows leaves it. Sound is turned into the app's format
// (VideoWire::SoundFormat). Every track is timed on the file's one timeline (a track that starts
// later plays later). A file that does not say its length (a fragmented one) is as long as its
// longest track, as its fragments or their index say.
//
// Two threads: one reads the file and decodes its sound, one decodes the pictures it passes on
// (`PicturePackets`), so that the sound never waits for a picture slow to decode. Pictures that
// fall behind what the app's clock has left behind (PlaybackQueue::behindMs) catch up: those that
// no other picture needs are not decoded, those too late when decoded are not scaled (one in
// LateShownEveryMs still is, so that a machine too slow for every picture shows some, evenly),
// and where a key picture waits near enough the decoding goes on from there. The reader sees
// pictures skip, never the sound break, and never stands for a key picture seconds away. After
// the end the threads wait: a seek starts them again from another place.
class Decoder
{
public:
    struct Settings
    {
        int boxWidth = 0;
        int boxHeight = 0;
        // The picture decoder's threads (the sound's decodes on the reading thread).
        int threads = 2;
        int64_t maxPixels = 3840LL * 2160;
        // Called once on the reading thread when every thread of the decoding stands (its
        // decoders opened, the pictures' thread started): no more are made from then on. False
        // ends it as unreadable.
        std::function<bool()> threadsStand;
    };
    struct Opened
    {
        int width = 0;
        int height = 0;
        int64_t durationMs = 0;
        bool sound = false;            // a sound track that decodes
        bool soundUndecodable = false; // sound tracks, none of a kind that decodes
        int64_t soundEndMs = 0;        // where the sound track ends on the timeline (0: unknown)
    };

    // The kinds that play, by FFmpeg's decoder names (AV1 by dav1d).
    static const char *const pictureKinds;
    static const char *const soundKinds;
    // Pictures further behind than this catch up (not all decoded, not all scaled); a key picture
    // waiting at most KeyNearMs past what is behind is decoded on from at once.
    static constexpr int64_t PicturesBehindMs = 500;
    static constexpr int64_t KeyNearMs = 500;
    // A picture this late when decoded is not scaled nor sent, unless it is this long of the
    // video after the last sent.
    static constexpr int64_t PictureLateMs = 100;
    static constexpr int64_t LateShownEveryMs = 250;

    Decoder(ArrivingFile &file, PlaybackQueue &queue, Settings settings);
    ~Decoder();

    // Starts the thread; `opened` is called on it once the file has opened and its pictures'
    // decoder stands.
    void start(std::function<void(const Opened &)> opened);
    // Goes to `positionMs` of the video: the queue starts `generation` (empty), every wait of
    // the decoder ends, and what it decodes next comes from that place, pictures before it left
    // out. Any thread.
    void seek(int64_t positionMs, uint32_t generation);
    // Ends the thread's work at once; the destructor waits for it.
    void stop();

    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

private:
    // The most picture packets read ahead of their decoding (several seconds of pictures).
    static constexpr std::size_t kMostWaitingPackets = 300;
    static constexpr int64_t kMostWaitingBytes = 32LL << 20;

    struct Run;
    struct SeekTo
    {
        int64_t positionMs = 0;
        uint32_t generation = 0;
    };
    void run(std::function<void(const Opened &)> opened);
    std::optional<SeekTo> takeSeek();
    bool seekPending();
    // Waits for a seek or the stop.
    void awaitSeek();

    ArrivingFile &m_file;
    PlaybackQueue &m_queue;
    const Settings m_settings;
    std::atomic<bool> m_stopped{false};
    std::mutex m_seekMutex;
    std::condition_variable m_seekMoved;
    std::optional<SeekTo> m_seek;
    PicturePackets m_packets{kMostWaitingPackets, kMostWaitingBytes};
    std::thread m_thread;
};
