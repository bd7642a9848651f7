#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// A program of the app's started with the descriptors and the environment it is given and nothing
// else of the app's, in a process group of its own, and watched without ever being waited for: it
// says when the program has ended, and a kill ends it at once with whatever it started, the object
// going by itself once the system has ended the program.
//
// Started with posix_spawn, whose child runs no code of ours between fork and exec (so it is
// sound under the sanitizers too); watched through a process descriptor (pidfd), or by a look
// every 100 ms where the system has none. Main thread only.
class SpawnedProcess : public QObject
{
    Q_OBJECT
public:
    // Starts `program` with `arguments`; `descriptors` become its descriptors 3, 4, 5 and so on;
    // its input and output are /dev/null, its error output the app's; its environment is
    // `environment` ("NAME=value" entries) and nothing of the app's. It leads a process group of
    // its own, which ends with it. Nothing when it could not start.
    static SpawnedProcess *start(const QString &program, const QStringList &arguments, const QList<int> &descriptors,
                                 const QStringList &environment = {});
    ~SpawnedProcess() override;

    qint64 pid() const { return m_pid; }
    // Not yet ended (or ended, and not yet noticed).
    bool isRunning() const { return m_running; }
    // Ends the program and its process group at once (SIGKILL) and lets the object go once the
    // system has ended the program. The caller hears nothing more of it.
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
