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
// the running one to take it and ends. A socket left by an instance that was killed answers
// nobody: the next start removes it and listens in its place. A lock file in the folder keeps two
// starts from deciding at the same moment.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // How long a later start waits for the running one to take what it hands over.
    static constexpr int AnswerMs = 30000;
    // What one start may hand over; more is not a start's message.
    static constexpr qint64 MaxMessageBytes = 256 * 1024;

    enum class Outcome {
        Running,    // this process is the folder's instance now
        HandedOver, // another one runs and took the message: this start ends
        Alone,      // neither worked (the folder cannot hold a socket): this start runs on its own
    };

    explicit SingleInstance(const QString &folder);
    ~SingleInstance() override;

    static QString socketPath(const QString &folder);

    Outcome start(const QJsonObject &message);

signals:
    // What a later start handed over (on the main thread).
    void received(const QJsonObject &message);

private:
    bool handOver(const QJsonObject &message);
    void take(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLocalServer> m_server;
};
