#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running app per data folder. The first start listens on a local socket in the data folder
// (the owner's alone); a later start on the same folder connects to it, hands over what it was
// asked (a JSON object: the push it was started from, the screen it was asked to open), waits for
// the running one to take it and ends. Only a socket that refuses the connection (nobody listens:
// the instance that made it was killed) is removed and listened on in its place. A socket that
// takes the connection but does not answer in time belongs to a live instance that is busy or
// stopped: the later start ends without a window of its own and leaves the socket alone. A lock
// file in the folder keeps two starts from deciding at the same moment; a start that cannot get it
// in time ends the same way.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // How long a later start waits for the running one to take what it hands over (it answers
    // from its event loop), and for another start to finish deciding.
    static constexpr int AnswerMs = 10000;
    // What one start may hand over; more is not a start's message.
    static constexpr qint64 MaxMessageBytes = 256 * 1024;

    enum class Outcome {
        Running,    // this process is the folder's instance now
        HandedOver, // another one runs and took the message: this start ends
        Busy,       // another one runs but did not answer in time, or another start decides:
                    // this start ends without running
        Alone,      // neither worked (the folder cannot hold a socket): this start runs on its own
    };

    explicit SingleInstance(const QString &folder, int answerMs = AnswerMs);
    ~SingleInstance() override;

    static QString socketPath(const QString &folder);

    Outcome start(const QJsonObject &message);

signals:
    // What a later start handed over (on the main thread).
    void received(const QJsonObject &message);

private:
    enum class Reach {
        Taken,   // the running one took the message
        Nobody,  // nothing there to connect to
        Refused, // a socket nobody listens on: left by an instance that was killed
        Silent,  // connected, but no answer in time: a live instance, busy or stopped
        Other,   // the socket could not be reached for another reason
    };
    Reach handOver(const QJsonObject &message);
    void take(QLocalSocket *socket);

    QString m_folder;
    int m_answerMs;
    std::unique_ptr<QLocalServer> m_server;
};
