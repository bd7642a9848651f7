#pragma once

#include <sys/types.h>

// The bound on the threads of a program that seals itself (the video process), kept by the app
// and enforced by the kernel. Plain C++: the program's side (ProcessSeal) shares the words below.
//
// Before it reads a byte of outside input, the program's seal sends every start of a thread
// (clone) to a seccomp user notification, hands the notification's listener to the app on a
// socket and closes its own: from then on a start waits in the kernel for the app's answer, and
// no call of the program's can answer it, load a filter or take the listener back (the seal's
// list has no seccomp call; a later filter could only refuse more, and a user notification
// outranks whatever allows). Should the app's end be gone, the start fails.
//
// The app answers one start at a time: it lets one through while the program has fewer than
// `most` threads as the kernel counts them, and holds any other start until the one let through
// has come to its end (its thread is there, or the thread that asked has asked again or is gone),
// so that two starts at once cannot both slip past the bound. Past it, and for every start once
// the program has said its threads stand, the start fails with EAGAIN. The answers come from a
// thread of the app's for each program (never the main thread), which ends with the program.
namespace ThreadBound {

// What the program says on the socket: the listener, with its descriptor, before anything else;
// then, once its threads stand, that no more may start (whatever it sends then means that).
inline constexpr char ListenerWord[] = "listener";
inline constexpr char StandWord[] = "stand";

// Keeps a bound of `most` threads on process `pid`, started by the caller and not yet reaped.
// Takes `socket` (the app's end) and `pidfd` (-1 where the system has none), and closes them
// once the program has ended.
void keep(pid_t pid, int pidfd, int socket, int most);

// How many programs are kept now: each is let go once its program has ended.
int kept();

}
