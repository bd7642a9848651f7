#pragma once

#include "platform/video/ArrivingFile.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class PlaybackQueue;

// Demuxes and decodes the video on threads of its own with FFmpeg, whose own reading decides
// what plays: only its MP4/QuickTime demuxer, opened on the arriving file and nothing else (no
// format is guessed, no address or other file is opened), and only the decoders named here
// (`pictureKinds`, `soundKinds`), pictures of at most `maxPixels`. Pictures are fitted to the box
// on their thread (a bicubic scale), turned as the file says they are to be shown, so that no
// larger picture than the screen shows leaves it. Sound is turned into the app's format
// (VideoWire::SoundFormat). Every track is timed on the file's one timeline (a track that starts
// later plays later). A file that does not say its length (a fragmented one) is as long as its
// longest track, as its fragments or their index say.
//
// Two threads, each with a demuxer of its own on the copy (each reads only its own track): one
// reads and decodes the sound, one reads and decodes the pictures, so that the sound never waits
// for a picture slow to decode, however far the pictures fall behind. Pictures that fall behind
// what the app's clock has left behind (PlaybackQueue::behindMs) catch up: those that no other
// picture needs are not decoded, those too late when decoded are not scaled (one in
// LateShownEveryMs still is, so that a machine too slow for every picture shows some, evenly),
// and where the file's index has a key picture near enough the decoding goes on from there. The
// reader sees pictures skip, never the sound break, and never stands for a key picture seconds
// away. A place's sound is queued from when its first picture is (the start and each seek: a
// picture slow to decode does not start the place behind the sound). A place ends once both have
// read all of it; after the end the threads wait: a seek starts them again from another place.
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

    // Starts the threads; `opened` is called on the reading thread once the file has opened and
    // its pictures' decoder stands, before any picture or sound is queued.
    void start(std::function<void(const Opened &)> opened);
    // Goes to `positionMs` of the video: the queue starts `generation` (empty), every wait of
    // the decoder ends, and what it decodes next comes from that place, pictures before it left
    // out. Any thread.
    void seek(int64_t positionMs, uint32_t generation);
    // Ends the threads' work at once; the destructor waits for them.
    void stop();
    // Frames decoded so far, pictures and sound, all told: the decoder's headway, whatever it
    // hands on (pictures before a seek's place or too late to show are decoded and not shown).
    uint64_t decoded() const { return m_decoded.load(std::memory_order_relaxed); }
    // Its threads do nothing but wait for bytes still to come: each waits for them, or for a
    // seek, the file's opening or the other thread (and one of them for bytes). A thread on its
    // way to a seek's place, decoding, does not wait.
    bool awaitsOnlyBytes() const;

    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

private:
    struct SeekTo
    {
        int64_t positionMs = 0;
        uint32_t generation = 0;
    };
    // The reading thread (the sound), and the pictures' own.
    void run(std::function<void(const Opened &)> opened);
    void decodePictures();
    // The newest seek, where it is not the place of `generation` (which then becomes it; the
    // thread's reader reads again).
    std::optional<SeekTo> takeSeek(uint32_t &generation, ArrivingFile::Reader &reader);
    // Waits for a seek from the place of `generation`, or the stop.
    void awaitSeek(uint32_t generation);
    // One side has read all of the place of `generation`, or all of it there is where the copy
    // was `cut`: once both have, it has ended (cut, where either was).
    void placeRead(bool pictures, uint32_t generation, bool cut);
    // The place's pictures have begun: its first is queued, or it has none. Its sound waits for
    // that (awaitPictures: false where a seek or the stop came first), so that the sound starts
    // with the first picture, not ahead of the pictures by what that took to decode.
    void picturesBegan(uint32_t generation);
    bool awaitPictures(uint32_t generation);

    ArrivingFile &m_file;
    PlaybackQueue &m_queue;
    const Settings m_settings;
    std::atomic<bool> m_stopped{false};
    std::atomic<uint64_t> m_decoded{0};
    std::atomic<int> m_parked{0}; // threads waiting for a seek, the file's opening or the other
    std::mutex m_seekMutex;
    std::condition_variable m_seekMoved;
    std::optional<SeekTo> m_seek; // the newest
    std::mutex m_placeMutex;
    std::condition_variable m_placeMoved;
    int64_t m_picturesReadTo = -1; // the generation each side has read all of
    int64_t m_soundReadTo = -1;
    int64_t m_picturesBegan = -1;  // the generation whose pictures have begun
    bool m_picturesCut = false;    // and whether it met the copy's cut there
    bool m_soundCut = false;
    // The pictures' thread opens its demuxer and decoder while the reading thread opens the file,
    // and decodes once the reading thread has said the file opened.
    enum class PicturesStart { Opening, Ready, Failed, Abandoned, Go };
    std::mutex m_startMutex;
    std::condition_variable m_startMoved;
    PicturesStart m_picturesStart = PicturesStart::Opening;
    int m_picturesError = 0;
    int m_pictureTrack = -1;
    int64_t m_originUs = 0; // where the file's timeline starts
    std::thread m_thread;
    std::thread m_picturesThread;
};
