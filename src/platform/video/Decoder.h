#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class ArrivingFile;
class PlaybackQueue;

// Demuxes and decodes the video on a thread of its own with FFmpeg, whose own reading decides
// what plays: only its MP4/QuickTime demuxer, opened on the arriving file and nothing else (no
// format is guessed, no address or other file is opened), only H.264 and H.265 pictures of at
// most `maxPixels`, AAC and MP3 sound. Pictures are fitted to the box on this thread, turned as
// the file says they are to be shown, so that no larger picture than the screen shows leaves it.
class Decoder
{
public:
    struct Settings
    {
        int boxWidth = 0;
        int boxHeight = 0;
        int threads = 2;
        int64_t maxPixels = 3840LL * 2160;
        bool sound = false; // decode the sound track (there is a device to play it)
    };
    struct Opened
    {
        int width = 0;
        int height = 0;
        int64_t durationMs = 0;
        bool sound = false;
    };

    Decoder(ArrivingFile &file, PlaybackQueue &queue, Settings settings);
    ~Decoder();

    // Starts the thread; `opened` is called on it once the file has opened.
    void start(std::function<void(const Opened &)> opened);
    // Ends the thread's work at once; the destructor waits for it.
    void stop();

    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

private:
    struct Run;
    void run(std::function<void(const Opened &)> opened);

    ArrivingFile &m_file;
    PlaybackQueue &m_queue;
    const Settings m_settings;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};
