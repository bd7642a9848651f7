#include "platform/core/PushInbox.h"

#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Payloads are a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxPayloadBytes = 64 * 1024;
}

PushInbox::PushInbox(const QString &folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : folder)
    , m_context(std::make_unique<QObject>())
{
}

PushInbox::~PushInbox()
{
    if (m_poll && m_pollScheduler == &Scheduler::current())
        m_pollScheduler->cancel(m_poll);
    // Otherwise the poll's scheduler is no longer in use; the gone context stops the poll there.
}

QString PushInbox::defaultFolder()
{
    const QString configured = qEnvironmentVariable("QIYU_PUSH_INBOX");
    return configured.isEmpty() ? DataFolders::root() + QStringLiteral("/push-inbox") : configured;
}

void PushInbox::registerForRemoteNotifications()
{
    PushService::registerForRemoteNotifications();
    QDir().mkpath(m_folder);
    if (!m_poll) {
        m_pollScheduler = &Scheduler::current();
        m_poll = m_pollScheduler->scheduleRepeating(PollMs, m_context.get(), [this] { takeWaiting(); });
    }
    // The platform answers a registration later, on the main thread.
    const QByteArray token = DeviceIdentifiers::persistentId(QStringLiteral("pushToken")).remove(u'-').toLatin1();
    m_registrationId = QString::fromLatin1(token.left(16)).toLower();
    Dispatch::main([this, token] { deliverDeviceToken(token); }, m_context.get());
}

QString PushInbox::registrationID() const { return m_registrationId; }


void PushInbox::takeWaiting()
{
    QDir dir(m_folder);
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPayloadBytes)
            bytes = file.readAll();
        file.close();
        QFile::remove(path);
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject())
            deliverRemoteNotification(doc.object().toVariantMap());
    }
}
