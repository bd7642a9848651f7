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
        m_interrupted = true;
    }
    m_moved.notify_all();
}

void ArrivingFile::resume()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = false;
}

bool ArrivingFile::awaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_awaiting;
}

int64_t ArrivingFile::length() const
{
    std::lock_guard lock(m_mutex);
    return m_told ? m_came.length : -1;
}

int ArrivingFile::read(uint8_t *into, int size)
{
    std::unique_lock lock(m_mutex);
    const auto readable = [this] {
        return m_stopped || m_interrupted
               || (m_told && (m_position < m_came.received || m_came.state != VideoWire::Came::Coming));
    };
    if (!readable()) {
        m_awaiting = true;
        m_moved.wait(lock, readable);
        m_awaiting = false;
    }
    if (m_stopped || m_interrupted)
        return AVERROR_EXIT;
    if (m_position >= m_came.received)
        return m_came.state == VideoWire::Came::Failed ? AVERROR(EIO) : AVERROR_EOF;
    const int count = int(std::min<int64_t>(size, m_came.received - m_position));
    const int64_t at = m_position;
    lock.unlock();
    // Bytes below what has come are written and stay as they are.
    int done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, into + done, size_t(count - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? done : AVERROR(EIO);
        done += int(n);
    }
    m_position = at + done;
    return done;
}

int64_t ArrivingFile::seek(int64_t offset, int whence)
{
    std::unique_lock lock(m_mutex);
    if (whence & AVSEEK_SIZE) {
        // The demuxer asks the length first: it is known with the app's first word.
        m_awaiting = !m_told;
        m_moved.wait(lock, [this] { return m_stopped || m_interrupted || m_told; });
        m_awaiting = false;
        return m_stopped || !m_told ? AVERROR_EXIT : m_came.length;
    }
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = m_position; break;
    case SEEK_END:
        if (!m_told)
            return AVERROR(EINVAL);
        base = m_came.length;
        break;
    default: return AVERROR(EINVAL);
    }
    if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset))
        return AVERROR(EINVAL);
    const int64_t to = base + offset;
    if (to < 0)
        return AVERROR(EINVAL);
    m_position = to;
    return to;
}
