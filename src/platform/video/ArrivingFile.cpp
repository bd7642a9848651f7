/*
 * Readers share one mutex and one condition variable: told, stop and interrupt change the shared
 * state under the lock and wake every waiter. Each read waits until its place has bytes, or the
 * copy is complete or failed, or the file is stopped or interrupted. It then reads the file with
 * pread outside the lock, at its own offset. A seek only moves the reader's place, except the
 * length question, which waits for the app's first word.
 */
#include "platform/video/ArrivingFile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

void ArrivingFile::told(const VideoWire::Came &came)
{
    {
        std::lock_guard lock(m_mutex);
        // What has come never goes back, whatever the message says.
        if (m_told && (came.received < m_came.received || came.length != m_came.length))
            return;
        // Nor does a part that came ahead (until what came before reaches past it).
        if (m_told && m_came.aheadTo > m_came.aheadFrom && came.received < m_came.aheadTo
            && (came.aheadFrom != m_came.aheadFrom || came.aheadTo < m_came.aheadTo))
            return;
        m_came = came;
        m_told = true;
    }
    m_moved.notify_all();
}

void ArrivingFile::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_moved.notify_all();
}

void ArrivingFile::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        // This is a count and not a flag: each reader compares it with its own, so one
        // interruption reaches every reader, and one that resumes clears it for itself alone.
        ++m_interruptions;
    }
    m_moved.notify_all();
}

bool ArrivingFile::awaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_awaiting > 0;
}

int ArrivingFile::readersAwaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_awaiting;
}

int64_t ArrivingFile::wantedAt() const
{
    std::lock_guard lock(m_mutex);
    // The set is ordered, so its last entry is the furthest place.
    return m_waitingAt.empty() ? -1 : *m_waitingAt.rbegin();
}

int64_t ArrivingFile::Reader::cameFromHere() const
{
    const VideoWire::Came &came = m_file.m_came;
    // With 1000 bytes come and 4000 to 5000 ahead, place 600 has 400 bytes, place 4200 has 800,
    // and place 2000 has none.
    if (m_position < came.received)
        return came.received - m_position;
    if (came.aheadFrom <= m_position && m_position < came.aheadTo)
        return came.aheadTo - m_position;
    return 0;
}

int64_t ArrivingFile::length() const
{
    std::lock_guard lock(m_mutex);
    return m_told ? m_came.length : -1;
}

ArrivingFile::Reader::Reader(ArrivingFile &file) : m_file(file)
{
    std::lock_guard lock(file.m_mutex);
    // A new reader does not count interruptions made before it existed.
    m_resumedAt = file.m_interruptions;
}

void ArrivingFile::Reader::resume()
{
    std::lock_guard lock(m_file.m_mutex);
    m_resumedAt = m_file.m_interruptions;
}

int ArrivingFile::Reader::read(uint8_t *into, int size)
{
    ArrivingFile &f = m_file;
    std::unique_lock lock(f.m_mutex);
    const auto readable = [&] {
        return f.m_stopped || interrupted()
               || (f.m_told && (cameFromHere() > 0 || f.m_came.state != VideoWire::Came::Coming));
    };
    if (!readable()) {
        ++f.m_awaiting;
        // The iterator erases this entry alone, even where another reader waits at the same place.
        const auto at = f.m_waitingAt.insert(m_position);
        f.m_moved.wait(lock, readable);
        f.m_waitingAt.erase(at);
        --f.m_awaiting;
    }
    if (f.m_stopped || interrupted())
        return AVERROR_EXIT;
    const int64_t here = cameFromHere();
    // With a length of 5000, 3000 come and the fetch failed, a read at 3000 returns EIO and is
    // cut; on a complete copy it would be the end of the file.
    m_cut = here == 0 && f.m_came.received < f.m_came.length && f.m_came.state == VideoWire::Came::Failed;
    if (here == 0)
        return m_cut ? AVERROR(EIO) : AVERROR_EOF;
    // The read never goes past the bytes that have come.
    const int count = int(std::min<int64_t>(size, here));
    const int64_t at = m_position;
    // The lock is not held over the disk read, so the app's messages and the other readers go on
    // meanwhile.
    lock.unlock();
    // Bytes below what has come are written and stay as they are.
    int done = 0;
    while (done < count) {
        const ssize_t n = ::pread(f.m_fd, into + done, size_t(count - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? done : AVERROR(EIO);
        done += int(n);
    }
    m_position = at + done;
    return done;
}

int64_t ArrivingFile::Reader::seek(int64_t offset, int whence)
{
    ArrivingFile &f = m_file;
    std::unique_lock lock(f.m_mutex);
    // The length question does not move the reader.
    if (whence & AVSEEK_SIZE) {
        // The demuxer asks the length first: it is known with the app's first word.
        if (!f.m_told) {
            ++f.m_awaiting;
            f.m_moved.wait(lock, [&] { return f.m_stopped || interrupted() || f.m_told; });
            --f.m_awaiting;
        }
        return f.m_stopped || !f.m_told ? AVERROR_EXIT : f.m_came.length;
    }
    int64_t base = 0;
    // AVSEEK_FORCE changes nothing here; the bit is dropped.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = m_position; break;
    case SEEK_END:
        if (!f.m_told)
            return AVERROR(EINVAL);
        base = f.m_came.length;
        break;
    default: return AVERROR(EINVAL);
    }
    // Base plus offset must fit in 64 bits: INT64_MAX - 5 plus 10 is refused.
    if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset))
        return AVERROR(EINVAL);
    const int64_t to = base + offset;
    if (to < 0)
        return AVERROR(EINVAL);
    // A place beyond what has come is allowed; a read there waits for it.
    m_position = to;
    return to;
}
