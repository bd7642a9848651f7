#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// A program of the app's started with the descriptors and the environment it is given and nothing
// else of the app's, in a process group of its own in the app's session (the program lets go of
// that session's terminal itself), in the root folder, and watched without ever being waited
// for: it says when the program stands and when it has ended, and a kill ends it at once with
// whatever it started, the object going by itself once the system has ended the program. Its error output is a pipe that
// the app reads on the main thread as it comes (never waiting) and logs, line by line, a bounded
// amount; past the bound a thread of its own reads and drops the rest.
//
// Started with posix_spawn, whose child runs no code of ours between fork and exec (so it is
// sound under the sanitizers too). The system holds the thread that spawns until the new program
// runs, which on a machine kept busy can be a good part of a second, so the spawning is done by a
// thread of its own that lives as long as the app (it is the program's parent: a program that asks
// to die with its parent dies with the app, not earlier). Watched through a process descriptor
// (pidfd), or by a look every 100 ms where the system has none, and reaped by another thread of
// its own (the system may take long over an ended program's last leave). Main thread only.
// How many threads a started program may have at once, and the socket that bound is kept on.
struct SpawnedThreads
{
    int at = -1;
    int most = 0;
};

class SpawnedProcess : public QObject
{
    Q_OBJECT
public:
    // Starts `program` with `arguments`; `descriptors` become its descriptors 3, 4, 5 and so on
    // (the caller may close its own at once); its input and output are /dev/null, its error
    // output a pipe to the app (logged as "program[pid]: line"); its environment is
    // `environment` ("NAME=value" entries) and nothing of the app's. It leads a process group of
    // its own, which ends with it. Returns at once, the program still starting; `started` or
    // `couldNotStart` follows. Nothing when its descriptors could not be handed on.
    //
    // A program that seals its threads (the video process) is given `threads`: a socket at
    // descriptor `at` (above those handed), on which it hands the app the listener of its
    // threads' starts, and the app lets it have at most `most` threads at once (ThreadBound).
    using Threads = SpawnedThreads;
    static SpawnedProcess *start(const QString &program, const QStringList &arguments, const QList<int> &descriptors,
                                 const QStringList &environment = {}, Threads threads = {});
    ~SpawnedProcess() override;

    // 0 until it has started.
    qint64 pid() const { return m_pid; }
    // Starting, or not yet ended (or ended, and not yet noticed).
    bool isRunning() const { return m_running; }
    // Ends the program (through its pidfd, so also where it left its group) and its process
    // group at once (SIGKILL), or as soon as it has started, and lets the object go once the
    // system has ended the program. The caller hears nothing more of it (its error output is
    // still logged).
    void kill();

    // How many spawned programs are starting or have not been seen to end.
    static int running();

    // What of a program's error output is logged: lines of at most this many bytes (longer ones
    // are cut), at most this many bytes a read and in all; the rest is dropped with one note.
    static constexpr qsizetype ErrorLineBytes = 512;
    static constexpr qsizetype ErrorReadBytes = 4096;
    static constexpr qsizetype ErrorBytes = 64 * 1024;

signals:
    // The program runs: its pid is known.
    void started();
    // The program could not be started (it is not there, not a program, or the system refused).
    void couldNotStart();
    // The program ended; `status` as waitpid gives it (0 when another reaped it first).
    void ended(int status);

private:
    explicit SpawnedProcess(const QString &program, int errors);
    void spawned(qint64 pid, int pidfd);
    void look();
    // Logs what the program wrote to its error output: one read, or (`all`) whatever is there.
    void readErrors(bool all);
    void logError(const QByteArray &line);

    QString m_name;
    qint64 m_pid = 0;
    int m_pidfd = -1;
    int m_errors = -1; // the read end of its error output
    QByteArray m_errorLine;
    qsizetype m_errorBytes = 0;
    bool m_errorLineCut = false;
    QSocketNotifier *m_errorNotifier = nullptr;
    bool m_running = true;
    bool m_killed = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};
