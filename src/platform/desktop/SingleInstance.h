#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sys/types.h>

// One running app per data folder. The first start holds a lock and listens on a local socket,
// both in a folder of the user's own (`instanceFolder`: the runtime folder, else /tmp/qiyu-<uid>,
// owner-only) under a name made from the data folder's canonical path, so the socket's path
// always fits and nothing in the data folder is ever used for it. A later start on the same
// folder finds the lock held, connects, hands over what it was asked (a JSON object: the push it
// was started from, the screen it was asked to open) and ends once the running one has taken it.
//
// The lock, not the socket, says whether an instance runs: it is held for the instance's life and
// goes with its process, so a socket is never taken for stale while its instance lives; a socket
// is removed only when it is this user's, the lock is free and it refuses connections. Each side
// hears only its own user (SO_PEERCRED). The running instance takes what is handed over on a
// thread of its own, whether or not its main thread runs its event loop yet, and carries out only
// what the later start confirmed after the answer: a later start that gave up ends with nothing
// carried out, and one told it was taken ends knowing it will be.
//
// A data folder that is not the user's alone (another's, or open to others) takes no hand-over:
// its instance is kept one per user and says why it takes nothing.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // How long a later start waits for the running one to take what it hands over, and for
    // another start to finish deciding. Only a start waits, before it has an application object
    // or a window; a running app never waits on it.
    static constexpr int AnswerMs = 10000;
    // What one start may hand over; more is not a start's message.
    static constexpr qint64 MaxMessageBytes = 256 * 1024;

    enum class Outcome {
        Running,      // this process is the folder's instance and takes what later starts hand over
        RunningAlone, // this process is the folder's instance but takes nothing (`why` says why)
        HandedOver,   // another one runs and took the message: this start ends
        Busy,         // another one runs but did not take the message (`why` says why): this start
                      // ends without running
    };

    explicit SingleInstance(const QString &folder, int answerMs = AnswerMs);
    ~SingleInstance() override;

    // Where this user's instances keep their sockets and locks; empty when no such folder can be
    // had.
    static QString instanceFolder();
    static QString socketPath(const QString &folder);
    static QString lockPath(const QString &folder);

    Outcome start(const QJsonObject &message);
    // What the outcome means for the reader where it is not the plain one; empty otherwise.
    QString why() const { return m_why; }

    // From now on `received` is emitted for each message handed over, those taken before first.
    void takeMessages();

    // Whose starts and instances are heard: this process's user. Tests name another.
    void setPeerUser(uid_t user) { m_peerUser = user; }

signals:
    // What a later start handed over (on the main thread).
    void received(const QJsonObject &message);

private:
    enum class Reach {
        Taken,    // the running one took the message
        Nobody,   // nothing there to connect to
        Refused,  // a socket nobody listens on
        Silent,   // connected, but no answer in time: a live instance, busy or stopped
        Stranger, // the listener is another user's
        Gone,     // it answered and ended before it was told to carry the message out
        Other,    // the socket could not be reached for another reason
    };
    Reach handOver(const QJsonObject &message, qint64 deadlineMs);
    Outcome holdingTheLock(const QJsonObject &message, qint64 deadlineMs);
    Outcome notTaken(Reach reach);
    Outcome listen();
    void serve();
    void deliver();

    QString m_folder;
    int m_answerMs;
    uid_t m_peerUser;
    QString m_socketPath;
    QString m_lockPath;
    QString m_why;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    std::thread m_serving;
    QMutex m_mutex;
    std::vector<QJsonObject> m_taken; // taken, not yet delivered (under m_mutex)
    bool m_delivering = false;
};
