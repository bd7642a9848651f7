#pragma once

#include "platform/player/wire/VideoWire.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

// The video's copy, read only as far as the app says it has come: a read of bytes still to come
// waits for them (on the decoding thread), and every read returns at once when the process
// stops. The file's length is what the app declares, so that the demuxer may seek to the end
// of a file whose index comes last; those bytes are read once they are there: where a read waits
// beyond what came, the app may fetch that part ahead of the rest, and says when it has.
//
// Each demuxer reads it through a `Reader` of its own, at its own place in the file.
class ArrivingFile
{
public:
    explicit ArrivingFile(int fd) : m_fd(fd) {}

    // What the app says (the control thread).
    void told(const VideoWire::Came &came);
    // Reads return at once from now on.
    void stop();
    // A read waiting for bytes returns at once (AVERROR_EXIT), and so does every read of each
    // reader until it resumes: the decoder is to go elsewhere in the file (any thread).
    void interrupt();

    // A reader waits for bytes still to come; how many do.
    bool awaiting() const;
    int readersAwaiting() const;
    int64_t length() const;
    // Where a reader waits for bytes beyond those that came, the furthest; -1 where none does.
    int64_t wantedAt() const;

    // One demuxer's reading of the file, from its own thread.
    class Reader
    {
    public:
        explicit Reader(ArrivingFile &file);

        // The demuxer's reads and seeks, in FFmpeg's terms (AVERROR codes, AVSEEK_SIZE).
        int read(uint8_t *into, int size);
        int64_t seek(int64_t offset, int whence);
        // Reads again after the file was interrupted.
        void resume();
        // Its last read stopped where the copy does, the fetch having given up before the rest
        // came: what the demuxer met there is no end of the video's, nor damage.
        bool cut() const { return m_cut; }

        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

    private:
        bool interrupted() const { return m_resumedAt != m_file.m_interruptions; }
        // How many bytes from its place have come (with the file's lock held).
        int64_t cameFromHere() const;

        ArrivingFile &m_file;
        int64_t m_position = 0;
        uint64_t m_resumedAt = 0; // the file's interruptions when it last resumed
        bool m_cut = false;
    };

private:
    const int m_fd;
    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    VideoWire::Came m_came;
    bool m_told = false;
    bool m_stopped = false;
    uint64_t m_interruptions = 0;
    int m_awaiting = 0; // readers waiting for bytes
    std::multiset<int64_t> m_waitingAt; // where they wait
};
