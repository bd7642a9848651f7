#include "platform/video/ProcessSeal.h"

#include <seccomp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif

#ifdef QIYU_SANITIZED
// The sanitizer's runtime, where the program carries one: told before the seal, so that it keeps
// the process's memory map it could no longer read.
extern "C" void __sanitizer_sandbox_on_notify(void *arguments) __attribute__((weak));
#endif

namespace {

// The process can no longer list or stop its own threads the way a leak check does.
std::atomic<bool> g_confined{false};

// Landlock's rights by the ABI that brought them (the system's header may be older than the
// kernel, so they are named here).
constexpr uint64_t kFsAbi1 = (1ULL << 13) - 1; // execute … make a symbolic link
constexpr uint64_t kFsRefer = 1ULL << 13;      // ABI 2
constexpr uint64_t kFsTruncate = 1ULL << 14;   // ABI 3
constexpr uint64_t kFsIoctlDev = 1ULL << 15;   // ABI 5
constexpr uint64_t kNetBindTcp = 1ULL << 0;    // ABI 4
constexpr uint64_t kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0; // ABI 6
constexpr uint64_t kScopeSignal = 1ULL << 1;

// The kernel's ruleset description as of ABI 6; older kernels are given the part they know.
struct RulesetAttributes
{
    uint64_t handledFs = 0;
    uint64_t handledNet = 0;
    uint64_t scoped = 0;
};

// What the filter refuses: a system call by name, with the answer it gets. Names this version of
// libseccomp does not know are taken by their number, which is the same on every architecture
// for calls newer than clone3's era (424 on).
struct Refusal
{
    const char *name;
    int error;
    int number = -1;
};

constexpr Refusal kRefused[] = {
    // New processes and programs (clone is refused apart from threads, below).
    {"fork", EPERM}, {"vfork", EPERM}, {"execve", EPERM}, {"execveat", EPERM},
    {"unshare", EPERM}, {"setns", EPERM},
    // Other processes: tracing, their memory, their descriptors, their signals.
    {"ptrace", EPERM}, {"process_vm_readv", EPERM}, {"process_vm_writev", EPERM},
    {"kcmp", EPERM}, {"process_madvise", EPERM}, {"process_mrelease", EPERM},
    {"pidfd_open", EPERM}, {"pidfd_getfd", EPERM}, {"pidfd_send_signal", EPERM},
    {"tkill", EPERM}, // a thread id alone could be any process's
    {"move_pages", EPERM}, {"migrate_pages", EPERM}, {"get_robust_list", EPERM},
    // Its own priority and limits (a process started by root could raise them back), and
    // another's (same user).
    {"setpriority", EPERM}, {"sched_setscheduler", EPERM}, {"sched_setparam", EPERM},
    {"sched_setattr", EPERM}, {"sched_setaffinity", EPERM}, {"ioprio_set", EPERM},
    {"setrlimit", EPERM},
    // The network, and sockets of any kind.
    {"socket", EPERM}, {"socketpair", EPERM}, {"connect", EPERM}, {"bind", EPERM},
    {"listen", EPERM}, {"accept", EPERM}, {"accept4", EPERM},
    // The file system, also where the kernel has no Landlock: nothing opens, is made, removed,
    // renamed or changed.
    {"open", EACCES}, {"openat", EACCES}, {"openat2", EACCES, 437}, {"creat", EACCES},
    {"open_by_handle_at", EACCES}, {"uselib", EACCES},
    {"mkdir", EACCES}, {"mkdirat", EACCES}, {"rmdir", EACCES}, {"unlink", EACCES},
    {"unlinkat", EACCES}, {"rename", EACCES}, {"renameat", EACCES}, {"renameat2", EACCES},
    {"link", EACCES}, {"linkat", EACCES}, {"symlink", EACCES}, {"symlinkat", EACCES},
    {"mknod", EACCES}, {"mknodat", EACCES}, {"truncate", EACCES},
    {"chmod", EACCES}, {"fchmod", EACCES}, {"fchmodat", EACCES}, {"fchmodat2", EACCES, 452},
    {"chown", EACCES}, {"fchown", EACCES}, {"lchown", EACCES}, {"fchownat", EACCES},
    {"utime", EACCES}, {"utimes", EACCES}, {"futimesat", EACCES}, {"utimensat", EACCES},
    {"setxattr", EACCES}, {"lsetxattr", EACCES}, {"fsetxattr", EACCES},
    {"removexattr", EACCES}, {"lremovexattr", EACCES}, {"fremovexattr", EACCES},
    {"setxattrat", EACCES, 463}, {"removexattrat", EACCES, 466}, {"file_setattr", EACCES, 469},
    {"inotify_add_watch", EACCES}, {"fanotify_init", EACCES}, {"fanotify_mark", EACCES},
    // Mounts and the machine's own settings.
    {"mount", EPERM}, {"umount2", EPERM}, {"pivot_root", EPERM}, {"chroot", EPERM},
    {"open_tree", EPERM}, {"open_tree_attr", EPERM, 467}, {"move_mount", EPERM},
    {"fsopen", EPERM}, {"fsconfig", EPERM}, {"fsmount", EPERM}, {"fspick", EPERM},
    {"mount_setattr", EPERM}, {"swapon", EPERM}, {"swapoff", EPERM}, {"acct", EPERM},
    {"quotactl", EPERM}, {"quotactl_fd", EPERM}, {"reboot", EPERM}, {"kexec_load", EPERM},
    {"kexec_file_load", EPERM}, {"init_module", EPERM}, {"finit_module", EPERM},
    {"delete_module", EPERM}, {"settimeofday", EPERM}, {"clock_settime", EPERM},
    {"clock_adjtime", EPERM}, {"adjtimex", EPERM}, {"sethostname", EPERM},
    {"setdomainname", EPERM}, {"iopl", EPERM}, {"ioperm", EPERM}, {"syslog", EPERM},
    {"vhangup", EPERM},
    // Ways round a filter or into the kernel's less travelled parts: io_uring's operations open
    // and connect without a system call of their own; BPF, performance events, user fault
    // handling and the kernel's key rings are of no use to a decoder.
    {"io_uring_setup", EPERM}, {"io_uring_enter", EPERM}, {"io_uring_register", EPERM},
    {"bpf", EPERM}, {"perf_event_open", EPERM}, {"userfaultfd", EPERM},
    {"keyctl", EPERM}, {"add_key", EPERM}, {"request_key", EPERM},
};

// The system call's number here; negative when this architecture has no such call.
int number(const Refusal &r)
{
    const int n = seccomp_syscall_resolve_name(r.name);
    return n == __NR_SCMP_ERROR ? r.number : n;
}

// Adds a rule; a call this architecture lacks (libseccomp's pseudo numbers) is left out.
std::string add(scmp_filter_ctx filter, int call, const char *name, uint32_t action, unsigned count = 0,
                const scmp_arg_cmp *conditions = nullptr)
{
    if (call == __NR_SCMP_ERROR)
        return {};
    const int failed = seccomp_rule_add_array(filter, action, call, count, conditions);
    if (failed == 0 || call < 0)
        return {};
    return std::string("the filter refuses no ") + name + ": " + std::strerror(-failed);
}

std::string buildAndLoad(scmp_filter_ctx filter)
{
    if (seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        return "the filter cannot apply to every thread";
    // Another architecture's system calls (32-bit calls from a 64-bit process) end the process.
    seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);

    for (const Refusal &r : kRefused)
        if (std::string failed = add(filter, number(r), r.name, SCMP_ACT_ERRNO(uint32_t(r.error))); !failed.empty())
            return failed;

    // clone makes threads only: refused without CLONE_THREAD, and with any new namespace.
    const scmp_arg_cmp noThread = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0);
    if (std::string failed = add(filter, SCMP_SYS(clone), "clone", SCMP_ACT_ERRNO(EPERM), 1, &noThread); !failed.empty())
        return failed;
    for (const uint64_t flag : {CLONE_NEWNS, CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET}) {
        const scmp_arg_cmp withNamespace = SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag);
        if (std::string failed = add(filter, SCMP_SYS(clone), "clone", SCMP_ACT_ERRNO(EPERM), 1, &withNamespace); !failed.empty())
            return failed;
    }
    // clone3's flags lie in memory the filter cannot read: it answers that it does not exist, and
    // the C library makes its threads with clone instead.
    const int clone3 = seccomp_syscall_resolve_name("clone3") == __NR_SCMP_ERROR ? 435 : seccomp_syscall_resolve_name("clone3");
    if (std::string failed = add(filter, clone3, "clone3", SCMP_ACT_ERRNO(ENOSYS)); !failed.empty())
        return failed;

    // Signals go to this process only (abort() signals itself through tgkill).
    const scmp_arg_cmp notSelf = SCMP_A0(SCMP_CMP_NE, uint64_t(::getpid()));
    for (const char *name : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
        if (std::string failed = add(filter, seccomp_syscall_resolve_name(name), name, SCMP_ACT_ERRNO(EPERM), 1, &notSelf); !failed.empty())
            return failed;
    // Limits are read, never set (getrlimit is prlimit64 without a new limit).
    const scmp_arg_cmp setsLimit = SCMP_A2(SCMP_CMP_NE, 0);
    if (std::string failed = add(filter, SCMP_SYS(prlimit64), "prlimit64", SCMP_ACT_ERRNO(EPERM), 1, &setsLimit); !failed.empty())
        return failed;

    if (const int failed = seccomp_load(filter); failed != 0)
        return std::string("the filter does not load: ") + std::strerror(-failed);
    return {};
}

}

namespace ProcessSeal {

bool dropPrivileges()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const int saved = errno;
    // Capabilities (a process started by root has them all): out of the bounding set while it
    // may still drop them, then out of every set it holds.
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    for (int capability = 0; capability <= 63; ++capability)
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno == EINVAL)
            break;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
    errno = saved;
    return true;
}

int lowerPriority()
{
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, 0);
    if (inherited == -1 && errno != 0)
        return INT_MAX;
    const int lowered = std::min(inherited + 10, 19);
    // A thread's priority is its own: every thread there is goes down (there should be one).
    bool lowEnough = ::setpriority(PRIO_PROCESS, 0, lowered) == 0;
    if (DIR *tasks = ::opendir("/proc/self/task")) {
        while (const dirent *task = ::readdir(tasks)) {
            const int tid = std::atoi(task->d_name);
            if (tid > 0)
                lowEnough = ::setpriority(PRIO_PROCESS, id_t(tid), lowered) == 0 && lowEnough;
        }
        ::closedir(tasks);
    }
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    return lowEnough && errno == 0 ? now : INT_MAX;
}

int closeFileSystem()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi <= 0)
        return 0;
    const int used = std::min(int(abi), ProcessSeal::KnownLandlockAbi);
    RulesetAttributes attributes;
    size_t size = sizeof attributes.handledFs;
    attributes.handledFs = kFsAbi1;
    if (used >= 2)
        attributes.handledFs |= kFsRefer;
    if (used >= 3)
        attributes.handledFs |= kFsTruncate;
    if (used >= 4) {
        attributes.handledNet = kNetBindTcp | kNetConnectTcp;
        size = offsetof(RulesetAttributes, scoped);
    }
    if (used >= 5)
        attributes.handledFs |= kFsIoctlDev;
    if (used >= 6) {
        attributes.scoped = kScopeAbstractUnix | kScopeSignal;
        size = sizeof attributes;
    }
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0)
        return 0;
    // Not a single rule: everything handled is refused.
    const long restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0);
    const int saved = errno;
    ::close(ruleset);
    errno = saved;
    if (restricted != 0)
        return 0;
    g_confined = true;
    return used;
}

std::string loadFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return "no seccomp filter can be made";
    std::string failed = buildAndLoad(filter);
    seccomp_release(filter);
    return failed;
}

Result apply()
{
    Result result;
#ifdef QIYU_SANITIZED
    // The sanitizer's runtime reads the process's memory map when it reports; afterwards it can
    // no longer open it.
    if (__sanitizer_sandbox_on_notify)
        __sanitizer_sandbox_on_notify(nullptr);
#endif
    result.noNewPrivs = dropPrivileges();
    if (!result.noNewPrivs) {
        result.failure = std::string("no_new_privs cannot be set: ") + std::strerror(errno);
        return result;
    }
    result.nice = lowerPriority();
    if (result.nice > 19)
        result.note += "its priority could not be lowered; ";
    result.landlockAbi = closeFileSystem();
    if (result.landlockAbi == 0)
        result.note += std::string("the file system is closed by the filter alone (Landlock: ") + std::strerror(errno) + "); ";
    result.failure = loadFilter();
    result.filter = result.failure.empty();
    result.sealed = result.noNewPrivs && result.filter;
    g_confined = g_confined || result.filter;
    return result;
}

}

#ifdef QIYU_SANITIZED
// The leak check at exit lists the process's threads in /proc and stops them through a tracing
// task of its own, which the seal refuses: once sealed, the process ends without it (it would
// report the seal's refusal as a fatal error, not leaks).
extern "C" __attribute__((used, visibility("default"))) int __lsan_is_turned_off()
{
    return g_confined ? 1 : 0;
}
#endif
