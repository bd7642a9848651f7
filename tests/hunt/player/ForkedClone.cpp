// ThreadSanitizer builds only. Qt starts a program (QProcess) through the C library's clone() with
// flags that ThreadSanitizer's runtime cannot follow: its check fails in the parent and ends the
// process. The hunt's own helpers (the sound servers, the ear on them, pactl) start through
// QProcess, so here a clone() that starts a process (a vfork: the child runs until it starts its
// program) is made a fork, which the runtime follows; the process descriptor asked for is opened
// on the child. The app's own
// programs (the video process) start through posix_spawn and never come here.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

extern "C" int __interceptor_clone(int (*fn)(void *), void *stack, int flags, void *arg, ...);

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list more;
    va_start(more, arg);
    int *parentTid = va_arg(more, int *);
    void *tls = va_arg(more, void *);
    int *childTid = va_arg(more, int *);
    va_end(more);
    // A thread (shared memory, the caller going on at once) is the runtime's to follow.
    if ((flags & CLONE_VM) && !(flags & CLONE_VFORK))
        return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn(arg));
    if (pid > 0 && (flags & CLONE_PIDFD) && parentTid)
        *parentTid = int(::syscall(SYS_pidfd_open, pid, 0));
    return pid;
}
