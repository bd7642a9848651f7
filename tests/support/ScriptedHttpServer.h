#pragma once
// A loopback server that does to each request exactly what a test's script says, byte by byte
// and pause by pause: the misbehaving servers that a library-made server cannot play (a reply
// cut off mid-way, headers and then silence, a body that never ends).

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScriptedHttpServer
{
public:
    // One connection, as the script sees it. Every call returns false once the server stops or
    // the peer has gone, so a script ends when it should.
    class Connection
    {
    public:
        const QByteArray &request() const { return m_request; } // the request's head
        bool send(const QByteArray &bytes);
        // Waits, unless the server stops first.
        bool pause(int ms);
        // Keeps the connection open, saying nothing, until the server stops.
        void hold() { pause(24 * 3600 * 1000); }

    private:
        friend class ScriptedHttpServer;
        Connection(ScriptedHttpServer &server, int fd) : m_server(server), m_fd(fd) {}
        ScriptedHttpServer &m_server;
        int m_fd;
        QByteArray m_request;
    };
    using Script = std::function<void(Connection &)>;

    // On a port of the system's choice, or on `port` (that of a server gone, which a client's next
    // connection finds again).
    explicit ScriptedHttpServer(Script script, int port = 0);
    ~ScriptedHttpServer(); // stops: waiting scripts return, connections close

    QString baseUrl() const;
    int port() const { return m_port; }
    int requests() const { return m_requests.load(); }

    // A reply head: the status line and the given header lines.
    static QByteArray head(int status, const QList<QByteArray> &headers);

private:
    void serve();
    void handle(int fd);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::vector<int> m_open;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
