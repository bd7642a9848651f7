// A stand-in for the video process that says what a test's script says, as a decoder taken over
// by a file could: the app must make sense of it whatever it says and in whatever order its words
// and its end reach the app. Started by the app as its video process (the test names it), with the
// app's arguments and then `--script NAME`.
#include "platform/player/wire/VideoWire.h"
#include "platform/video/ProcessSeal.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

using namespace VideoWire;

void say(const Message &message)
{
    const std::vector<char> bytes = write(message);
    ::send(ControlFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Waits for the app's next word; false once the app has gone.
bool hear(Message *message = nullptr)
{
    char bytes[MaxMessageBytes + 1];
    for (;;) {
        const ssize_t n = ::recv(ControlFd, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        if (const std::optional<Message> m = read(bytes, size_t(n))) {
            if (message)
                *message = *m;
            return true;
        }
    }
}

// Waits until the app has given back the picture's slot.
void awaitRelease()
{
    Message m;
    while (hear(&m))
        if (std::holds_alternative<Released>(m))
            return;
}

// Where a script counts the words it has heard in its statuses' peak memory: the count above this
// (in KB, far above any process's real peak; MoviePlayerTest reads it back).
constexpr int64_t HeardCountBaseKb = int64_t(1) << 40;

Status still(int64_t at, uint32_t awaiting = 0, uint32_t generation = 0, uint64_t decoded = 0)
{
    return Status{at, awaiting, 1, 1000, generation, decoded};
}

// A status that also says it answers the app's `heard`th word of how far the copy has come.
Status answering(int64_t heard, Status status)
{
    status.peakKb = HeardCountBaseKb + heard;
    return status;
}

// The processor time the process has had, in ms.
int64_t processorMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}

int main(int argc, char **argv)
{
    Slots layout;
    std::string script;
    int64_t lastPlace = -1; // the place of the last seek the app says, where a script needs it
    int burning = 1;        // how many of its threads burn, where a script burns
    bool saysDecodes = false;
    int soundEveryMs = 0;   // where a script burns: a frame of sound this often (0: none)
    int soundJumpMs = 0;    // and the place each says, this far past the last (0: its true place)
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--box")
            std::sscanf(argv[i + 1], "%dx%d", &layout.boxWidth, &layout.boxHeight);
        else if (name == "--slots")
            layout.count = uint32_t(std::atoi(argv[i + 1]));
        else if (name == "--sound-slots")
            layout.soundCount = uint32_t(std::atoi(argv[i + 1]));
        else if (name == "--script")
            script = argv[i + 1];
        else if (name == "--last-seek")
            lastPlace = std::atoll(argv[i + 1]);
        else if (name == "--burning")
            burning = std::atoi(argv[i + 1]);
        else if (name == "--says-decodes")
            saysDecodes = std::atoi(argv[i + 1]) != 0;
        else if (name == "--sound-every-ms")
            soundEveryMs = std::atoi(argv[i + 1]);
        else if (name == "--sound-jump-ms")
            soundJumpMs = std::atoi(argv[i + 1]);
    }
    // The process's end of the socket blocks, as the video process's does: its words are never
    // dropped.
    ::fcntl(ControlFd, F_SETFL, ::fcntl(ControlFd, F_GETFL) & ~O_NONBLOCK);
    // A picture of 8 × 8 in the first slot.
    void *shared = ::mmap(nullptr, layout.totalBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, SharedFd, 0);
    if (shared == MAP_FAILED)
        return 2;
    std::memset(shared, 0x80, 8 * 8 * 4);
    say(Hello{Version});
    say(Opened{8, 8, 10000, soundEveryMs > 0 ? Opened::Plays : Opened::NoSound});
    say(Picture{0, 8, 8, 32, 0});

    if (script == "end-then-exit") {
        // Its last words and its end at once, the app's words to it unread.
        say(still(40));
        say(Ended{1000});
        return 0;
    }
    if (script == "end-once-heard") {
        // The app has read what it said before it says its last word and waits for the app to go.
        awaitRelease();
        say(still(40));
        say(Ended{1000});
        while (hear()) {
        }
        return 0;
    }
    if (script == "backlog-then-end") {
        // More than the app reads at a time (and less than the socket holds), then the end.
        for (int i = 0; i < 200; ++i)
            say(still(40 + i, 1));
        say(Ended{1000});
        return 0;
    }
    if (script == "fault-after-last-word") {
        say(Ended{1000});
        std::abort();
    }
    if (script == "pictures") {
        // Nine pictures more, each in the next slot and of its own grey, each once the one before
        // was given back.
        for (uint32_t i = 1; i < 10; ++i) {
            awaitRelease();
            const uint32_t slot = i % layout.count;
            std::memset(static_cast<char *>(shared) + slot * layout.slotBytes(), int(i * 16), 8 * 8 * 4);
            say(Picture{slot, 8, 8, 32, int64_t(i) * 40});
        }
        awaitRelease();
        say(still(400));
        say(Ended{1000});
        while (hear()) {
        }
        return 0;
    }
    if (script == "end-without-a-word")
        return 0;
    if (script == "fault-without-a-word")
        std::abort();
    if (script == "failed") {
        say(Failed{Failed::OutOfMemory, 1000});
        return 1;
    }
    if (script == "still" || script == "awaiting" || script == "moving") {
        // A word for each of the app's (its status counting them): standing still with room to
        // send and no bytes awaited (stuck), standing while it awaits bytes (no fault), or a
        // picture more in a slot the app gave back (moving on).
        std::vector<bool> lent(layout.count, false);
        lent[0] = true;
        for (int64_t word = 1;;) {
            Message m;
            if (!hear(&m))
                return 0;
            if (const auto *released = std::get_if<Released>(&m)) {
                if (released->slot < lent.size())
                    lent[released->slot] = false;
                continue;
            }
            if (!std::holds_alternative<Came>(m))
                continue;
            if (script == "still") {
                say(answering(word, still(1000)));
            } else if (script == "awaiting") {
                say(answering(word, still(1000, 1)));
            } else {
                say(answering(word, still(40 * word)));
                for (uint32_t slot = 0; slot < lent.size(); ++slot)
                    if (!lent[slot]) {
                        lent[slot] = true;
                        say(Picture{slot, 8, 8, 32, 40 * word});
                        break;
                    }
            }
            ++word;
        }
    }
    if (script == "awaiting-then-moving") {
        // It waits for bytes and says so; once the rest has come it hands a picture on and says
        // nothing more (its next status would come a quarter of a second later).
        bool saidAwaiting = false;
        for (;;) {
            Message m;
            if (!hear(&m))
                return 0;
            const auto *came = std::get_if<Came>(&m);
            if (!came)
                continue;
            if (!saidAwaiting) {
                say(still(0, 1));
                saidAwaiting = true;
            } else if (came->state == Came::Complete) {
                std::memset(static_cast<char *>(shared) + layout.slotBytes(), 0x40, 8 * 8 * 4);
                say(Picture{1, 8, 8, 32, 40});
                while (hear()) {
                }
                return 0;
            }
        }
    }
    if (script == "says-then-stops") {
        // Says a word to each of the app's words of how far the copy has come, and stops at once
        // (a machine that keeps it from running), whether or not the app has read the word yet.
        for (;;) {
            Message m;
            if (!hear(&m))
                return 0;
            if (!std::holds_alternative<Came>(m))
                continue;
            say(still(0, 1));
            ::raise(SIGSTOP);
        }
    }
    if (script == "ahead" || script == "ahead-then-stopped") {
        // Three more pictures sent at once, 300 ms apart, each its own grey (0x20, 0x40, 0x60):
        // the app shows each at its time. Then the end at once, or the process stops before it
        // says anything more (a busy machine, a debugger).
        for (uint32_t i = 1; i <= 3; ++i) {
            std::memset(static_cast<char *>(shared) + layout.slotBytes() * i, int(0x20 * i), 8 * 8 * 4);
            say(Picture{i, 8, 8, 32, int64_t(i) * 300});
        }
        if (script == "ahead-then-stopped")
            ::raise(SIGSTOP);
        else
            say(Ended{1000});
        while (hear()) {
        }
        return 0;
    }
    if (script == "deaf-then-answers") {
        // Reads nothing for a while (a process kept from the processors), however much the app
        // says meanwhile; then reads what waited until it hears the seek to the place it was told
        // is the last (as long as that takes: the app may wait long for a processor between
        // turns), answers it, and plays to its end from there.
        if (lastPlace < 0)
            return 4;
        ::usleep(1500 * 1000);
        uint32_t lastSeek = 0;
        std::vector<bool> lent(layout.count, false);
        lent[0] = true;
        for (int64_t heardPlace = -1; heardPlace != lastPlace;) {
            char bytes[MaxMessageBytes + 1];
            const ssize_t n = ::recv(ControlFd, bytes, sizeof bytes, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            if (const std::optional<Message> heard = read(bytes, size_t(n))) {
                if (const auto *seek = std::get_if<Seek>(&*heard)) {
                    lastSeek = seek->generation;
                    heardPlace = seek->positionMs;
                } else if (const auto *released = std::get_if<Released>(&*heard)) {
                    if (released->slot < lent.size())
                        lent[released->slot] = false;
                }
            }
        }
        say(Sought{lastSeek, lastPlace});
        const uint32_t slot = lent[0] ? 1 : 0;
        std::memset(static_cast<char *>(shared) + slot * layout.slotBytes(), 0x40, 8 * 8 * 4);
        say(Picture{slot, 8, 8, 32, lastPlace});
        say(Ended{1000});
        while (hear()) {
        }
        return 0;
    }
    if (script == "many-threads" || script == "burns-awaiting") {
        // More threads than decoding needs, waiting; or two that burn the processor while it
        // says it waits for bytes.
        const bool burns = script == "burns-awaiting";
        const int count = burns ? 2 : MostThreads + 4;
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([burns] {
                for (volatile unsigned long spin = 0;; spin = spin + 1)
                    if (!burns)
                        ::pause();
            });
        for (int64_t word = 1;;) {
            Message m;
            if (!hear(&m))
                std::_Exit(0);
            if (std::holds_alternative<Came>(m))
                say(answering(word++, still(40, 1)));
        }
    }
    if (script == "spinners") {
        // As many threads as the process may have, every one burning the processor at the
        // process's priority (as a decoder a file has taken over could), while it goes on saying
        // it plays.
        std::vector<std::thread> threads;
        for (int i = 1; i < MostThreads; ++i)
            threads.emplace_back([] {
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            });
        ProcessSeal::lowerPriority();
        for (int64_t word = 1;; ++word) {
            Message m;
            if (!hear(&m))
                std::_Exit(0);
            if (std::holds_alternative<Came>(m))
                say(still(40 * word));
        }
    }
    if (script == "burns") {
        // Every one of `burning` threads (this one among them) burns one processor, the first it
        // may run on, at the process's priority, as a decoder a file has taken over could; this
        // one says four times a second that it plays (and, asked to, that it has decoded another
        // frame), and hands nothing on, or, asked to, a frame of sound at a time in the sound slots
        // the app gave back, at its true place or at one it says jumps ahead each time.
        cpu_set_t all;
        cpu_set_t one;
        CPU_ZERO(&one);
        if (::sched_getaffinity(0, sizeof all, &all) != 0)
            return 5;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            return 5;
        ProcessSeal::lowerPriority();
        std::vector<std::thread> threads;
        for (int i = 1; i < burning; ++i)
            threads.emplace_back([] {
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            });
        uint64_t decoded = 0;
        std::vector<bool> soundLent(layout.soundCount, false);
        int64_t soundFrames = 0;
        int64_t soundPlaceMs = 0;
        timespec said{};
        ::clock_gettime(CLOCK_MONOTONIC, &said);
        timespec sounded = said;
        const auto msSince = [](const timespec &then, const timespec &now) {
            return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
        };
        for (;;) {
            for (volatile int spin = 0; spin < 100000; spin = spin + 1) {
            }
            // What the app says is read and left, but the sound slots it gives back.
            for (pollfd ready{ControlFd, POLLIN, 0}; ::poll(&ready, 1, 0) == 1;) {
                char bytes[MaxMessageBytes + 1];
                const ssize_t n = ::recv(ControlFd, bytes, sizeof bytes, 0);
                if (n <= 0)
                    std::_Exit(0);
                if (const std::optional<Message> m = read(bytes, size_t(n)))
                    if (const auto *released = std::get_if<SoundReleased>(&*m))
                        if (released->slot < soundLent.size())
                            soundLent[released->slot] = false;
            }
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (soundEveryMs > 0 && msSince(sounded, now) >= soundEveryMs) {
                sounded = now;
                for (uint32_t slot = 0; slot < soundLent.size(); ++slot)
                    if (!soundLent[slot]) {
                        soundLent[slot] = true;
                        std::memset(static_cast<char *>(shared) + layout.soundOffset(slot), 0, SoundFormat::BytesPerFrame);
                        soundPlaceMs = soundJumpMs > 0 ? soundPlaceMs + soundJumpMs : soundFrames * 1000 / SoundFormat::Rate;
                        ++soundFrames;
                        say(Sound{slot, uint32_t(SoundFormat::BytesPerFrame), soundPlaceMs});
                        break;
                    }
            }
            if (msSince(said, now) >= 250) {
                said = now;
                say(still(40, 0, 0, saysDecodes ? ++decoded : 0));
            }
        }
    }
    if (script == "seek-on-its-way") {
        // It awaits bytes and says so, until the app seeks. On its way to the seek's place (a key
        // picture far before it) it decodes, burning the processor for twice BurntAwaitingMs,
        // and says of that place that it awaits nothing and decodes on; then it stands there and
        // hands the place's picture on.
        Message m;
        const Seek *seek = nullptr;
        while (hear(&m)) {
            if ((seek = std::get_if<Seek>(&m)))
                break;
            if (std::holds_alternative<Came>(m))
                say(still(0, 1));
        }
        if (!seek)
            return 0;
        const Seek to = *seek;
        const int64_t from = processorMs();
        uint64_t decoded = 0;
        for (int64_t said = from; processorMs() - from < 2000;) {
            for (int spin = 0; spin < 100000; ++spin)
                asm volatile("" ::: "memory");
            if (processorMs() - said >= 100) {
                said = processorMs();
                say(still(to.positionMs, 0, to.generation, ++decoded));
            }
        }
        say(Sought{to.generation, to.positionMs});
        std::memset(static_cast<char *>(shared) + layout.slotBytes(), 0x40, 8 * 8 * 4);
        say(Picture{1, 8, 8, 32, to.positionMs});
        while (hear(&m))
            if (std::holds_alternative<Came>(m))
                say(still(to.positionMs, 0, to.generation, decoded));
        return 0;
    }
    if (script == "seek-unanswered" || script == "seek-awaits-bytes" || script == "seek-answered-late") {
        // It takes the app's seeks and answers none: it decodes nothing and awaits nothing (stuck),
        // or it awaits the bytes of the seek's place (no fault), and says so of that place; or it
        // makes its way to the place until the app's word says 2000 bytes came (as long as the
        // test has it take), and answers then with the place's picture. Each word of how far the
        // copy has come is answered, its peak memory telling how many it has heard (above any
        // process's real one), so that a test knows when its word was answered.
        uint32_t generation = 0;
        const uint32_t awaiting = script == "seek-awaits-bytes" ? 1 : 0;
        int64_t heard = 0;
        int64_t soughtMs = 0;
        bool answered = false;
        for (Message m; hear(&m);) {
            if (const auto *seek = std::get_if<Seek>(&m)) {
                generation = seek->generation;
                soughtMs = seek->positionMs;
            } else if (const auto *came = std::get_if<Came>(&m)) {
                if (script == "seek-answered-late" && generation && !answered && came->received == 2000) {
                    answered = true;
                    say(Sought{generation, soughtMs});
                    std::memset(static_cast<char *>(shared) + layout.slotBytes(), 0x40, 8 * 8 * 4);
                    say(Picture{1, 8, 8, 32, soughtMs});
                }
                Status status = still(answered ? soughtMs : 0, generation ? awaiting : 0, generation, 7);
                status.peakKb = HeardCountBaseKb + ++heard;
                say(status);
            }
        }
        return 0;
    }
    if (script == "refills-unheard") {
        // Once the app seeks it reads nothing more, and fills slot after slot again without
        // having heard that the app gave any back, saying all the while that it decodes on (at
        // less than the app's bound on messages).
        uint32_t generation = 0;
        for (Message m; hear(&m);)
            if (const auto *seek = std::get_if<Seek>(&m)) {
                generation = seek->generation;
                break;
            }
        for (uint32_t i = 1;; ++i) {
            say(Picture{i % layout.count, 8, 8, 32, 40});
            say(still(40, 0, generation, i));
            ::usleep(8000);
        }
    }
    if (script == "pictures-then-awaiting") {
        // Three pictures 40 ms apart at once, then it waits for bytes and says so until the rest
        // has come; then the fourth, and the end.
        for (uint32_t i = 1; i <= 2; ++i) {
            std::memset(static_cast<char *>(shared) + layout.slotBytes() * i, int(0x20 * i), 8 * 8 * 4);
            say(Picture{i, 8, 8, 32, int64_t(i) * 40});
        }
        for (Message m; hear(&m);) {
            const auto *came = std::get_if<Came>(&m);
            if (!came)
                continue;
            if (came->state != Came::Complete) {
                say(still(80, 1));
                continue;
            }
            std::memset(static_cast<char *>(shared) + layout.slotBytes() * 3, 0x60, 8 * 8 * 4);
            say(Picture{3, 8, 8, 32, 120});
            say(Ended{1000});
            while (hear()) {
            }
            return 0;
        }
        return 0;
    }
    if (script == "flood") {
        for (int64_t at = 0;; ++at)
            say(still(at));
    }
    return 3;
}
