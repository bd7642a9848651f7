#include "platform/watch/ThreadBound.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> g_kept{0};

// The kernel's sizes of a notification and of an answer, which may be larger than this build's.
struct Sizes
{
    size_t notification = sizeof(seccomp_notif);
    size_t answer = sizeof(seccomp_notif_resp);
};

Sizes sizes()
{
    static const Sizes known = [] {
        Sizes s;
        seccomp_notif_sizes kernel{};
        if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &kernel) == 0) {
            s.notification = std::max<size_t>(s.notification, kernel.seccomp_notif);
            s.answer = std::max<size_t>(s.answer, kernel.seccomp_notif_resp);
        }
        return s;
    }();
    return known;
}

// Whether `fd` is a seccomp notification's listener.
bool isListener(int fd)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && std::strcmp(target, "anon_inode:seccomp notify") == 0;
}

// A start waiting for its answer.
struct Asked
{
    uint64_t id = 0;
    pid_t caller = 0;
};

class Keeper
{
public:
    Keeper(pid_t pid, int pidfd, int socket, int most) : m_pid(pid), m_pidfd(pidfd), m_socket(socket), m_most(most)
    {
        // Opened while the program cannot have been reaped: the files stay the program's.
        m_stat = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        m_tasks = ::open(("/proc/" + std::to_string(pid) + "/task").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~Keeper()
    {
        for (int fd : {m_pidfd, m_socket, m_listener, m_stat, m_tasks})
            if (fd >= 0)
                ::close(fd);
    }

    void run()
    {
        for (;;) {
            pollfd watched[3];
            nfds_t count = 0;
            const auto watch = [&](int fd) -> pollfd * {
                if (fd < 0)
                    return nullptr;
                watched[count] = pollfd{fd, POLLIN, 0};
                return &watched[count++];
            };
            const pollfd *ended = watch(m_pidfd);
            const pollfd *said = watch(m_socket);
            const pollfd *asked = watch(m_listener);
            if (count == 0)
                return;
            // A start held until the one before it has come to a thread is looked at again soon.
            const int ready = ::poll(watched, count, m_held.empty() ? -1 : HeldLookMs);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (ended && ended->revents)
                return; // the program has ended: nothing of it waits for an answer
            if (said && said->revents)
                hear();
            if (asked && (asked->revents & POLLIN))
                receive();
            else if (asked && asked->revents)
                return; // no thread of the program is left to ask
            answerHeld();
        }
    }

private:
    static constexpr int HeldLookMs = 5;

    // What the program says: first its listener, then (any word, or its end) that its threads
    // stand. Descriptors it sends but the first are closed; so is the socket once it has spoken.
    void hear()
    {
        char word[32] = {};
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
        iovec part{word, sizeof word - 1};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        std::vector<int> handed;
        if (n > 0)
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                    for (size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
                        int fd = -1;
                        std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                        handed.push_back(fd);
                    }
        const bool listener = m_listener < 0 && n == ssize_t(sizeof ThreadBound::ListenerWord - 1)
                              && std::memcmp(word, ThreadBound::ListenerWord, size_t(n)) == 0 && !handed.empty()
                              && isListener(handed.front());
        if (listener) {
            m_listener = handed.front();
            // Its threads before any start is asked of the app (its own code runs, none of a file's).
            list(m_known);
        }
        for (size_t i = listener ? 1 : 0; i < handed.size(); ++i)
            ::close(handed[i]);
        if (!listener) {
            // Its threads stand, it has ended, or it said something else: no thread more.
            m_closed = true;
            ::close(std::exchange(m_socket, -1));
        }
    }

    // The kernel's count of the program's threads; 0 when it cannot be read.
    int threads() const
    {
        char text[1024];
        const ssize_t n = m_stat >= 0 ? ::pread(m_stat, text, sizeof text - 1, 0) : -1;
        if (n <= 0)
            return 0;
        text[n] = 0;
        // After the name in parentheses (which the program chose): field 3 is the state, 20 the threads.
        const char *at = std::strrchr(text, ')');
        for (int field = 2; at && field < 20; ++field)
            at = std::strchr(at + 1, ' ');
        return at ? std::atoi(at + 1) : 0;
    }

    // The program's threads by number, read in one go; false when they cannot be read.
    bool list(std::vector<pid_t> &tasks) const
    {
        tasks.clear();
        if (m_tasks < 0 || ::lseek(m_tasks, 0, SEEK_SET) != 0)
            return false;
        alignas(8) char entries[16384];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, m_tasks, entries, sizeof entries);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            for (long at = 0; at < n;) {
                unsigned short length = 0;
                std::memcpy(&length, entries + at + 16, sizeof length); // d_reclen
                const char *name = entries + at + 19;                   // d_name
                if (const int tid = std::atoi(name); tid > 0)
                    tasks.push_back(pid_t(tid));
                at += length;
            }
        }
    }

    // Whether thread `task` of the program is gone (its number no longer the program's).
    bool gone(pid_t task) const
    {
        const std::string path = "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(task);
        return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
    }

    // Whether thread `task` of the program stands still outside a start of a thread (in another
    // call, or in its own code), as the kernel says of it; not when it runs or cannot be read.
    bool pastItsStart(pid_t task) const
    {
        char text[64] = {};
        const std::string path = "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(task) + "/syscall";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0 || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
            return false; // "running"
        return std::atoi(text) != SYS_clone;
    }

    // Whether the start let through last has come to its end: a thread it made is there (a
    // number never seen before), or the thread that asked has asked again, stands still past it,
    // or is gone. Until then no other start is answered, so that each answer counts every thread
    // there will be. (A listing may miss a thread that comes or goes meanwhile: a number is
    // forgotten only once it is seen to be gone, so one missed is never taken for new.)
    void settle()
    {
        std::vector<pid_t> tasks;
        if (!list(tasks))
            return;
        for (pid_t task : tasks)
            if (std::find(m_known.begin(), m_known.end(), task) == m_known.end()) {
                m_known.push_back(task);
                m_letThrough = 0; // a new thread: the only start under way made it
            }
        const bool askedAgain = std::any_of(m_held.begin(), m_held.end(), [this](const Asked &a) { return a.caller == m_letThrough; });
        if (m_letThrough != 0 && (askedAgain || gone(m_letThrough) || pastItsStart(m_letThrough)))
            m_letThrough = 0;
        // The living, and those ending: no more than the bound, and a few.
        if (m_known.size() > size_t(2 * m_most) + 2)
            std::erase_if(m_known, [this](pid_t task) { return gone(task); });
    }

    // Answers a start: EAGAIN once the program's threads stand or it has its most; held while
    // the start before it is under way.
    enum class Answer { Held, Answered };
    Answer decide(const Asked &start)
    {
        if (!m_closed && m_socket >= 0) {
            // A word that its threads stand, sent before this start, is heard first.
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 0) == 1)
                hear();
        }
        bool letThrough = false;
        if (!m_closed) {
            settle();
            if (m_letThrough != 0)
                return Answer::Held;
            // Nothing under way: the kernel's count is every thread there is.
            const int now = threads();
            letThrough = now > 0 && now < m_most;
        }
        const Sizes s = sizes();
        std::vector<char> told(s.answer, 0);
        auto *answer = reinterpret_cast<seccomp_notif_resp *>(told.data());
        answer->id = start.id;
        // Let through, the start goes on as it was asked: its flags, which the filter checked,
        // are in registers the program cannot change while it waits.
        if (letThrough)
            answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        else
            answer->error = -EAGAIN;
        // A start whose thread a signal stopped meanwhile is no longer there to answer.
        if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, answer) == 0 && letThrough)
            m_letThrough = start.caller;
        return Answer::Answered;
    }

    void receive()
    {
        const Sizes s = sizes();
        std::vector<char> asked(s.notification, 0);
        auto *notification = reinterpret_cast<seccomp_notif *>(asked.data());
        if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, notification) != 0)
            return;
        if (notification->data.nr != SYS_clone) {
            std::vector<char> told(s.answer, 0);
            auto *answer = reinterpret_cast<seccomp_notif_resp *>(told.data());
            answer->id = notification->id;
            answer->error = -ENOSYS;
            ::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, answer);
            return;
        }
        // At most one a thread, and the program's threads are bounded.
        m_held.push_back(Asked{notification->id, pid_t(notification->pid)});
    }

    // Answers the starts held, in order, as far as they can be.
    void answerHeld()
    {
        while (!m_held.empty()) {
            const Asked start = m_held.front();
            uint64_t id = start.id;
            if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &id) != 0) {
                m_held.erase(m_held.begin()); // stopped by a signal; it will ask again
                continue;
            }
            if (decide(start) == Answer::Held)
                return;
            m_held.erase(m_held.begin());
        }
    }

    const pid_t m_pid;
    int m_pidfd = -1;
    int m_socket = -1;
    int m_listener = -1;
    int m_stat = -1;
    int m_tasks = -1;
    const int m_most;
    bool m_closed = false;
    pid_t m_letThrough = 0;     // the thread whose start was let through and may be under way
    std::vector<pid_t> m_known; // the program's threads seen, until seen to be gone
    std::vector<Asked> m_held;
};

}

namespace ThreadBound {

void keep(pid_t pid, int pidfd, int socket, int most)
{
    auto keeper = std::make_unique<Keeper>(pid, pidfd, socket, most);
    ++g_kept;
    try {
        std::thread([keeper = std::move(keeper)]() mutable {
            // The app's signals are the main thread's to take.
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            keeper->run();
            keeper.reset();
            --g_kept;
        }).detach();
    } catch (const std::system_error &) {
        // No thread for it: its end of the socket is closed with it, so the program's seal
        // cannot hand its listener over (and ends it), or its starts fail.
        --g_kept;
    }
}

int kept() { return g_kept; }

}
