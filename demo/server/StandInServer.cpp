/*
 * Runs an httplib server on a thread of its own. It turns each GET or POST into a RecordedRequest,
 * logs it and applies any misbehaviour set for its path or fields. Otherwise it routes the request
 * to a handler registered by path, content-script action, board-script op or forum script. One
 * mutex guards the handler tables, behaviours, swollen keys, log and stop flag; a handler is
 * copied out under it and run without it. stop() sets the flag and wakes the condition variable,
 * so stalled, delayed and trickling replies end before the listener thread is joined. baseUrl()
 * gives a usable port only after start() has succeeded.
 */
#include "server/StandInServer.h"

#include "server/DemoContent.h"
#include "server/DemoSwitches.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

StandInReply StandInReply::json(const QJsonValue &value, int status)
{
    StandInReply r;
    r.status = status;
    // QJsonDocument holds only objects or arrays. A scalar is therefore wrapped in a one-element
    // array and the brackets cut off: "ok" becomes ["ok"], then "ok" with its quotes.
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

StandInReply StandInReply::ok(const QString &message)
{
    return json(QJsonObject{{"statecode", 1}, {"message", message}});
}

StandInReply StandInReply::refused(const QString &message)
{
    return json(QJsonObject{{"statecode", 0}, {"message", message}});
}

StandInReply StandInReply::raw(const QByteArray &body, const QByteArray &contentType, int status)
{
    StandInReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

// An empty content directory falls back to the directory compiled in as QIYU_DEMO_CONTENT_DIR.
StandInServer::StandInServer(const QString &contentDir)
    : m_server(std::make_unique<httplib::Server>()),
      m_content(std::make_unique<DemoContent>(contentDir.isEmpty() ? QStringLiteral(QIYU_DEMO_CONTENT_DIR) : contentDir))
{
    // Handlers are all installed here, before start() can accept a request.
    DemoContent::installAll(*this, *m_content);
    // One request per connection: a stopping server then never waits for idle keep-alives.
    m_server->set_keep_alive_max_count(1);
    // Enough workers that many hanging replies (a stall, a trickle) never keep the others waiting.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Every path under GET or POST goes to dispatch; no other method is routed.
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { dispatch(req, res); };
    m_server->Get(R"(/.*)", handler);
    m_server->Post(R"(/.*)", handler);
}

StandInServer::~StandInServer() { stop(); }

int StandInServer::start(int port, const QString &host)
{
    m_host = host;
    const std::string address = host.toStdString();
    // Port 0 lets the library pick a free port. A failed bind returns -1 with no thread started.
    if (port == 0)
        m_port = m_server->bind_to_any_port(address);
    else
        m_port = m_server->bind_to_port(address, port) ? port : -1;
    if (m_port < 0)
        return -1;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits in 1 ms steps until the listener runs, so callers may send requests as soon as start
    // returns.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void StandInServer::stop()
{
    {
        // The flag is set under the mutex before notifying, so a worker in wait() cannot miss it.
        // It is never reset, so after stop any stall, delay or trickle ends at once.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    // Only a started server has a thread to stop and join. A second call, as from the destructor,
    // finds it joined and only sets the flag again.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

// Reads "…:-1" before a successful start.
QString StandInServer::baseUrl() const { return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port); }

// Registering the same key again replaces the earlier handler; each table keeps one handler per
// key.
void StandInServer::onPath(const QString &path, Handler h) { std::lock_guard l(m_mutex); m_paths[path] = std::move(h); }
void StandInServer::onAction(const QString &a, Handler h) { std::lock_guard l(m_mutex); m_actions[a] = std::move(h); }
void StandInServer::onBoardOp(const QString &op, Handler h) { std::lock_guard l(m_mutex); m_ops[op] = std::move(h); }
void StandInServer::onBoardOp(const QString &act, const QString &op, Handler h)
{
    std::lock_guard l(m_mutex);
    // Stored under "act/op", the key route() builds when a board request carries `act`.
    m_ops[act + u'/' + op] = std::move(h);
}
void StandInServer::onForum(const QString &s, Handler h) { std::lock_guard l(m_mutex); m_forum[s] = std::move(h); }

void StandInServer::setBehaviour(const QString &path, const Behaviour &b)
{
    std::lock_guard lock(m_mutex);
    m_behaviours[path] = b;
}

void StandInServer::setBehaviourWhere(const QString &path, const QString &field, const QString &value,
                                      const Behaviour &b)
{
    std::lock_guard lock(m_mutex);
    // Field behaviours are kept in the order set; dispatch applies the last match.
    m_fieldBehaviours.push_back({path, field, value, b});
}

void StandInServer::clearBehaviours()
{
    std::lock_guard lock(m_mutex);
    m_behaviours.clear();
    m_fieldBehaviours.clear();
}

void StandInServer::swellTexts(const QStringList &keys)
{
    std::lock_guard lock(m_mutex);
    m_swollenKeys = keys;
}

std::vector<RecordedRequest> StandInServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<RecordedRequest> StandInServer::requestsTo(const QString &path) const
{
    std::vector<RecordedRequest> out;
    // The log is copied under the lock by requests(), then filtered without it.
    for (const auto &r : requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

std::vector<RecordedRequest> StandInServer::requestsFor(const QString &actionOrOp) const
{
    std::vector<RecordedRequest> out;
    for (const auto &r : requests()) {
        // A form field takes precedence over a query item of the same name.
        const QString action = r.form.value("action", r.queryItems.value("action"));
        const QString op = r.form.value("op", r.queryItems.value("op"));
        if ((r.path == kContentScript && action == actionOrOp) || (r.path == kBoardScript && op == actionOrOp))
            out.push_back(r);
    }
    return out;
}

void StandInServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

StandInReply StandInServer::route(const RecordedRequest &r)
{
    Handler h;
    {
        std::lock_guard lock(m_mutex);
        // Handlers are copied out so they run after the lock is released. std::mutex is not
        // recursive, so a handler that registers something or reads the log must not run under it.
        auto find = [](auto &map, const QString &key) -> Handler {
            auto it = map.find(key);
            return it == map.end() ? Handler() : it->second;
        };
        h = find(m_paths, r.path);
        const QString action = r.form.value("action", r.queryItems.value("action"));
        const QString op = r.form.value("op", r.queryItems.value("op"));
        // Lookup order: exact path, then the content-script action. For the board script, "act/op"
        // comes next: act "zorv" with op "list" tries "zorv/list" before "list".
        if (!h && r.path == kContentScript)
            h = find(m_actions, action);
        const QString act = r.form.value("act", r.queryItems.value("act"));
        if (!h && r.path == kBoardScript && !act.isEmpty())
            h = find(m_ops, act + u'/' + op);
        if (!h && r.path == kBoardScript)
            h = op == "uppic" ? find(m_ops, op) : (action.isEmpty() ? find(m_ops, op) : find(m_actions, action));
        if (!h && r.path.startsWith(kForumPrefix))
            h = find(m_forum, r.path.mid(int(strlen(kForumPrefix))));
    }
    if (!h)
        return StandInReply::json(QJsonObject{{"statecode", 0}, {"message", "unknown operation"}}, 404);
    return h(r);
}

void StandInServer::dispatch(const httplib::Request &req, httplib::Response &res)
{
    RecordedRequest r;
    r.method = QString::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    const auto q = req.target.find('?');
    if (q != std::string::npos)
        r.query = QString::fromStdString(req.target.substr(q + 1));
    for (const auto &[k, v] : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
        r.queryItems.insert(k, v);
    for (const auto &[k, v] : req.headers)
        r.headers.insert(QString::fromStdString(k).toLower(), QString::fromStdString(v));
    r.body = QByteArray::fromStdString(req.body);
    r.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    const std::string ct = req.get_header_value("Content-Type");
    // Only bodies whose Content-Type begins with the url-encoded type are parsed as form fields.
    if (ct.rfind("application/x-www-form-urlencoded", 0) == 0) {
        // Decode the body ourselves: '+' is a space, everything else percent-escaped UTF-8.
        for (const QByteArray &pair : r.body.split('&')) {
            if (pair.isEmpty())
                continue;
            const int eq = pair.indexOf('=');
            QByteArray k = eq < 0 ? pair : pair.left(eq);
            QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            // '+' becomes a space before percent-decoding, so an escaped "%2B" stays a literal
            // plus. A repeated field keeps its last value.
            k.replace('+', ' ');
            v.replace('+', ' ');
            r.form.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(v)));
        }
    }
    for (const auto &[name, file] : req.files) {
        // Multipart parts without a file name are text fields and join `form`.
        if (file.filename.empty())
            r.form.insert(QString::fromStdString(name), QString::fromStdString(file.content));
        else {
            r.files.insert(QString::fromStdString(name), QByteArray::fromStdString(file.content));
            r.fileNames.insert(QString::fromStdString(name), QString::fromStdString(file.filename));
        }
    }

    Behaviour behaviour;
    QStringList swollenKeys;
    {
        std::lock_guard lock(m_mutex);
        // The request is logged before any behaviour applies, so stalled or faked requests still
        // show in the log.
        m_log.push_back(r);
        swollenKeys = m_swollenKeys;
        auto it = m_behaviours.find(r.path);
        if (it != m_behaviours.end())
            behaviour = it->second;
        // Field behaviours override the path's own behaviour, and a later match overrides an
        // earlier one.
        for (const FieldBehaviour &f : m_fieldBehaviours)
            if (f.path == r.path && r.form.value(f.field, r.queryItems.value(f.field)) == f.value)
                behaviour = f.behaviour;
    }

    switch (behaviour.kind) {
    case Behaviour::Stall: {
        std::unique_lock lock(m_mutex);
        // Holds this worker until stop(), then answers 503.
        m_stopping.wait(lock, [this] { return m_stopped; });
        res.status = 503;
        return;
    }
    case Behaviour::Delay: {
        std::unique_lock lock(m_mutex);
        // Waits delayMs, or less if stop() comes, then routes normally.
        m_stopping.wait_for(lock, std::chrono::milliseconds(behaviour.delayMs), [this] { return m_stopped; });
        break;
    }
    case Behaviour::Fixed:
        res.status = behaviour.reply.status;
        for (const auto &[name, value] : behaviour.reply.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(behaviour.reply.body.toStdString(), behaviour.reply.contentType.toStdString());
        return;
    case Behaviour::Trickle: {
        const std::string body = behaviour.reply.body.toStdString();
        const int interval = behaviour.trickleIntervalMs;
        res.status = 200;
        res.set_content_provider(body.size(), behaviour.reply.contentType.toStdString(),
            [this, body, interval](size_t offset, size_t, httplib::DataSink &sink) {
                std::unique_lock lock(m_mutex);
                if (m_stopping.wait_for(lock, std::chrono::milliseconds(interval), [this] { return m_stopped; }))
                    return false;
                lock.unlock();
                sink.write(body.data() + offset, 1);
                return true;
            });
        return;
    }
    case Behaviour::GzipBomb: {
        // Shared so the provider's copies all use one body.
        auto body = std::make_shared<const QByteArray>(DemoSwitches::gzipOfZeros(behaviour.unpackedBytes));
        res.status = 200;
        res.set_header("Content-Encoding", "gzip");
        res.set_content_provider(size_t(body->size()), "application/json",
            [body](size_t offset, size_t length, httplib::DataSink &sink) {
                // Writes at most 64 KiB at a time: from a 1 MB body with a large `length`, 65536
                // bytes per call, and the rest at the end.
                const size_t n = std::min<size_t>(length, std::min<size_t>(64 * 1024, size_t(body->size()) - offset));
                return sink.write(body->constData() + offset, n);
            });
        return;
    }
    // An empty body with Location; the status comes from reply.status (307 by default).
    case Behaviour::Redirect:
        res.status = behaviour.reply.status;
        res.set_header("Location", behaviour.location.toStdString());
        res.set_content("", "text/plain");
        return;
    case Behaviour::Normal:
        break;
    }

    const StandInReply reply = route(r);
    // A 200 left unset lets the library answer a Range request with 206 and the part asked for.
    res.status = reply.status == 200 ? -1 : reply.status;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.toStdString(), value.toStdString());
    // Only replies whose content type starts with application/json are swollen; HTML pages pass
    // unchanged.
    const bool swell = !swollenKeys.isEmpty() && reply.contentType.startsWith("application/json");
    res.set_content((swell ? DemoSwitches::swollenTexts(reply.body, swollenKeys, kSwollenReplyBytes, kSwollenTextChars)
                           : reply.body)
                        .toStdString(),
                    reply.contentType.toStdString());
}
