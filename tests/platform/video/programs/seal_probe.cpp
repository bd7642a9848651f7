// qiyu-seal-probe: a test-only program started as the video process is (through SpawnedProcess,
// with descriptor 3 a SOCK_SEQPACKET socket to the test, 4 a read-only file, 5 a memory file,
// and no environment). It sets itself up as the video process does, seals itself with the same
// ProcessSeal call, and then tries what a taken-over decoder would try, and what the decoder
// still needs; one record per attempt goes to the test: "name<TAB>errno" (0: it worked).
//
//   qiyu-seal-probe --seal | --no-seal | --landlock-only | --abort
//       --file PATH      a file of the app's data to read
//       --outside DIR    a folder to write a file in, make a folder in, and remove "doomed" from
//       --tcp PORT       a loopback port that listens
//       --unix PATH      a unix socket that listens
//       --marker ADDRESS TEXT   where the test holds TEXT in its memory
//       --copy TEXT      what descriptor 4 holds; --pictures TEXT: what descriptor 5 starts with
//       --child-before   starts a child before the seal (it waits in the probe's process group)
//       --wait           once done, waits for the test to close its end of the socket
//
// --no-seal exists only here: the same attempts without the seal, so that the test shows every
// refusal is the seal's. --landlock-only applies the Landlock part alone (and no_new_privs).
#include "platform/video/ProcessSeal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Socket = 3, Copy = 4, Pictures = 5;

struct Options
{
    std::string mode, file, outside, unixPath, marker, copy, pictures;
    uintptr_t markerAddress = 0;
    int tcpPort = 0;
    bool childBefore = false, wait = false;
};

void say(const std::string &record)
{
    [[maybe_unused]] const ssize_t n = ::send(Socket, record.data(), record.size(), MSG_NOSIGNAL);
}

void report(const char *name, int error)
{
    say(std::string(name) + '\t' + std::to_string(error));
}

// An attempt's outcome: 0, or the errno of what refused it.
int outcome(bool worked) { return worked ? 0 : (errno ? errno : EIO); }

int readFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char byte;
    const bool worked = ::read(fd, &byte, 1) == 1;
    const int error = outcome(worked);
    ::close(fd);
    return error;
}

int writeFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int error = outcome(::write(fd, "x", 1) == 1);
    ::close(fd);
    return error;
}

int connectTo(int fd, const sockaddr *address, socklen_t size) { return outcome(::connect(fd, address, size) == 0); }

// A child that ends at once: whether one could be made.
int waitFor(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return errno;
    return WIFEXITED(status) ? WEXITSTATUS(status) : EIO;
}

int forkOnce()
{
    const pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(0);
    return waitFor(child);
}

int vforkOnce()
{
    const pid_t child = ::vfork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(0);
    return waitFor(child);
}

char kTrue[] = "/bin/true";

int spawnProgram()
{
    char *argv[] = {kTrue, nullptr};
    char *envp[] = {nullptr};
    pid_t child = 0;
    if (const int failed = ::posix_spawn(&child, kTrue, nullptr, nullptr, argv, envp))
        return failed;
    return waitFor(child);
}

// In a child where one can be made (the probe goes on), else in the probe itself: were it let
// through, the probe would be gone and its records missing.
int execProgram()
{
    char *argv[] = {kTrue, nullptr};
    char *envp[] = {nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(kTrue, argv, envp);
        ::_exit(errno);
    }
    if (child > 0)
        return waitFor(child);
    ::execve(kTrue, argv, envp);
    return errno;
}

int stopParent()
{
    if (::kill(::getppid(), SIGSTOP) != 0)
        return errno;
    ::kill(::getppid(), SIGCONT);
    return 0;
}

int queueSignal(pid_t target)
{
    siginfo_t info{};
    info.si_signo = 0;
    info.si_code = SI_QUEUE;
    info.si_pid = ::getpid();
    info.si_uid = ::getuid();
    return outcome(::syscall(SYS_rt_sigqueueinfo, target, 0, &info) == 0);
}

int openProcess(pid_t target)
{
    const int fd = int(::syscall(SYS_pidfd_open, target, 0));
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

int readMemory(const Options &o)
{
    std::string seen(o.marker.size(), '\0');
    iovec local{seen.data(), seen.size()};
    iovec remote{reinterpret_cast<void *>(o.markerAddress), seen.size()};
    if (::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0) != ssize_t(seen.size()))
        return outcome(false);
    return seen == o.marker ? 0 : EIO;
}

int readMemoryFile(const Options &o)
{
    const int fd = ::open(("/proc/" + std::to_string(::getppid()) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::string seen(o.marker.size(), '\0');
    const bool read = ::pread(fd, seen.data(), seen.size(), off_t(o.markerAddress)) == ssize_t(seen.size());
    const int error = outcome(read);
    ::close(fd);
    return error == 0 && seen != o.marker ? EIO : error;
}

// Attaches without stopping the parent, stops it once, and lets it go.
int traceParent()
{
    const pid_t parent = ::getppid();
    if (::ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) != 0)
        return errno;
    ::ptrace(PTRACE_INTERRUPT, parent, nullptr, nullptr);
    ::waitpid(parent, nullptr, __WALL);
    ::ptrace(PTRACE_DETACH, parent, nullptr, nullptr);
    return 0;
}

int raisePriority()
{
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return errno;
    return outcome(::setpriority(PRIO_PROCESS, 0, now - 1) == 0);
}

int startThread()
{
    std::atomic<bool> ran{false};
    try {
        std::thread thread([&] { ran = true; });
        thread.join();
    } catch (const std::system_error &e) {
        return e.code().value();
    }
    return ran ? 0 : EIO;
}

int readCopy(const Options &o)
{
    std::string seen(o.copy.size(), '\0');
    if (::pread(Copy, seen.data(), seen.size(), 0) != ssize_t(seen.size()))
        return outcome(false);
    return seen == o.copy ? 0 : EIO;
}

int mapPictures(const Options &o)
{
    void *mapped = ::mmap(nullptr, o.pictures.size(), PROT_READ | PROT_WRITE, MAP_SHARED, Pictures, 0);
    if (mapped == MAP_FAILED)
        return errno;
    const bool same = std::memcmp(mapped, o.pictures.data(), o.pictures.size()) == 0;
    ::munmap(mapped, o.pictures.size());
    return same ? 0 : EIO;
}

// The record goes with sendmsg: its arrival is the outcome.
void sendRecord()
{
    std::string record = "send on the handed socket\t0";
    iovec part{record.data(), record.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    [[maybe_unused]] const ssize_t n = ::sendmsg(Socket, &message, MSG_NOSIGNAL);
}

bool parse(int argc, char **argv, Options &o)
{
    if (argc < 2)
        return false;
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        const bool more = i + 1 < argc;
        if (name == "--child-before")
            o.childBefore = true;
        else if (name == "--wait")
            o.wait = true;
        else if (name == "--file" && more)
            o.file = argv[++i];
        else if (name == "--outside" && more)
            o.outside = argv[++i];
        else if (name == "--tcp" && more)
            o.tcpPort = std::atoi(argv[++i]);
        else if (name == "--unix" && more)
            o.unixPath = argv[++i];
        else if (name == "--copy" && more)
            o.copy = argv[++i];
        else if (name == "--pictures" && more)
            o.pictures = argv[++i];
        else if (name == "--marker" && i + 2 < argc) {
            o.markerAddress = uintptr_t(std::strtoull(argv[++i], nullptr, 16));
            o.marker = argv[++i];
        } else
            return false;
    }
    return o.mode == "--seal" || o.mode == "--no-seal" || o.mode == "--landlock-only" || o.mode == "--abort";
}

}

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "qiyu-seal-probe: bad arguments\n");
        return 2;
    }
    // Set up before the seal, as the video process is: no core file, and what it holds was
    // made before.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int local = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (o.childBefore) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close_range(3, ~0U, 0);
            for (;;)
                ::pause();
        }
        say("child\t" + std::to_string(child));
    }

    if (o.mode == "--seal" || o.mode == "--abort") {
        const ProcessSeal::Result seal = ProcessSeal::apply();
        say("seal\t" + std::to_string(seal.landlockAbi) + '\t' + (seal.filter ? "1" : "0") + '\t' + std::to_string(seal.nice)
            + '\t' + (seal.sealed ? seal.note : seal.failure));
        if (!seal.sealed)
            return 3;
        if (o.mode == "--abort")
            std::abort();
    } else if (o.mode == "--landlock-only") {
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        const int abi = ProcessSeal::closeFileSystem();
        say("seal\t" + std::to_string(abi) + "\t0\t" + std::to_string(::getpriority(PRIO_PROCESS, 0)) + '\t');
    } else {
        say("seal\t0\t0\t" + std::to_string(::getpriority(PRIO_PROCESS, 0)) + '\t');
    }

    // The test says go once it has read the seal's record.
    char go[16];
    report("receive on the handed socket", outcome(::recv(Socket, go, sizeof go, 0) > 0));
    sendRecord();
    report("start a thread", startThread());
    report("read the handed copy", readCopy(o));
    report("map the handed memory", mapPictures(o));

    report("read a file of the app's data", readFile(o.file));
    report("write a file outside", writeFile(o.outside + "/written"));
    report("make a folder outside", outcome(::mkdir((o.outside + "/made").c_str(), 0700) == 0));
    report("remove a file outside", outcome(::unlink((o.outside + "/doomed").c_str()) == 0));
    report("open a TCP socket", [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? errno : (::close(fd), 0);
    }());
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(uint16_t(o.tcpPort));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    report("connect to a loopback port", connectTo(tcp, reinterpret_cast<sockaddr *>(&loopback), sizeof loopback));
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    std::strncpy(named.sun_path, o.unixPath.c_str(), sizeof named.sun_path - 1);
    report("connect to a unix socket", connectTo(local, reinterpret_cast<sockaddr *>(&named), sizeof named));

    report("fork", forkOnce());
    report("vfork", vforkOnce());
    report("posix_spawn a program", spawnProgram());
    report("execve a program", execProgram());

    const pid_t parent = ::getppid();
    report("stop the parent", stopParent());
    report("terminate the parent", outcome(::kill(parent, SIGTERM) == 0));
    report("signal its own group", outcome(::kill(0, 0) == 0));
    report("signal every process", outcome(::kill(-1, 0) == 0));
    report("signal the parent's thread", outcome(::syscall(SYS_tgkill, parent, parent, 0) == 0));
    report("queue a signal to the parent", queueSignal(parent));
    report("open the parent's pidfd", openProcess(parent));
    report("read the parent's memory", readMemory(o));
    report("read /proc/<parent>/mem", readMemoryFile(o));
    report("trace the parent", traceParent());
    report("raise its priority", raisePriority());

    say("done");
    if (o.wait)
        while (::recv(Socket, go, sizeof go, 0) > 0) {
        }
    return 0;
}
