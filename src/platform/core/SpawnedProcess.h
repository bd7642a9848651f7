#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// A program of the app's started with the descriptors it is given and nothing else of the app's,
// and watched without ever being waited for: it says when the program has ended, and a kill ends
// it at once, the object going by itself once the system has ended the program.
//
// Started with posix_spawn, whose child runs no code of ours between fork and exec (so it is
// sound under the sanitizers too); watched through a process descriptor (pidfd), or by a look
// every 100 ms where the system has none. Main thread only.
class SpawnedProcess : public QObject
{
    Q_OBJECT
public:
    // Starts `program` with `arguments`; `descriptors` become its descriptors 3, 4, 5 and so on;
    // its input and output are /dev/null, its error output the app's. Nothing when it could not
    // start.
    static SpawnedProcess *start(const QString &program, const QStringList &arguments, const QList<int> &descriptors);
    ~SpawnedProcess() override;

    qint64 pid() const { return m_pid; }
    // Not yet ended (or ended, and not yet noticed).
    bool isRunning() const { return m_running; }
    // Ends the program at once (SIGKILL) and lets the object go once the system has ended it. The
    // caller hears nothing more of it.
    void kill();

    // How many spawned programs have not been seen to end.
    static int running();

signals:
    // The program ended; `status` as waitpid gives it (0 when another reaped it first).
    void ended(int status);

private:
    explicit SpawnedProcess(qint64 pid);
    void look();

    qint64 m_pid = 0;
    int m_pidfd = -1;
    bool m_running = true;
    bool m_killed = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};
