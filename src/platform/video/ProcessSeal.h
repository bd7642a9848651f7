#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

// The video process's seal: what a decoder that a hostile file has taken over could still reach
// is taken away before the process reads a byte of the video. Plain C++ (no Qt), so that a small
// test program can apply the very same seal.
//
// `apply()` is called once, on the main thread, after the process has set itself up (descriptors
// checked, shared memory mapped, anything it opens by name opened, libraries and plugins loaded)
// and before any thread is started: threads started later inherit all of it, whereas Landlock
// reaches only the calling thread of those already there (the filters, no_new_privs and the
// priority reach every thread). Afterwards the process keeps what it holds open (its socket, the
// video's copy, the pictures' memory, a /proc file opened before) and can make nothing new:
//   - no controlling terminal: the process runs in the app's session, and lets go of the
//     terminal that session may have;
//   - no new privileges (no_new_privs), no capabilities (a process started by root keeps none);
//   - a lower scheduling priority than the app's (LoweredBy, at most nice 19), which it cannot
//     raise;
//   - Landlock, where the kernel has it: every file-system right the kernel knows is handled
//     and none granted, so no file or folder opens, is made or removed (and, where the kernel
//     knows them, no TCP connection, abstract socket or signal leaves the process);
//   - its threads bounded by the app (ThreadBound): a first filter sends every start of a
//     thread to the app, whose listener the seal hands over on the given socket and closes; the
//     same filter ends a call that would set SIGSYS's handler (its signal read as the kernel
//     reads it, 32 bits);
//   - a second seccomp filter (libseccomp, every thread) that is a list of the system calls
//     decoding and playing need, each with its reason, arguments checked as the kernel reads
//     them where a call could do more (threads only, memory private and never executable,
//     signals to itself, messages only on its socket, only the futex operations locks, joins
//     and the C++ runtime's guards use and none on the pages of the memory it shares with the
//     app, nor a thread's end that clears and wakes a word there, no robust lists, memory only
//     given back, never huge pages or locked). It has no seccomp call: nothing loads a filter
//     after it. A few
//     calls a library makes on a normal path and copes without are answered instead (an open:
//     EACCES; clone3: ENOSYS, so the C library starts threads with clone; mremap: ENOMEM, so a
//     large block is copied; a thread's name: success, and it keeps the one it has). Any other
//     call ends the process by SIGSYS: the seal's handler first writes "system call N (name)
//     is off its list: the seal ends the process" on the error output, which the app logs.
//     (A thread that has every signal blocked, as the C library's posix_spawn does, is ended
//     at once, the call untold.) So no new process or program, no other process, no socket, no
//     path looked up, no terminal, no shared memory made or mapped after the seal, no change to
//     its group, session, death signal, limits or priority.
// A sanitizer build is sealed the same, with the few calls its runtime makes listed apart: its
// reports still go where the app said, with modules and offsets instead of names (the symbolizer
// is a program it cannot start), and the leak check at exit, which would need to trace the
// process's threads, is left out.
namespace ProcessSeal {

// How far the process's priority goes below the app's. The process shares the app's scheduling
// group (its session), so this weighs it against the app's window and against every other
// program there: at +5 it got a third of a busy program's share, and on two processors that two
// other programs kept busy it decoded a 3840 × 2160 video at three pictures a second where
// FFmpeg's own player showed 26; at +1 (four fifths of a program's share) it catches up within
// seconds, and stays below the window.
constexpr int LoweredBy = 1;

// The newest Landlock ABI whose rights are known here: a newer kernel is closed with these.
constexpr int KnownLandlockAbi = 7;

struct Result
{
    bool sealed = false;     // no_new_privs and the filter both stand; nothing else counts as sealed
    bool noNewPrivs = false;
    bool filter = false;     // the seccomp filter stands on every thread
    int landlockAbi = 0;     // the Landlock ABI the file system was closed with; 0: not closed
    int nice = 0;            // the nice value it runs at now
    std::string failure;     // what could not be applied, when not sealed
    std::string note;        // what was left out without failing (no Landlock in this kernel…)
};

// What runs for a call off the list. The seal's own writes the call's number and name on the error
// output and ends the process by SIGSYS; a test program that tries calls one after another gives
// its own. Once sealed, SIGSYS's handler is the seal's to set: no code of the process can replace it.
using TrapHandler = void (*)(int, siginfo_t *, void *);

// What the process was handed that the seal keeps apart: the socket the app keeps its threads'
// bound on (ThreadBound), and the memory it shares with the app (mapped before the seal), on whose
// pages no futex of its own may wait or wake, not even as a thread ends.
struct Handed
{
    int threads = -1;
    const void *shared = nullptr;
    std::size_t sharedBytes = 0;
};

// Seals the calling process. A result that is not `sealed` is to end the process: the caller says
// `failure` and exits.
Result apply(const Handed &handed, TrapHandler handler = nullptr);

// Once the decoder's threads stand (its decoders opened, its own threads started): the app is
// told, and lets no thread more start, whatever the decoder's code does from then on. An empty
// string, or what failed.
std::string closeThreads();

// Limits the memory the process can take before it reads a byte, every kind of mapping: its data
// (private memory that can be written) to `dataBytes`, and its address space to that, the
// `handedBytes` it maps of what it was handed, and AddressRoomBytes for its program, libraries,
// thread stacks and the allocator's reserves, so that no mapping the data limit does not count
// (memory that can only be read, whose page tables the kernel still makes) grows without end.
// Sanitizer builds, whose runtime reserves terabytes of address space, limit the data only.
// False (errno set) when a limit cannot be set.
bool limitMemory(uint64_t dataBytes, uint64_t handedBytes);
// What the address space has beyond the data and the handed memory: the program and its
// libraries, and each of its most threads' stack and allocator arena (reserved whole, used as
// data).
constexpr uint64_t AddressRoomBytes = uint64_t(1) << 30;


// The parts, each on its own (apply() uses them in this order), for tests that need to tell
// which part refuses what.

// Sets no_new_privs and drops every capability. False (errno set) when no_new_privs fails.
bool dropPrivileges();
// Lowers the priority of every thread by LoweredBy (at most 19); the nice value it runs at, or a value
// above 19 when it could not be lowered.
int lowerPriority();
// Closes the file system with Landlock; the ABI used, or 0 (errno says why: ENOSYS or
// EOPNOTSUPP where the kernel has no Landlock). Needs no_new_privs (or CAP_SYS_ADMIN).
int closeFileSystem();
// Installs the seal's SIGSYS handler (or `handler`) and loads both seccomp filters on every
// thread, handing the first one's listener over on `handed.threads`; an empty string, or what
// failed.
std::string loadFilter(const Handed &handed, TrapHandler handler = nullptr);

}
