#include "platform/desktop/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <chrono>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running one's answer once it holds the message, and the later start's word that it is
// to be carried out: without that word the message is dropped, so a start that gave up waiting
// never has its message carried out behind its back.
constexpr char kTaken[] = "taken\n";
constexpr char kGo[] = "go\n";
// Starts heard at once; more wait in the socket's queue.
constexpr int kClients = 16;
// How often a start looks again for the socket of another start that holds the lock and is
// about to listen.
constexpr int kLookAgainMs = 20;
constexpr int kHashCharacters = 32;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int msLeft(qint64 deadlineMs) { return int(qBound(qint64(0), deadlineMs - nowMs(), qint64(24 * 3600 * 1000))); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// A folder of this user's alone at `path`, made when missing; one of the user's that others may
// enter is closed to them. Through a descriptor, so that a link put there changes nothing.
bool ownFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (own && (st.st_mode & 077))
        own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
}

// The runtime folder the session gave: the user's own and closed to others, or it is not used.
bool privateRuntime(const QByteArray &path)
{
    struct stat st {};
    return path.startsWith('/') && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && !(st.st_mode & 077);
}

// The name of a data folder's socket and lock: the same folder reached by any path is one name.
QString nameOf(const QString &folder)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(kHashCharacters));
}

bool addressOf(const QString &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

// Why `folder` is not the user's alone; empty when it is.
QString whyShared(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return errorText(errno);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to user %1").arg(st.st_uid);
    if (st.st_mode & 077)
        return QStringLiteral("others may use it, mode %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// Sends all of `bytes` by `deadlineMs`.
bool sendAll(int fd, const QByteArray &bytes, qint64 deadlineMs)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, msLeft(deadlineMs));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

}

SingleInstance::SingleInstance(const QString &folder, int answerMs)
    : m_folder(folder)
    , m_answerMs(answerMs)
    , m_peerUser(::geteuid())
{
}

SingleInstance::~SingleInstance()
{
    if (m_serving.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        m_serving.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        // Only the very socket this instance made.
        struct stat st {};
        const QByteArray path = QFile::encodeName(m_socketPath);
        if (::lstat(path.constData(), &st) == 0 && st.st_dev == m_socketDevice && st.st_ino == m_socketInode)
            ::unlink(path.constData());
    }
    if (m_lockFd >= 0) {
        // Removed while still held: a start that opened it meanwhile finds it is not the file at
        // the path any more and takes the lock anew.
        struct stat held {};
        struct stat there {};
        const QByteArray path = QFile::encodeName(m_lockPath);
        if (::fstat(m_lockFd, &held) == 0 && ::lstat(path.constData(), &there) == 0 && held.st_dev == there.st_dev
            && held.st_ino == there.st_ino)
            ::unlink(path.constData());
        ::close(m_lockFd);
    }
}

QString SingleInstance::instanceFolder()
{
    QList<QByteArray> candidates;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (privateRuntime(runtime))
        candidates << runtime + "/qiyu";
    candidates << "/tmp/qiyu-" + QByteArray::number(::geteuid());
    // The longest name kept there: the hash and ".socket".
    constexpr qsizetype name = 1 + kHashCharacters + 7;
    for (const QByteArray &candidate : candidates)
        if (candidate.size() + name < qsizetype(sizeof(sockaddr_un::sun_path)) && ownFolder(candidate))
            return QFile::decodeName(candidate);
    return {};
}

QString SingleInstance::socketPath(const QString &folder)
{
    const QString at = instanceFolder();
    return at.isEmpty() ? QString() : at + u'/' + nameOf(folder) + QStringLiteral(".socket");
}

QString SingleInstance::lockPath(const QString &folder)
{
    const QString at = instanceFolder();
    return at.isEmpty() ? QString() : at + u'/' + nameOf(folder) + QStringLiteral(".lock");
}

SingleInstance::Outcome SingleInstance::start(const QJsonObject &message)
{
    m_why.clear();
    const QString at = instanceFolder();
    if (at.isEmpty()) {
        m_why = QStringLiteral("no folder of its own for its socket (/tmp/qiyu-%1 is not yours alone): this start does "
                               "not look for another instance on %2")
                    .arg(::geteuid())
                    .arg(native(m_folder));
        return Outcome::RunningAlone;
    }
    const QString name = nameOf(m_folder);
    m_socketPath = at + u'/' + name + QStringLiteral(".socket");
    m_lockPath = at + u'/' + name + QStringLiteral(".lock");
    const QString shared = whyShared(m_folder);
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    const qint64 deadlineMs = nowMs() + m_answerMs;
    for (;;) {
        // The lock, taken anew when the file at its path is not the one locked (an instance that
        // ended removed it meanwhile).
        bool held = false;
        for (int attempt = 0; attempt < 8 && m_lockFd < 0 && !held; ++attempt) {
            const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                m_why = QStringLiteral("cannot take the lock %1 (%2): this start does not look for another instance on %3")
                            .arg(native(m_lockPath), errorText(errno), native(m_folder));
                return Outcome::RunningAlone;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                held = true;
                ::close(fd);
                break;
            }
            struct stat locked {};
            struct stat there {};
            if (::fstat(fd, &locked) == 0 && ::lstat(lockPath.constData(), &there) == 0
                && locked.st_dev == there.st_dev && locked.st_ino == there.st_ino)
                m_lockFd = fd;
            else
                ::close(fd);
        }
        if (m_lockFd >= 0) {
            if (!shared.isEmpty()) {
                m_why = QStringLiteral("the data folder %1 is not yours alone (%2): no start hands anything over to this one")
                            .arg(native(m_folder), shared);
                return Outcome::RunningAlone;
            }
            return holdingTheLock(message, deadlineMs);
        }
        if (!shared.isEmpty()) {
            m_why = QStringLiteral("another instance of yours runs on %1, which is not yours alone (%2), and takes nothing "
                                   "handed over; not starting a second one")
                        .arg(native(m_folder), shared);
            return Outcome::Busy;
        }
        switch (const Reach reach = handOver(message, deadlineMs)) {
        case Reach::Taken:
            return Outcome::HandedOver;
        case Reach::Silent:
        case Reach::Stranger:
        case Reach::Gone:
            return notTaken(reach);
        case Reach::Nobody:
        case Reach::Refused:
        case Reach::Other:
            // Another start holds the lock and is about to listen, or its instance ended and the
            // lock is free again.
            if (msLeft(deadlineMs) == 0) {
                m_why = QStringLiteral("another start on %1 holds its lock and nobody answers at %2; not starting a second one")
                            .arg(native(m_folder), native(m_socketPath));
                return Outcome::Busy;
            }
            ::usleep(kLookAgainMs * 1000);
            break;
        }
    }
}

SingleInstance::Outcome SingleInstance::holdingTheLock(const QJsonObject &message, qint64 deadlineMs)
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        // Only a socket of this user's is ever connected to, and only one that refuses is removed.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            m_why = QStringLiteral("%1 is not a socket of yours and is left as it is: later starts on %2 cannot reach this one")
                        .arg(native(m_socketPath), native(m_folder));
            return Outcome::RunningAlone;
        }
        switch (const Reach reach = handOver(message, deadlineMs)) {
        case Reach::Taken:
            // A live instance whose lock file went (a cleaner of the folder): it stays the one.
            return Outcome::HandedOver;
        case Reach::Silent:
        case Reach::Stranger:
        case Reach::Gone:
            return notTaken(reach);
        case Reach::Refused:
            // Left by an instance that was killed: nobody holds the lock, nobody listens.
            ::unlink(path.constData());
            break;
        case Reach::Nobody:
        case Reach::Other:
            break;
        }
    }
    return listen();
}

SingleInstance::Outcome SingleInstance::notTaken(Reach reach)
{
    switch (reach) {
    case Reach::Stranger:
        m_why = QStringLiteral("the socket %1 is another user's: nothing was handed over; not starting a second one")
                    .arg(native(m_socketPath));
        break;
    case Reach::Gone:
        m_why = QStringLiteral("the instance on %1 ended while taking what this start asked; nothing was carried out")
                    .arg(native(m_folder));
        break;
    default:
        m_why = QStringLiteral("another instance runs on %1 but does not answer; not starting a second one")
                    .arg(native(m_folder));
        break;
    }
    return Outcome::Busy;
}

SingleInstance::Outcome SingleInstance::listen()
{
    const auto alone = [this](int error) {
        m_why = QStringLiteral("cannot listen at %1 (%2): later starts on %3 cannot reach this one")
                    .arg(native(m_socketPath), errorText(error), native(m_folder));
        return Outcome::RunningAlone;
    };
    sockaddr_un address;
    if (!addressOf(m_socketPath, &address))
        return alone(ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return alone(errno);
    // bind never replaces what is at the path.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return alone(error);
    }
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (::chmod(path.constData(), 0600) != 0 || ::lstat(path.constData(), &st) != 0 || ::listen(fd, kClients) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        return alone(error);
    }
    m_socketDevice = st.st_dev;
    m_socketInode = st.st_ino;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        return alone(error);
    }
    m_listenFd = fd;
    m_serving = std::thread([this] { serve(); });
    return Outcome::Running;
}

SingleInstance::Reach SingleInstance::handOver(const QJsonObject &message, qint64 deadlineMs)
{
    sockaddr_un address;
    if (!addressOf(m_socketPath, &address))
        return Reach::Other;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Reach::Other;
    const auto ending = [fd](Reach reach) {
        ::close(fd);
        return reach;
    };
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        switch (errno) {
        case EINTR:
            continue;
        case ENOENT:
            return ending(Reach::Nobody);
        case ECONNREFUSED:
            return ending(Reach::Refused);
        case EAGAIN:
            // A listener whose queue is full: live, and busy.
            if (msLeft(deadlineMs) == 0)
                return ending(Reach::Silent);
            ::usleep(kLookAgainMs * 1000);
            continue;
        default:
            return ending(Reach::Other);
        }
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != m_peerUser)
        return ending(Reach::Stranger);
    // Someone of ours listens from here on: whatever goes wrong now, it is a live instance.
    if (!sendAll(fd, QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n', deadlineMs))
        return ending(Reach::Silent);
    QByteArray answer;
    while (!answer.contains('\n')) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, msLeft(deadlineMs));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ending(Reach::Silent);
        char bytes[64];
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return ending(Reach::Silent);
        answer.append(bytes, n);
        if (answer.size() > 64)
            return ending(Reach::Silent);
    }
    if (answer != kTaken)
        return ending(Reach::Silent);
    // The word to carry it out: once it is sent, the message is the running one's.
    const ssize_t n = ::send(fd, kGo, sizeof kGo - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return ending(n == ssize_t(sizeof kGo - 1) ? Reach::Taken : Reach::Gone);
}

void SingleInstance::serve()
{
    struct Start
    {
        int fd;
        qint64 deadlineMs;
        QByteArray in;
        QJsonObject message;
        bool answered = false;
        bool done = false;
    };
    std::vector<Start> starts;
    qint64 acceptAgainMs = 0; // past a failed accept (no descriptor left), a pause
    for (;;) {
        std::vector<pollfd> watched{{m_wakeFd, POLLIN, 0}};
        const bool full = starts.size() >= size_t(kClients);
        const bool accepting = !full && nowMs() >= acceptAgainMs;
        if (accepting)
            watched.push_back({m_listenFd, POLLIN, 0});
        const size_t first = watched.size();
        qint64 soonestMs = accepting || full ? -1 : acceptAgainMs;
        for (const Start &s : starts) {
            watched.push_back({s.fd, POLLIN, 0});
            soonestMs = soonestMs < 0 ? s.deadlineMs : qMin(soonestMs, s.deadlineMs);
        }
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), soonestMs < 0 ? -1 : msLeft(soonestMs) + 1);
        if ((ready < 0 && errno != EINTR) || watched[0].revents)
            break; // the instance ends
        // What each start sent, in the order they came.
        for (size_t i = 0; i < starts.size(); ++i) {
            Start &s = starts[i];
            // What came is read before the deadline is judged: a word sent in time and read late
            // (this thread waited for a processor) still counts.
            if (!watched[first + i].revents) {
                s.done = nowMs() >= s.deadlineMs; // too slow to say what it wants, or to give its word
                continue;
            }
            char bytes[16384];
            const ssize_t n = ::recv(s.fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                s.done = true; // it ended, or gave up before its word: nothing is carried out
                continue;
            }
            s.in.append(bytes, n);
            if (!s.answered) {
                const qsizetype end = s.in.indexOf('\n');
                if (end < 0) {
                    s.done = s.in.size() > MaxMessageBytes;
                    continue;
                }
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(s.in.left(end), &error);
                if (end > MaxMessageBytes || error.error != QJsonParseError::NoError || !doc.isObject()
                    || ::send(s.fd, kTaken, sizeof kTaken - 1, MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(sizeof kTaken - 1)) {
                    s.done = true;
                    continue;
                }
                s.message = doc.object();
                s.answered = true;
                // The start's word follows at once; it has a whole wait of its own to come, so
                // a start told its message was taken is not let down by a late reading here.
                s.deadlineMs = nowMs() + m_answerMs;
                s.in.remove(0, end + 1);
            }
            if (s.in.size() < qsizetype(sizeof kGo - 1))
                continue;
            if (s.in == kGo) {
                {
                    QMutexLocker lock(&m_mutex);
                    m_taken.push_back(s.message);
                }
                QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
            }
            s.done = true;
        }
        for (size_t i = starts.size(); i-- > 0;) {
            if (starts[i].done) {
                ::close(starts[i].fd);
                starts.erase(starts.begin() + qsizetype(i));
            }
        }
        if (accepting && watched[1].revents) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                acceptAgainMs = nowMs() + 100;
            if (fd >= 0) {
                ucred peer{};
                socklen_t length = sizeof peer;
                if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == m_peerUser)
                    starts.push_back({fd, nowMs() + m_answerMs, {}, {}});
                else
                    ::close(fd); // another user's start is not heard
            }
        }
    }
    for (const Start &s : starts)
        ::close(s.fd);
}

void SingleInstance::takeMessages()
{
    m_delivering = true;
    deliver();
}

void SingleInstance::deliver()
{
    if (!m_delivering)
        return;
    std::vector<QJsonObject> taken;
    {
        QMutexLocker lock(&m_mutex);
        taken.swap(m_taken);
    }
    for (const QJsonObject &message : taken)
        emit received(message);
}
