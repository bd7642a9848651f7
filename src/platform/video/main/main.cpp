// qiyu-video: the app's video process. The app starts it with the video's copy, the socket to
// the app and the slots' shared memory open at known descriptors (see VideoWire), no environment,
// in a process group of its own within the app's session, with its error output a pipe to the
// app, and kills it and its process group when the reader leaves the video. Before it reads a
// byte of the video it limits its own data to --memory-mb (the app limits it too) and its address
// space with it, arranges to die with the app (--parent names the app), and seals itself
// (ProcessSeal): a list of the system calls it may make, every other ending it; its threads
// bounded by the app, on the socket at VideoWire::ThreadsFd; no new privileges, no file it was
// not handed, a lower priority than the app.
//
//   qiyu-video --box WxH --slots N --sound-slots N --parent PID [--memory-mb N] [--max-pixels N]
// Its picture decoder has as many threads as the processors it may run on call for
// (VideoWire::decoderThreads).
// The test build of the program (qiyu-video-faulty) also takes --fault crash|hang|grow|off-list.
#include "platform/player/wire/VideoWire.h"
#include "platform/video/ProcessSeal.h"
#include "platform/video/VideoProcess.h"

extern "C" {
#include <libavutil/log.h>
}

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef QIYU_SANITIZED
extern "C" void __sanitizer_set_report_fd(void *fd);
#endif

namespace {

[[noreturn]] void refuse(const char *why)
{
    std::fprintf(stderr, "qiyu-video: %s\n", why);
    std::_Exit(2);
}

struct Arguments : VideoProcess::Options
{
    pid_t parent = 0;
    long long memoryMb = 0;
};

bool parse(int argc, char **argv, Arguments &options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        char *end = nullptr;
        const long long number = std::strtoll(value, &end, 10);
        const bool isNumber = end && end != value && *end == '\0';
        if (name == "--box") {
            int width = 0, height = 0;
            if (std::sscanf(value, "%dx%d", &width, &height) != 2)
                return false;
            options.layout.boxWidth = width;
            options.layout.boxHeight = height;
        } else if (name == "--slots" && isNumber && number > 0 && number <= 16) {
            options.layout.count = uint32_t(number);
        } else if (name == "--sound-slots" && isNumber && number > 0 && number <= 32) {
            options.layout.soundCount = uint32_t(number);
        } else if (name == "--parent" && isNumber && number > 0) {
            options.parent = pid_t(number);
        } else if (name == "--memory-mb" && isNumber && number > 0 && number < (1LL << 30)) {
            options.memoryMb = number;
        } else if (name == "--max-pixels" && isNumber && number > 0) {
            options.maxPixels = number;
#ifdef QIYU_VIDEO_FAULTS
        } else if (name == "--fault") {
            const std::string fault = value;
            options.fault = fault == "crash" ? VideoProcess::Fault::Crash
                            : fault == "hang" ? VideoProcess::Fault::Hang
                            : fault == "grow" ? VideoProcess::Fault::Grow
                            : fault == "off-list" ? VideoProcess::Fault::OffList
                                              : VideoProcess::Fault::None;
#endif
        } else {
            return false;
        }
    }
    const VideoWire::Slots &layout = options.layout;
    return layout.boxWidth > 0 && layout.boxHeight > 0 && layout.boxWidth <= VideoWire::MaxBoxSide
           && layout.boxHeight <= VideoWire::MaxBoxSide && layout.count > 0 && layout.soundCount > 0
           && options.parent > 0;
}

}

int main(int argc, char **argv)
{
    Arguments options;
    if (argc % 2 == 0 || !parse(argc, argv, options))
        refuse("usage: qiyu-video --box WxH --slots N --sound-slots N --parent PID [--memory-mb N] [--max-pixels N]");
    // It dies with the app, however the app ends; an app already gone leaves nothing to do.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != options.parent)
        return 0;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.memoryMb > 0 && !ProcessSeal::limitMemory(uint64_t(options.memoryMb) << 20, options.layout.totalBytes()))
        refuse("its memory could not be limited");
    const auto isSeqPacket = [](int fd) {
        int type = 0;
        socklen_t typeSize = sizeof type;
        return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == SOCK_SEQPACKET;
    };
    struct stat video{}, shared{};
    if (!isSeqPacket(VideoWire::ControlFd) || !isSeqPacket(VideoWire::ThreadsFd) || ::fstat(VideoWire::VideoFd, &video) != 0
        || ::fstat(VideoWire::SharedFd, &shared) != 0 || shared.st_size < off_t(options.layout.totalBytes()))
        refuse("started without the app's descriptors");
    // The socket blocks when the app is slow to read: the process waits for the app, never the
    // other way round.
    ::fcntl(VideoWire::ControlFd, F_SETFL, ::fcntl(VideoWire::ControlFd, F_GETFL) & ~O_NONBLOCK);
    void *memory = ::mmap(nullptr, options.layout.totalBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, VideoWire::SharedFd, 0);
    if (memory == MAP_FAILED)
        refuse("the slots' memory does not map");
#ifdef QIYU_SANITIZED
    // A sealed process opens no file: what its sanitizer finds goes where the app said.
    if (::fcntl(VideoWire::ReportFd, F_GETFD) >= 0)
        __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(VideoWire::ReportFd)));
#endif
    // A damaged file is the usual case here, not news: FFmpeg says nothing of it.
    av_log_set_level(AV_LOG_QUIET);

    // As many decoding threads as the processors it may run on call for.
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) == 0)
        options.threads = VideoWire::decoderThreads(CPU_COUNT(&processors));
    // Everything it opens is open now; the decoder's threads start after the seal.
    VideoProcess process(options, static_cast<uint8_t *>(memory));
    const ProcessSeal::Result seal = ProcessSeal::apply({VideoWire::ThreadsFd, memory, options.layout.totalBytes()});
    if (!seal.sealed)
        refuse(seal.failure.c_str());
    return process.run();
}
