#include "platform/core/SingleInstance.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
constexpr char kAnswer[] = "taken\n";
}

SingleInstance::SingleInstance(const QString &folder, int answerMs)
    : m_folder(folder)
    , m_answerMs(answerMs)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &folder) { return folder + QStringLiteral("/instance.socket"); }

SingleInstance::Outcome SingleInstance::start(const QJsonObject &message)
{
    const QString path = socketPath(m_folder);
    switch (handOver(message)) {
    case Reach::Taken:
        return Outcome::HandedOver;
    case Reach::Silent:
        return Outcome::Busy;
    default:
        break;
    }
    // Nobody listens: this start decides, alone, whether to listen. One that holds the lock
    // longer than a decision takes is stopped or stuck: this start does not run beside it.
    QLockFile lock(m_folder + QStringLiteral("/instance.lock"));
    if (!lock.tryLock(m_answerMs))
        return lock.error() == QLockFile::LockFailedError ? Outcome::Busy : Outcome::Alone;
    // One that started meanwhile listens by now.
    switch (handOver(message)) {
    case Reach::Taken:
        return Outcome::HandedOver;
    case Reach::Silent:
        return Outcome::Busy;
    case Reach::Refused:
        // Proven stale while no other start can listen: the socket of an instance that was killed.
        QLocalServer::removeServer(path);
        break;
    case Reach::Nobody:
    case Reach::Other:
        break;
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return Outcome::Alone;
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            take(socket);
    });
    m_server = std::move(server);
    return Outcome::Running;
}

SingleInstance::Reach SingleInstance::handOver(const QJsonObject &message)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    if (!socket.waitForConnected(m_answerMs)) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
            return Reach::Nobody;
        case QLocalSocket::ConnectionRefusedError:
            return Reach::Refused;
        case QLocalSocket::SocketTimeoutError:
            return Reach::Silent; // a listener whose queue is full
        default:
            return Reach::Other;
        }
    }
    // Someone listens from here on: whatever goes wrong now, it is a live instance.
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(m_answerMs))
        return Reach::Silent;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(m_answerMs))
            return Reach::Silent;
        answer += socket.readAll();
        if (answer.size() > 64)
            return Reach::Silent;
    }
    return answer == kAnswer ? Reach::Taken : Reach::Silent;
}

void SingleInstance::take(QLocalSocket *socket)
{
    socket->setParent(this);
    auto read = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MaxMessageBytes)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(MaxMessageBytes + 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            socket->abort();
            return;
        }
        socket->write(kAnswer);
        socket->disconnectFromServer();
        emit received(doc.object());
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, [socket] {
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    });
    read(); // what came with the connection
}
