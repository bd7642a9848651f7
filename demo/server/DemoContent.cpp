/*
 * Holds the sample JSON files, cached after their first read, and a key-value state map; one mutex
 * guards both. It also holds the installers that static Registrar objects add before main, which
 * installAll later runs against a server.
 */
#include "server/DemoContent.h"

#include <QFile>
#include <QJsonDocument>

namespace {
// A function-local static exists before any registrar in another file appends to it, whatever
// order the files' static objects are built in.
std::vector<std::pair<const char *, DemoContent::Installer>> &installers()
{
    static std::vector<std::pair<const char *, DemoContent::Installer>> list;
    return list;
}
}

DemoContent::Registrar::Registrar(const char *name, Installer installer)
{
    installers().emplace_back(name, std::move(installer));
}

void DemoContent::installAll(StandInServer &server, DemoContent &content)
{
    // Installers run in the order they registered, and across files the language does not fix that
    // order.
    for (auto &[name, install] : installers())
        install(server, content);
}

DemoContent::DemoContent(const QString &dir) : m_dir(dir) {}

QByteArray DemoContent::rawFile(const QString &relativePath) const
{
    // Any path containing ".." is refused and reads as empty.
    if (relativePath.contains(QStringLiteral("..")))
        return {};
    QFile f(m_dir + u'/' + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QJsonValue DemoContent::file(const QString &relativePath) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_files.find(relativePath);
    if (it != m_files.end())
        return it->second;
    // The lock is dropped while the disk is read, so two threads can parse the same file at once;
    // both store the same value. A missing or empty file caches as null and unparseable bytes as
    // an empty object, and neither is read from disk again.
    lock.unlock();
    const QByteArray raw = rawFile(relativePath);
    QJsonValue v;
    if (!raw.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    lock.relock();
    m_files[relativePath] = v;
    return v;
}

QJsonValue DemoContent::state(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_state.find(key);
    return it == m_state.end() ? QJsonValue() : it->second;
}

void DemoContent::setState(const QString &key, const QJsonValue &value)
{
    QMutexLocker lock(&m_mutex);
    m_state[key] = value;
}

void DemoContent::appendState(const QString &key, const QJsonValue &item)
{
    QMutexLocker lock(&m_mutex);
    // The read, append and write happen under one lock so concurrent appends don't lose items; a
    // value that isn't an array is replaced by a one-item list.
    QJsonArray a = m_state[key].toArray();
    a.append(item);
    m_state[key] = a;
}
