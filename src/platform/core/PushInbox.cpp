#include "platform/core/PushInbox.h"

#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString &)> &sizeCheckedHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The bytes of one inbox file, read through a descriptor that is neither a link nor anything but
// a plain file, and never more than a payload can be: a file that grew past the limit after its
// size was checked is refused as one that was too large from the start.
std::optional<QByteArray> readPayload(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= PushInbox::MaxPayloadBytes) {
        if (sizeCheckedHook())
            sizeCheckedHook()(path);
        QByteArray bytes(PushInbox::MaxPayloadBytes + 1, Qt::Uninitialized);
        qsizetype got = 0;
        bool failed = false;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            failed = n < 0;
            if (n <= 0)
                break;
            got += n;
        }
        if (!failed && got <= PushInbox::MaxPayloadBytes)
            out = bytes.left(got);
    }
    ::close(fd);
    return out;
}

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
    OwnerOnly::makeFolder(m_folder);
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
    // System too: a dangling link or a pipe is cleared away like any other file that is no payload.
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const std::optional<QByteArray> bytes = readPayload(path);
        // A link goes too: the link itself, never what it points at.
        QFile::remove(path);
        if (!bytes)
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
        if (doc.isObject())
            deliverRemoteNotification(doc.object().toVariantMap());
    }
}

void PushInbox::setSizeCheckedHook(std::function<void(const QString &)> hook)
{
    sizeCheckedHook() = std::move(hook);
}
