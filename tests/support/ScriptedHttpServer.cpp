/*
 * Runs a loopback HTTP server on threads of its own: an acceptor thread polls the listening
 * socket, and each accepted connection gets a thread that reads the request head and hands the
 * connection to the script. One mutex guards the stop flag, the open sockets and the thread list;
 * the destructor sets the flag, shuts each open socket and wakes paused scripts, then joins every
 * thread.
 */
#include "support/ScriptedHttpServer.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

ScriptedHttpServer::ScriptedHttpServer(Script script, int port) : m_script(std::move(script))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port of a server gone is free again at once, whatever its connections left behind.
    const int reuse = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 16);
    // With port 0 the system picks a free port, read back here into m_port.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        // Shutting a socket down makes a script's blocked send or recv fail at once, so its thread
        // can end.
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Wakes every script in pause, which then returns false.
    m_stopping.notify_all();
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    // Joined only after the acceptor, so no thread is added while this loop walks the list.
    for (std::thread &t : m_threads)
        t.join();
    ::close(m_listener);
}

QString ScriptedHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QByteArray ScriptedHttpServer::head(int status, const QList<QByteArray> &headers)
{
    // The reason phrase is always "Status": head(200, {"Content-Length: 0"}) gives "HTTP/1.1 200
    // Status\r\nContent-Length: 0\r\n\r\n".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const QByteArray &h : headers)
        head += h + "\r\n";
    return head + "\r\n";
}

void ScriptedHttpServer::serve()
{
    while (true) {
        // A 100 ms timeout lets the loop see the stop flag at least that often.
        pollfd p{m_listener, POLLIN, 0};
        ::poll(&p, 1, 100);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
        }
        if (!(p.revents & POLLIN))
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Registered under the lock, so a destructor running meanwhile shuts this socket down too.
        std::lock_guard lock(m_mutex);
        m_open.push_back(fd);
        m_threads.emplace_back([this, fd] { handle(fd); });
    }
}

void ScriptedHttpServer::handle(int fd)
{
    Connection connection(*this, fd);
    char buffer[4096];
    while (!connection.m_request.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        connection.m_request.append(buffer, n);
    }
    // A peer that goes before a full head reaches no script and counts no request.
    if (connection.m_request.contains("\r\n\r\n")) {
        ++m_requests;
        m_script(connection);
    }
    std::lock_guard lock(m_mutex);
    // Dropped from the list before closing, so the destructor never shuts a number the system has
    // reused.
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    ::close(fd);
}

bool ScriptedHttpServer::Connection::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a gone peer into a failed send rather than SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool ScriptedHttpServer::Connection::pause(int ms)
{
    std::unique_lock lock(m_server.m_mutex);
    // The flag is checked first, so a pause after stopping returns false at once.
    return !m_server.m_stopping.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_server.m_stopped; });
}
