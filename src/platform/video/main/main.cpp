// qiyu-video: the app's video process. The app starts it with the video's copy, the socket to
// the app and the pictures' shared memory open at known descriptors (see VideoWire), and kills it
// when the reader leaves the video. Before anything else it limits its own data to --memory-mb
// (the app limits it too) and arranges to die with the app (--parent names the app). It opens
// nothing itself.
//
//   qiyu-video --box WxH --slots N --parent PID [--memory-mb N] [--threads N] [--max-pixels N]
//              [--fault crash|hang|grow]
#include "platform/media/MediaBackend.h"
#include "platform/media/VideoWire.h"
#include "platform/video/VideoProcess.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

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
        } else if (name == "--slots" && isNumber && number > 0 && number <= 8) {
            options.layout.count = uint32_t(number);
        } else if (name == "--threads" && isNumber && number > 0 && number <= 16) {
            options.threads = int(number);
        } else if (name == "--parent" && isNumber && number > 0) {
            options.parent = pid_t(number);
        } else if (name == "--memory-mb" && isNumber && number > 0 && number < (1LL << 30)) {
            options.memoryMb = number;
        } else if (name == "--max-pixels" && isNumber && number > 0) {
            options.maxPixels = number;
        } else if (name == "--fault") {
            const std::string fault = value;
            options.fault = fault == "crash" ? VideoProcess::Fault::Crash
                            : fault == "hang" ? VideoProcess::Fault::Hang
                            : fault == "grow" ? VideoProcess::Fault::Grow
                                              : VideoProcess::Fault::None;
        } else {
            return false;
        }
    }
    const VideoWire::Slots &layout = options.layout;
    return layout.boxWidth > 0 && layout.boxHeight > 0 && layout.boxWidth <= VideoWire::MaxBoxSide
           && layout.boxHeight <= VideoWire::MaxBoxSide && layout.count > 0 && options.parent > 0;
}

}

int main(int argc, char **argv)
{
    Arguments options;
    if (argc % 2 == 0 || !parse(argc, argv, options))
        refuse("usage: qiyu-video --box WxH --slots N --parent PID [--memory-mb N] [--threads N] [--max-pixels N] "
               "[--fault crash|hang|grow]");
    // It dies with the app, however the app ends; an app already gone leaves nothing to do.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != options.parent)
        return 0;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.memoryMb > 0) {
        const rlimit data{rlim_t(options.memoryMb) << 20, rlim_t(options.memoryMb) << 20};
        if (::setrlimit(RLIMIT_DATA, &data) != 0)
            refuse("its memory could not be limited");
    }
    int type = 0;
    socklen_t typeSize = sizeof type;
    struct stat video{}, pictures{};
    if (::getsockopt(VideoWire::ControlFd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_SEQPACKET
        || ::fstat(VideoWire::VideoFd, &video) != 0 || ::fstat(VideoWire::PicturesFd, &pictures) != 0
        || pictures.st_size < off_t(options.layout.totalBytes()))
        refuse("started without the app's descriptors");
    // The socket blocks here: the process waits for the app, never the other way round.
    ::fcntl(VideoWire::ControlFd, F_SETFL, ::fcntl(VideoWire::ControlFd, F_GETFL) & ~O_NONBLOCK);
    void *shared = ::mmap(nullptr, options.layout.totalBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, VideoWire::PicturesFd, 0);
    if (shared == MAP_FAILED)
        refuse("the pictures' memory does not map");

    // A damaged file is the usual case here, not news: FFmpeg says nothing of it, nor Qt of a
    // missing sound server. What a crash says still reaches the app's error output.
    av_log_set_level(AV_LOG_QUIET);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "qiyu-video: %s\n", qPrintable(text));
    });
    MediaBackend::choose();
    QCoreApplication app(argc, argv);
    VideoProcess process(options, static_cast<uint8_t *>(shared));
    process.start();
    return app.exec();
}
