#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib { class Server; struct Request; struct Response; }

// One request as the stand-in server saw it, for tests to check what reached the server.
struct RecordedRequest
{
    QString method;
    QString path;
    QString query;                    // raw query string
    QMap<QString, QString> queryItems;
    QMap<QString, QString> form;      // decoded form fields (url-encoded or multipart text parts)
    QMap<QString, QByteArray> files;  // multipart file parts by field name
    QMap<QString, QString> fileNames; // ... and the file names they were sent under
    QMap<QString, QString> headers;   // names in lower case
    QByteArray body;
    qint64 receivedAtMs = 0;          // when it arrived (milliseconds since the epoch)
};

// What a handler answers.
struct StandInReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<std::pair<QByteArray, QByteArray>> headers; // further response headers, e.g. Cache-Control

    static StandInReply json(const QJsonValue &value, int status = 200);
    static StandInReply ok(const QString &message = QString());   // {"statecode":1,"message":...}
    static StandInReply refused(const QString &message);          // {"statecode":0,"message":...}
    static StandInReply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
};

// A switchable misbehaviour for one path, for tests of the client's failure handling.
struct Behaviour
{
    enum Kind { Normal, Stall, Trickle, Fixed, Delay, GzipBomb, Redirect };
    Kind kind = Normal;
    int delayMs = 0;            // Delay: answer normally after this long
    int trickleIntervalMs = 0;  // Trickle: one byte of `reply.body` each interval
    StandInReply reply;         // Fixed / Trickle: what to send
    qint64 unpackedBytes = 0;   // GzipBomb: what the small gzip body unpacks to
    QString location;           // Redirect: where to (status in reply.status)

    static Behaviour stall() { return {Stall}; }
    static Behaviour delay(int ms) { Behaviour b{Delay}; b.delayMs = ms; return b; }
    static Behaviour fixed(StandInReply r) { Behaviour b{Fixed}; b.reply = std::move(r); return b; }
    // Common faults of a misbehaving server.
    static Behaviour status500() { return fixed(StandInReply::raw("<html>Internal Server Error</html>", "text/html", 500)); }
    static Behaviour notJson() { return fixed(StandInReply::raw("<html><body>maintenance</body></html>", "text/html")); }
    // A gzip body of about a thousandth of `unpacked` bytes (1 MB for the default 1 GiB) that
    // unpacks to `unpacked` zero bytes; streamed, never held unpacked.
    static Behaviour gzipBomb(qint64 unpacked = qint64(1) << 30)
    {
        Behaviour b{GzipBomb};
        b.unpackedBytes = unpacked;
        return b;
    }
    static Behaviour redirect(const QString &location, int status = 307)
    {
        Behaviour b{Redirect};
        b.location = location;
        b.reply = StandInReply::raw("", "text/plain", status);
        return b;
    }
    static Behaviour trickle(QByteArray body, int intervalMs)
    {
        Behaviour b{Trickle};
        b.reply = StandInReply::raw(std::move(body), "application/json; charset=utf-8");
        b.trickleIntervalMs = intervalMs;
        return b;
    }
};

class DemoContent;

// The group's scripts on a loopback port. Operations are routed by script path and, for the
// scripts that multiplex, by the form's `action` (content script) or `op` (board script).
// Posted comments, likes, votes and uploads are kept in memory by the operations that take them.
class StandInServer
{
public:
    using Handler = std::function<StandInReply(const RecordedRequest &)>;

    // Paths the app's default configuration uses, rebased onto this server.
    static constexpr const char *kContentScript = "/app/mobile/zorvpush.php";
    static constexpr const char *kBoardScript = "/api.php";
    static constexpr const char *kForumPrefix = "/api/mobile/";
    // Requests answered at once; more wait for a free worker.
    static constexpr int kWorkers = 32;

    explicit StandInServer(const QString &contentDir = QString());
    ~StandInServer();

    // Starts listening on `host` (a loopback address); port 0 picks a free port. Returns the
    // port or -1.
    int start(int port = 0, const QString &host = QStringLiteral("127.0.0.1"));
    void stop();
    int port() const { return m_port; }
    QString baseUrl() const;

    // Registers a handler for a whole path, a content-script action or a board-script op.
    void onPath(const QString &path, Handler h);
    void onAction(const QString &action, Handler h);
    void onBoardOp(const QString &op, Handler h);
    // A board-script op of one `act` only: the older interface (`act` "zorv") reuses op names of
    // the current one. Preferred over the plain op handler when the request's `act` matches.
    void onBoardOp(const QString &act, const QString &op, Handler h);
    void onForum(const QString &script, Handler h);

    void setBehaviour(const QString &path, const Behaviour &b);
    // A behaviour for the requests to `path` whose form (or query) field `field` reads `value`,
    // e.g. one column of an operation; it goes before the path's own.
    void setBehaviourWhere(const QString &path, const QString &field, const QString &value, const Behaviour &b);
    void clearBehaviours();
    // Tests of how much of a text screens lay out: every JSON reply from now on has each text
    // member named in `keys` grown by a run of Chinese text (DemoSwitches::swollenTexts, replies
    // of 4 MB, at most 3 MB a text); an empty list stops it.
    void swellTexts(const QStringList &keys);
    static constexpr qint64 kSwollenReplyBytes = 4 << 20;
    static constexpr qsizetype kSwollenTextChars = 1 << 20;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const QString &path) const;
    // Requests to the content script with this action (or the board script with this op).
    std::vector<RecordedRequest> requestsFor(const QString &actionOrOp) const;
    void clearRequests();

    DemoContent &content() { return *m_content; }

private:
    void dispatch(const httplib::Request &req, httplib::Response &res);
    StandInReply route(const RecordedRequest &r);

    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<DemoContent> m_content;
    std::thread m_thread;
    int m_port = -1;
    QString m_host = QStringLiteral("127.0.0.1");

    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::map<QString, Handler> m_paths, m_actions, m_ops, m_forum;
    std::map<QString, Behaviour> m_behaviours;
    struct FieldBehaviour {
        QString path, field, value;
        Behaviour behaviour;
    };
    std::vector<FieldBehaviour> m_fieldBehaviours;
    QStringList m_swollenKeys;
    std::vector<RecordedRequest> m_log;
};
