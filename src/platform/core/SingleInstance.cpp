#include "platform/core/SingleInstance.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
constexpr char kAnswer[] = "taken\n";
}

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(folder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &folder) { return folder + QStringLiteral("/instance.socket"); }

SingleInstance::Outcome SingleInstance::start(const QJsonObject &message)
{
    const QString path = socketPath(m_folder);
    if (handOver(message))
        return Outcome::HandedOver;
    // Nobody answered: this start decides, alone, whether to listen.
    QLockFile lock(m_folder + QStringLiteral("/instance.lock"));
    if (!lock.tryLock(AnswerMs))
        return Outcome::Alone;
    // One that started meanwhile listens by now.
    if (handOver(message))
        return Outcome::HandedOver;
    // What is there is a socket nobody listens on any more (the instance was killed).
    QLocalServer::removeServer(path);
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

bool SingleInstance::handOver(const QJsonObject &message)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    if (!socket.waitForConnected(AnswerMs))
        return false;
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(AnswerMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(AnswerMs))
            return false;
        answer += socket.readAll();
        if (answer.size() > 64)
            return false;
    }
    return answer == kAnswer;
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
