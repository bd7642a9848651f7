// The video's copy as the video process reads it: never a byte past what the app said has come,
// a read of bytes still to come waits for them and a stop wakes it, the length is known only
// with the app's first word, no seek overflows or lands before the file, and each reader reads
// at its own place.
#include "platform/video/ArrivingFile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ArrivingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/arriving-XXXXXX";
        m_fd = ::mkstemp(name);
        ::unlink(name);
        ASSERT_GE(m_fd, 0);
        for (int i = 0; i < 1000; ++i)
            m_bytes.push_back(char('a' + i % 26));
        ASSERT_EQ(::write(m_fd, m_bytes.data(), m_bytes.size()), ssize_t(m_bytes.size()));
    }
    void TearDown() override { ::close(m_fd); }

    static VideoWire::Came came(int64_t received, int64_t length, uint32_t state = VideoWire::Came::Coming)
    {
        return VideoWire::Came{received, length, state};
    }
    // Whether `f` is still waiting after a moment.
    template<typename T> static bool stillWaiting(std::future<T> &f) { return f.wait_for(50ms) == std::future_status::timeout; }

    int m_fd = -1;
    std::string m_bytes;
};

// Reads stop where the app's word stops, wait there, and go on when more has come; at the end
// of a complete file they say so, and a fetch that failed is an error.
TEST_F(ArrivingFileTest, ReadsGoNoFurtherThanWhatHasCome)
{
    ArrivingFile arriving(m_fd);
    ArrivingFile::Reader file(arriving);
    arriving.told(came(100, 1000));
    uint8_t buffer[400];
    ASSERT_EQ(file.read(buffer, 400), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(0, 100));

    auto waiting = std::async(std::launch::async, [&] { return file.read(buffer, 400); });
    ASSERT_TRUE(stillWaiting(waiting));
    EXPECT_TRUE(arriving.awaiting());
    arriving.told(came(150, 1000));
    EXPECT_EQ(waiting.get(), 50);
    EXPECT_FALSE(arriving.awaiting());
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 50), m_bytes.substr(100, 50));

    // What has come never goes back, nor does the length change.
    arriving.told(came(10, 1000));
    arriving.told(came(900, 5000));
    auto more = std::async(std::launch::async, [&] { return file.read(buffer, 400); });
    ASSERT_TRUE(stillWaiting(more));
    arriving.told(came(1000, 1000, VideoWire::Came::Complete));
    EXPECT_EQ(more.get(), 400);
    EXPECT_EQ(file.seek(950, SEEK_SET), 950);
    EXPECT_EQ(file.read(buffer, 400), 50);
    EXPECT_EQ(file.read(buffer, 400), AVERROR_EOF);

    ArrivingFile failedFile(m_fd);
    ArrivingFile::Reader failed(failedFile);
    failedFile.told(came(10, 1000, VideoWire::Came::Failed));
    EXPECT_EQ(failed.read(buffer, 400), 10);
    EXPECT_FALSE(failed.cut());
    EXPECT_EQ(failed.read(buffer, 400), AVERROR(EIO));
    // What the reading met there is the copy's cut, and only while it stands there.
    EXPECT_TRUE(failed.cut());
    EXPECT_EQ(failed.seek(0, SEEK_SET), 0);
    EXPECT_EQ(failed.read(buffer, 4), 4);
    EXPECT_FALSE(failed.cut());

    // A fetch that failed once every byte had come cut nothing: the file ends where it ends.
    ArrivingFile allFile(m_fd);
    ArrivingFile::Reader all(allFile);
    allFile.told(came(1000, 1000, VideoWire::Came::Failed));
    EXPECT_EQ(all.seek(1000, SEEK_SET), 1000);
    EXPECT_EQ(all.read(buffer, 400), AVERROR_EOF);
    EXPECT_FALSE(all.cut());
}

// The length is asked first and known with the app's first word; a stop ends every wait.
TEST_F(ArrivingFileTest, TheLengthWaitsForTheAppAndAStopEndsEveryWait)
{
    ArrivingFile arriving(m_fd);
    ArrivingFile::Reader file(arriving);
    auto length = std::async(std::launch::async, [&] { return file.seek(0, AVSEEK_SIZE); });
    ASSERT_TRUE(stillWaiting(length));
    arriving.told(came(0, 1000));
    EXPECT_EQ(length.get(), 1000);

    uint8_t byte;
    auto reading = std::async(std::launch::async, [&] { return file.read(&byte, 1); });
    ASSERT_TRUE(stillWaiting(reading));
    arriving.stop();
    EXPECT_EQ(reading.get(), AVERROR_EXIT);
    EXPECT_EQ(file.read(&byte, 1), AVERROR_EXIT);
    ArrivingFile never(m_fd);
    ArrivingFile::Reader neverReader(never);
    never.stop();
    EXPECT_EQ(neverReader.seek(0, AVSEEK_SIZE), AVERROR_EXIT);
}

// Seeks the demuxer asks for, whatever numbers a file makes it ask with.
TEST_F(ArrivingFileTest, SeeksStayInsideNumbersThatExist)
{
    ArrivingFile arriving(m_fd);
    ArrivingFile::Reader file(arriving);
    arriving.told(came(1000, 1000, VideoWire::Came::Complete));
    const struct {
        const char *name;
        int64_t first; // a seek from the start first
        int64_t offset;
        int whence;
        int64_t result;
    } cases[] = {
        {"from the start", 0, 500, SEEK_SET, 500},
        {"past the end (read finds the end there)", 0, 5000, SEEK_SET, 5000},
        {"back from where it stands", 600, -100, SEEK_CUR, 500},
        {"from the end", 0, -10, SEEK_END, 990},
        {"before the start", 0, -1, SEEK_SET, AVERROR(EINVAL)},
        {"past the largest number from where it stands", 100, INT64_MAX, SEEK_CUR, AVERROR(EINVAL)},
        {"below the smallest from the end", 0, INT64_MIN, SEEK_END, AVERROR(EINVAL)},
        {"a whence that is none", 0, 0, 7, AVERROR(EINVAL)},
        {"forced, as the demuxer may ask", 0, 20, SEEK_SET | AVSEEK_FORCE, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(file.seek(c.first, SEEK_SET), c.first);
        EXPECT_EQ(file.seek(c.offset, c.whence), c.result);
    }
}

// Each demuxer reads through a reader of its own: each at its own place, an interruption ends
// every reader's wait and read until that reader resumes, and the file awaits bytes while either
// reader does.
TEST_F(ArrivingFileTest, EachReaderReadsAtItsOwnPlace)
{
    ArrivingFile arriving(m_fd);
    ArrivingFile::Reader sound(arriving), pictures(arriving);
    arriving.told(came(500, 1000));
    uint8_t buffer[100];
    ASSERT_EQ(pictures.seek(300, SEEK_SET), 300);
    ASSERT_EQ(pictures.read(buffer, 100), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(300, 100));
    ASSERT_EQ(sound.read(buffer, 100), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(0, 100));
    ASSERT_EQ(pictures.read(buffer, 100), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(400, 100));

    // The pictures wait for bytes to come while the sound reads what has come.
    auto waiting = std::async(std::launch::async, [&] { return pictures.read(buffer, 100); });
    const auto patience = std::chrono::steady_clock::now() + 60s;
    while (!arriving.awaiting() && std::chrono::steady_clock::now() < patience)
        std::this_thread::yield();
    ASSERT_TRUE(arriving.awaiting());
    uint8_t other[100];
    EXPECT_EQ(sound.read(other, 100), 100);
    arriving.interrupt();
    EXPECT_EQ(waiting.get(), AVERROR_EXIT);
    EXPECT_FALSE(arriving.awaiting());
    EXPECT_EQ(sound.read(other, 100), AVERROR_EXIT);
    sound.resume();
    EXPECT_EQ(sound.read(other, 100), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(other), 100), m_bytes.substr(200, 100));
    EXPECT_EQ(pictures.read(buffer, 100), AVERROR_EXIT);
    pictures.resume();
    arriving.told(came(1000, 1000, VideoWire::Came::Complete));
    EXPECT_EQ(pictures.read(buffer, 100), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(500, 100));
}

}

namespace {

// A read beyond what came says where it waits; a part that came ahead of the rest reads at once
// and no further than its end, the gap before it still waits (and fails where the fetch gave up
// before it came), and a word that would take the part back is not taken.
TEST_F(ArrivingFileTest, APartThatCameAheadReadsBeforeTheBytesBeforeIt)
{
    ArrivingFile arriving(m_fd);
    ArrivingFile::Reader file(arriving);
    arriving.told(came(100, 1000));
    EXPECT_EQ(arriving.wantedAt(), -1);
    uint8_t buffer[400];
    ASSERT_EQ(file.seek(800, SEEK_SET), 800);
    auto waiting = std::async(std::launch::async, [&] { return file.read(buffer, 400); });
    while (arriving.wantedAt() != 800)
        std::this_thread::yield();
    arriving.told(VideoWire::Came{100, 1000, VideoWire::Came::Coming, 700, 900});
    EXPECT_EQ(waiting.get(), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 100), m_bytes.substr(800, 100));
    EXPECT_EQ(arriving.wantedAt(), -1);

    // Taking the part back is refused: it still reads.
    arriving.told(came(150, 1000));
    ASSERT_EQ(file.seek(700, SEEK_SET), 700);
    EXPECT_EQ(file.read(buffer, 50), 50);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 50), m_bytes.substr(700, 50));

    // The gap before it waits, and is cut where the fetch gave up.
    ASSERT_EQ(file.seek(400, SEEK_SET), 400);
    auto gap = std::async(std::launch::async, [&] { return file.read(buffer, 400); });
    while (arriving.wantedAt() != 400)
        std::this_thread::yield();
    arriving.told(VideoWire::Came{200, 1000, VideoWire::Came::Failed, 700, 900});
    EXPECT_EQ(gap.get(), AVERROR(EIO));
    EXPECT_TRUE(file.cut());
    ASSERT_EQ(file.seek(850, SEEK_SET), 850);
    EXPECT_EQ(file.read(buffer, 400), 50);
    EXPECT_EQ(file.read(buffer, 400), AVERROR(EIO));
}

}
