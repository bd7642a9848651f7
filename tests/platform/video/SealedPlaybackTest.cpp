// The real video process, sealed, on every path it takes: every video of the fixtures (H.264,
// H.265, AV1, VP9, MPEG-4 part 2 and MJPEG pictures, 8 and 10 bits, turned, fragmented; AAC, MP3,
// Opus, AC-3, E-AC-3, FLAC, ALAC and PCM sound, sound of a kind that does not play, sound alone
// after one picture, sound that ends before the pictures),
// with a seek to the middle and then near the end or past it; a copy that
// comes in two parts or whose fetch fails; files it cannot play; running out of memory (where the
// system bounds its data: not in a sanitizer build); the app leaving while it plays. A test stands in for the app on the wire. Every run ends with its own
// word (Ended or Failed, and its exit) or, the app gone, by itself, never ended by its seal, and
// writes nothing on its error output: a call the process needs that its seal does not allow
// fails here, in the normal and in the sanitizer build, not in a reader's video.
#include "platform/player/wire/VideoWire.h"
#include "platform/watch/SpawnedProcess.h"
#include "support/ProcessWatch.h"
#include "support/VideoFixtures.h"
#include "support/WarningsCaught.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <atomic>
#include <memory>
#include <sched.h>
#include <thread>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kVideoProgram = QStringLiteral(QIYU_VIDEO_PROGRAM);
#ifdef QIYU_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// As the app starts it, in a small box.
const VideoWire::Slots kLayout{320, 180, 3, 8};
// Where the reader who seeks before the file opens goes.
constexpr int64_t kEarlySeekMs = 2000;
// The app's own bound on the process's data, and a small one that the largest clip runs past.
constexpr int kMemoryMb = 600;
constexpr int kSmallMemoryMb = 200;

// What the stand-in app does while the video plays. Once the last place it goes to is all sent
// (Ended), it leaves, as the app ends the process once that has played.
enum class Reader {
    // Goes to the middle at the first picture or sound, and once there to 300 ms before the end.
    SeeksNearTheEnd,
    // The same, but the second seek goes 5 s past the end.
    SeeksPastTheEnd,
    // Only waits.
    Waits,
    // Leaves (closes its end of the socket) at the first picture.
    LeavesAtFirstPicture,
    // Keeps every picture it is sent (as pictures that fall behind the sound and are not shown
    // before it reaches them) and takes the sound as it comes, keeping each piece.
    HoldsPictures,
    // Goes to 2 s before the process has heard what has come (so before it can open the file).
    SeeksBeforeItOpens,
};
// How the copy comes: whole; its first third, the rest once the process says it waits for it;
// half, and then its fetch fails.
enum class Copy { Whole, InTwoParts, FailsHalfway };
// How the run ends: the process's last word (and its exit), or by itself once the app left.
// Cut: it ended where the copy stops, saying so.
enum class End { Ended, Cut, Unreadable, OutOfMemory, AppLeft };

struct Path
{
    const char *name;
    QByteArray bytes;
    End end;
    Reader reader = Reader::SeeksNearTheEnd;
    Copy copy = Copy::Whole;
    int memoryMb = kMemoryMb;
};

// One video process as the app starts it, and the app's side of its wire.
class WiredRun
{
public:
    explicit WiredRun(const Path &path) : m_path(path) {}
    ~WiredRun()
    {
        if (m_mapped)
            ::munmap(m_mapped, kLayout.totalBytes());
        delete m_process;
        for (int fd : {m_app, m_copy, m_shared})
            if (fd >= 0)
                ::close(fd);
    }

    bool start()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        m_app = pair[0];
        char name[] = "/tmp/sealed-copy-XXXXXX";
        const int written = ::mkostemp(name, O_CLOEXEC);
        if (written < 0)
            return false;
        const bool whole = ::write(written, m_path.bytes.constData(), size_t(m_path.bytes.size())) == m_path.bytes.size();
        ::close(written);
        m_copy = ::open(name, O_RDONLY | O_CLOEXEC);
        ::unlink(name);
        m_shared = VideoWire::makeSharedMemory(kLayout.totalBytes());
        if (!whole || m_copy < 0 || m_shared < 0)
            return false;
        void *mapped = ::mmap(nullptr, kLayout.totalBytes(), PROT_READ, MAP_SHARED, m_shared, 0);
        if (mapped == MAP_FAILED)
            return false;
        m_mapped = static_cast<uint8_t *>(mapped);
        QStringList arguments{QStringLiteral("--box"), QStringLiteral("%1x%2").arg(kLayout.boxWidth).arg(kLayout.boxHeight),
                              QStringLiteral("--slots"), QString::number(kLayout.count),
                              QStringLiteral("--sound-slots"), QString::number(kLayout.soundCount),
                              QStringLiteral("--parent"), QString::number(::getpid())};
        // A sanitizer's shadow memory counts as data: the app sets no such bound there.
        if (!kSanitized)
            arguments << QStringLiteral("--memory-mb") << QString::number(m_path.memoryMb);
        m_process = SpawnedProcess::start(kVideoProgram, arguments, {pair[1], m_copy, m_shared}, {},
                                          {VideoWire::ThreadsFd, VideoWire::MostThreads});
        ::close(pair[1]);
        if (!m_process)
            return false;
        QObject::connect(m_process, &SpawnedProcess::started, [this] { m_own = std::make_unique<ProcessWatch::OwnTime>(m_process->pid()); });
        QObject::connect(m_process, &SpawnedProcess::ended, [this](int status) {
            m_status = status;
            m_ended = true;
        });
        // A seek ahead of everything else: the process hears it before it can open the file.
        if (m_path.reader == Reader::SeeksBeforeItOpens)
            tell(VideoWire::Seek{kEarlySeekMs, ++m_seeks});
        // What has come waits in the socket for the process.
        const qint64 length = m_path.bytes.size();
        switch (m_path.copy) {
        case Copy::Whole: tell(VideoWire::Came{length, length, VideoWire::Came::Complete}); break;
        case Copy::InTwoParts: tell(VideoWire::Came{length / 3, length, VideoWire::Came::Coming}); break;
        case Copy::FailsHalfway: tell(VideoWire::Came{length / 2, length, VideoWire::Came::Failed}); break;
        }
        return true;
    }

    // Reads what the process said and answers as the app does.
    void listen()
    {
        if (m_process && !m_ended)
            m_mostThreads = std::max(m_mostThreads, ProcessWatch::threadsOf(m_process->pid()));
        char bytes[VideoWire::MaxMessageBytes + 1];
        while (m_app >= 0) {
            const ssize_t n = ::recv(m_app, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n <= 0)
                return;
            const std::optional<VideoWire::Message> message = VideoWire::read(bytes, size_t(n));
            if (!message) {
                uint32_t kind = 0;
                std::memcpy(&kind, bytes, std::min(sizeof kind, size_t(n)));
                m_said << QStringLiteral("a message that is none (of kind %1, %2 bytes)").arg(kind).arg(n);
                continue;
            }
            take(*message);
        }
    }

    bool done() const { return m_ended; }
    qint64 pid() const { return m_process ? m_process->pid() : 0; }
    qint64 ownMs() const { return m_own ? m_own->elapsedMs() : 0; }
    int status() const { return m_status; }
    // Its last word, or nothing.
    std::optional<VideoWire::Message> lastWord() const { return m_lastWord; }
    int pictures() const { return m_pictures; }
    int mostThreads() const { return m_mostThreads; }
    int sounds() const { return m_sounds; }
    bool sought(uint32_t generation) const { return m_sought >= generation; }
    // The sound it was sent (HoldsPictures): each piece's place and its samples (stereo, 16 bits).
    struct Piece
    {
        int64_t positionMs = 0;
        std::vector<int16_t> samples;
    };
    const std::vector<Piece> &heard() const { return m_heard; }
    // Leaves, as the app ends the process.
    void leave()
    {
        if (m_app >= 0)
            ::close(std::exchange(m_app, -1));
    }
    const QStringList &oddities() const { return m_said; }

private:
    void tell(const VideoWire::Message &message)
    {
        if (m_app < 0)
            return;
        // As the app: what a process that has gone does not take is lost.
        const std::vector<char> bytes = VideoWire::write(message);
        [[maybe_unused]] const ssize_t n = ::send(m_app, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void take(const VideoWire::Message &message)
    {
        if (const auto *opened = std::get_if<VideoWire::Opened>(&message)) {
            m_durationMs = opened->durationMs;
        } else if (const auto *picture = std::get_if<VideoWire::Picture>(&message)) {
            if (!kLayout.holds(*picture))
                m_said << QStringLiteral("a picture that does not fit its slot");
            ++m_pictures;
            if (m_path.reader != Reader::HoldsPictures)
                tell(VideoWire::Released{picture->slot});
            playing();
        } else if (const auto *sound = std::get_if<VideoWire::Sound>(&message)) {
            if (!kLayout.holds(*sound))
                m_said << QStringLiteral("sound that does not fit its slot");
            ++m_sounds;
            if (m_path.reader == Reader::HoldsPictures && kLayout.holds(*sound)) {
                const auto *samples = reinterpret_cast<const int16_t *>(m_mapped + kLayout.soundOffset(sound->slot));
                m_heard.push_back({sound->positionMs, std::vector<int16_t>(samples, samples + sound->bytes / sizeof(int16_t))});
            }
            tell(VideoWire::SoundReleased{sound->slot});
            playing();
        } else if (const auto *status = std::get_if<VideoWire::Status>(&message)) {
            if (status->awaiting && m_path.copy == Copy::InTwoParts && !m_toldAll) {
                m_toldAll = true;
                const qint64 length = m_path.bytes.size();
                tell(VideoWire::Came{length, length, VideoWire::Came::Complete});
            }
        } else if (const auto *sought = std::get_if<VideoWire::Sought>(&message)) {
            m_sought = std::max(m_sought, sought->generation);
            if (m_path.reader == Reader::SeeksBeforeItOpens && sought->positionMs != kEarlySeekMs)
                m_said << QStringLiteral("the early seek answered at %1 ms").arg(sought->positionMs);
            playing();
        } else if (std::holds_alternative<VideoWire::Ended>(message) || std::holds_alternative<VideoWire::Failed>(message)) {
            if (m_lastWord)
                m_said << QStringLiteral("a word after its last");
            // An earlier place all sent before the process heard of the next: not its last word.
            const uint32_t lastPlace = m_path.reader == Reader::SeeksNearTheEnd || m_path.reader == Reader::SeeksPastTheEnd ? 2
                                       : m_path.reader == Reader::SeeksBeforeItOpens                              ? 1
                                                                                                                  : 0;
            if (std::holds_alternative<VideoWire::Ended>(message) && m_sought < lastPlace)
                return;
            m_lastWord = message;
            if (std::holds_alternative<VideoWire::Ended>(message) && m_app >= 0)
                ::close(std::exchange(m_app, -1));
        }
    }

    // A picture or sound came: the reader does what it does at that point.
    void playing()
    {
        switch (m_path.reader) {
        case Reader::Waits:
        case Reader::HoldsPictures:
        case Reader::SeeksBeforeItOpens:
            return;
        case Reader::LeavesAtFirstPicture:
            if (m_pictures > 0 && m_app >= 0)
                ::close(std::exchange(m_app, -1));
            return;
        case Reader::SeeksNearTheEnd:
        case Reader::SeeksPastTheEnd:
            if (m_seeks == 0) {
                tell(VideoWire::Seek{m_durationMs / 2, ++m_seeks});
            } else if (m_seeks == 1 && m_sought == 1) {
                const int64_t to = m_path.reader == Reader::SeeksPastTheEnd ? m_durationMs + 5000 : std::max<int64_t>(0, m_durationMs - 300);
                tell(VideoWire::Seek{to, ++m_seeks});
            }
            return;
        }
    }

    const Path m_path;
    SpawnedProcess *m_process = nullptr;
    std::unique_ptr<ProcessWatch::OwnTime> m_own;
    int m_app = -1, m_copy = -1, m_shared = -1;
    bool m_ended = false;
    int m_status = -1;
    int64_t m_durationMs = 0;
    int m_pictures = 0, m_sounds = 0;
    uint32_t m_seeks = 0, m_sought = 0;
    bool m_toldAll = false;
    int m_mostThreads = 0;
    uint8_t *m_mapped = nullptr;
    std::vector<Piece> m_heard;
    std::optional<VideoWire::Message> m_lastWord;
    QStringList m_said;
};

std::string describe(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (SIG" + ::sigabbrev_np(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

TEST(SealedPlayback, EveryPathEndsWithItsOwnWordAndNotByTheSeal)
{
    std::vector<Path> paths = {
        {"the news video (H.264, AAC)", VideoFixtures::newsVideo(), End::Ended},
        {"the news video, seeking past its end", VideoFixtures::newsVideo(), End::Ended, Reader::SeeksPastTheEnd},
        {"the news video, its copy in two parts", VideoFixtures::newsVideo(), End::Ended, Reader::SeeksNearTheEnd, Copy::InTwoParts},
        {"the news video, its fetch failing halfway", VideoFixtures::newsVideo(), End::Cut, Reader::Waits, Copy::FailsHalfway},
        {"the news video, sought before it opens", VideoFixtures::newsVideo(), End::Ended, Reader::SeeksBeforeItOpens},
        {"the news video, the app leaving", VideoFixtures::newsVideo(), End::AppLeft, Reader::LeavesAtFirstPicture},
        {"the news video in H.265", VideoFixtures::fixture("night-ferry-hevc.mp4"), End::Ended},
        {"the news video, fragmented (its length untold), seeking past its end", VideoFixtures::fixture("night-ferry-fragmented.mp4"), End::Ended,
         Reader::SeeksPastTheEnd},
        {"turned, with MP3 sound", VideoFixtures::fixture("turned-mp3-sound.mp4"), End::Ended},
        {"3840 × 2160 with sound", VideoFixtures::fixture("picture-3840x2160.mp4"), End::Ended},
        {"3840 × 2160, 10-bit H.265", VideoFixtures::fixture("picture-3840x2160-hevc10.mp4"), End::Ended},
        {"3840 × 2160, 10-bit H.264, 16 references", VideoFixtures::fixture("picture-3840x2160-h264-10bit-16refs.mp4"), End::Ended},
        {"1920 × 1080, 10-bit H.265", VideoFixtures::fixture("picture-1920x1080-hevc10.mp4"), End::Ended},
        {"1920 × 1080", VideoFixtures::fixture("picture-1920x1080.mp4"), End::Ended},
        {"1080 × 1920", VideoFixtures::fixture("picture-1080x1920.mp4"), End::Ended},
        {"4:4:4 10-bit colours", VideoFixtures::fixture("colours-444-10bit.mp4"), End::Ended},
        {"one picture and 20 s of sound", VideoFixtures::fixture("sound-20s-one-picture.mp4"), End::Ended},
        {"sound 2 s shorter than its pictures", VideoFixtures::fixture("sync-sound-short.mp4"), End::Ended},
        {"key pictures 8 s apart", VideoFixtures::fixture("sync-key-every-8s.mp4"), End::Ended},
        {"AV1 (libaom)", VideoFixtures::fixture("kind-av1-aom.mp4"), End::Ended},
        {"AV1 (SVT-AV1)", VideoFixtures::fixture("kind-av1-svt.mp4"), End::Ended},
        {"AV1 (rav1e)", VideoFixtures::fixture("kind-av1-rav1e.mp4"), End::Ended},
        {"VP9", VideoFixtures::fixture("kind-vp9.mp4"), End::Ended},
        {"MPEG-4 part 2", VideoFixtures::fixture("kind-mpeg4.mp4"), End::Ended},
        {"MJPEG", VideoFixtures::fixture("kind-mjpeg.mp4"), End::Ended},
        {"Opus sound", VideoFixtures::fixture("kind-opus.mp4"), End::Ended},
        {"AC-3 sound", VideoFixtures::fixture("kind-ac3.mp4"), End::Ended},
        {"E-AC-3 sound", VideoFixtures::fixture("kind-eac3.mp4"), End::Ended},
        {"FLAC sound", VideoFixtures::fixture("kind-flac.mp4"), End::Ended},
        {"ALAC sound", VideoFixtures::fixture("kind-alac.m4a"), End::Ended},
        {"PCM sound (QuickTime)", VideoFixtures::fixture("kind-pcm.mov"), End::Ended},
        {"PCM float sound (QuickTime)", VideoFixtures::fixture("kind-pcm-float.mov"), End::Ended},
        {"MPEG layer 2 sound", VideoFixtures::fixture("kind-mp2.mp4"), End::Ended},
        {"sound of a kind no decoder knows", VideoFixtures::fixture("kind-unknown-sound.mp4"), End::Ended},
        {"8192 × 8192, too large", VideoFixtures::fixture("picture-8192.mp4"), End::Unreadable, Reader::Waits},
        {"Matroska", VideoFixtures::fixture("night-ferry.mkv"), End::Unreadable, Reader::Waits},
        {"no video at all", QByteArray(5000, 'x'), End::Unreadable, Reader::Waits},
        {"an empty copy", QByteArray(), End::Unreadable, Reader::Waits},
    };
    // Running out of memory needs the system's bound on its data, which a sanitizer's shadow
    // memory leaves out.
    if (!kSanitized)
        paths.push_back({"4:4:4 10-bit 3840 × 2160, 16 references, in little memory",
                         VideoFixtures::fixture("picture-3840x2160-444-10bit-16refs.mp4"), End::OutOfMemory, Reader::Waits, Copy::Whole,
                         kSmallMemoryMb});
    WarningsCaught caught;
    // Side by side, as each takes its time to play.
    std::vector<std::unique_ptr<WiredRun>> runs;
    for (const Path &path : paths) {
        SCOPED_TRACE(path.name);
        EXPECT_TRUE(path.bytes.size() > 0 || path.end == End::Unreadable) << "no fixture";
        runs.push_back(std::make_unique<WiredRun>(path));
        ASSERT_TRUE(runs.back()->start());
    }
    const auto allDone = [&] {
        bool done = true;
        for (const auto &run : runs) {
            run->listen();
            done = done && run->done();
        }
        return done;
    };
    const auto mostOwnTime = [&] {
        qint64 most = 0;
        for (const auto &run : runs)
            if (!run->done())
                most = std::max(most, run->ownMs());
        return most;
    };
    EXPECT_TRUE(ProcessWatch::waitInOwnTime(allDone, mostOwnTime));

    for (size_t i = 0; i < runs.size(); ++i) {
        const Path &path = paths[i];
        WiredRun &run = *runs[i];
        SCOPED_TRACE(path.name);
        ASSERT_TRUE(run.done()) << "it has not ended";
        run.listen();
        const int status = run.status();
        std::printf("[ sealed   ] %-58s %-16s %3d pictures, %4d sounds, %2d threads at most\n", path.name, describe(status).c_str(),
                    run.pictures(), run.sounds(), run.mostThreads());
        EXPECT_LE(run.mostThreads(), VideoWire::MostThreads);
        EXPECT_FALSE(WIFSIGNALED(status)) << describe(status);
        const std::optional<VideoWire::Message> last = run.lastWord();
        switch (path.end) {
        case End::Ended:
        case End::Cut: {
            const auto *ended = last ? std::get_if<VideoWire::Ended>(&*last) : nullptr;
            ASSERT_TRUE(ended) << "no end said";
            EXPECT_EQ(ended->cut, path.end == End::Cut ? 1u : 0u);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
            EXPECT_GT(run.pictures() + run.sounds(), 0);
            break;
        }
        case End::Unreadable:
        case End::OutOfMemory: {
            const auto *failed = last ? std::get_if<VideoWire::Failed>(&*last) : nullptr;
            ASSERT_TRUE(failed) << "no failure said";
            EXPECT_EQ(failed->reason, path.end == End::Unreadable ? VideoWire::Failed::Unreadable : VideoWire::Failed::OutOfMemory);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
            break;
        }
        case End::AppLeft:
            EXPECT_FALSE(last.has_value());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
            break;
        }
        if (path.reader == Reader::SeeksNearTheEnd || path.reader == Reader::SeeksPastTheEnd)
            EXPECT_TRUE(run.sought(2)) << "it did not answer both seeks";
        if (path.reader == Reader::SeeksBeforeItOpens)
            EXPECT_TRUE(run.sought(1)) << "it did not answer the seek made before it opened";
        EXPECT_TRUE(run.oddities().isEmpty()) << run.oddities().join(u'\n').toStdString();
        const QStringList written = caught.warnings().filter(QStringLiteral("[%1]:").arg(run.pid()));
        EXPECT_TRUE(written.isEmpty()) << "it wrote on its error output: " << written.join(u'\n').toStdString();
    }
    EXPECT_TRUE(ProcessWatch::waitUntil([] { return SpawnedProcess::running() == 0; }));
}

// Every thread of this program on `processors` (a process started now inherits them).
void pinAll(const cpu_set_t &processors)
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ::sched_setaffinity(pid_t(task.toInt()), sizeof processors, &processors);
}

// The picture decoder has a thread more than the processors the process may run on, as FFmpeg's
// own player has it, within the one bound on its threads: started on 1, 2 and 4 processors (those
// this machine has), the process's threads stand at its own and the decoder's, and no more.
TEST(SealedPlayback, ItsDecoderHasAThreadMoreThanTheProcessorsItMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    for (const int processors : {1, 2, 4}) {
        if (processors > CPU_COUNT(&all))
            continue; // not on this machine (every machine has 1, and CI's 2)
        SCOPED_TRACE(std::to_string(processors) + " processors");
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        pinAll(some);
        WiredRun run(Path{"the news video", VideoFixtures::newsVideo(), End::Ended, Reader::Waits});
        const bool started = run.start();
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return run.pid() != 0 || run.done(); }));
        pinAll(all);
        ASSERT_TRUE(started);
        const int threads = VideoWire::OwnThreads + VideoWire::decoderThreads(processors);
        EXPECT_LE(threads, VideoWire::MostThreads);
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            run.listen();
            return run.mostThreads() >= threads || run.done();
        }));
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            run.listen();
            return run.done();
        }));
        EXPECT_EQ(run.mostThreads(), threads);
    }
}

// Every sample of a video's sound reaches the app from its first, whatever its pictures do: on a
// processor a loop keeps busy, with every picture slot held (pictures that cannot keep up with the
// sound, as on a loaded machine, are not shown before it reaches them), the sound of a 20 s clip
// of 500 pictures comes whole, piece after piece from 0 ms to its end, each beep at its second and
// nothing loud between them: none of it is left out, none replaced by silence.
TEST(SealedPlayback, EverySampleOfItsSoundComesWhateverItsPicturesDo)
{
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    pinAll(one);
    std::atomic<bool> busy{true};
    std::thread loop([&] {
        while (busy)
            asm volatile("" ::: "memory");
    });
    constexpr int64_t kSeconds = 20;
    WiredRun run(Path{"20 s of sound and pictures", VideoFixtures::fixture("sync-20s.mp4"), End::AppLeft, Reader::HoldsPictures});
    const bool started = run.start();
    const bool spawned = started && ProcessWatch::waitUntil([&] { return run.pid() != 0 || run.done(); });
    pinAll(all); // the loop stays on the process's processor
    ASSERT_TRUE(spawned);
    const auto heardUntilMs = [&] {
        int64_t until = 0;
        for (const WiredRun::Piece &piece : run.heard())
            until = std::max<int64_t>(until, piece.positionMs + VideoWire::SoundFormat::msFor(int64_t(piece.samples.size() * sizeof(int16_t))));
        return until;
    };
    EXPECT_TRUE(ProcessWatch::waitUntil([&] {
        run.listen();
        return heardUntilMs() >= kSeconds * 1000 - 50 || run.done();
    }));
    busy = false;
    loop.join();
    run.leave();
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return run.done(); }));

    // Each piece follows on from the one before, from the file's start.
    const std::vector<WiredRun::Piece> &heard = run.heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_LE(heard.front().positionMs, 1);
    constexpr int kFramesAMs = VideoWire::SoundFormat::Rate / 1000;
    std::vector<int16_t> left(size_t(kSeconds * 1000 * kFramesAMs), 0);
    int64_t endMs = heard.front().positionMs;
    for (size_t i = 0; i < heard.size(); ++i) {
        const WiredRun::Piece &piece = heard[i];
        EXPECT_NEAR(double(piece.positionMs), double(endMs), 1.0) << "piece " << i << " does not follow on";
        endMs = piece.positionMs + VideoWire::SoundFormat::msFor(int64_t(piece.samples.size() * sizeof(int16_t)));
        for (size_t frame = 0; frame * 2 < piece.samples.size(); ++frame) {
            const size_t at = size_t(piece.positionMs * kFramesAMs) + frame;
            if (at < left.size())
                left[at] = piece.samples[frame * 2];
        }
    }
    EXPECT_GE(endMs, kSeconds * 1000 - 50);
    // A beep at each whole second from 1 s, for 0.1 s, and nothing loud between them.
    const auto loud = [&](int64_t fromMs, int64_t toMs) {
        for (int64_t at = fromMs * kFramesAMs; at < toMs * kFramesAMs && at < int64_t(left.size()); ++at)
            if (std::abs(int(left[size_t(at)])) > 8000)
                return true;
        return false;
    };
    for (int64_t second = 1; second < kSeconds; ++second) {
        EXPECT_TRUE(loud(second * 1000, second * 1000 + 100)) << "no beep at " << second << " s";
        EXPECT_FALSE(loud(second * 1000 - 880, second * 1000 - 20)) << "sound where there is none before " << second << " s";
    }
}

}
