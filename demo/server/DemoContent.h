#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

class StandInServer;

// The sample content (JSON files under demo/content/) and the state the server keeps in memory
// so the app sees its own writes (comments, likes, votes, uploads).
class DemoContent
{
public:
    explicit DemoContent(const QString &dir);

    QString dir() const { return m_dir; }
    // A content file by its path below the content folder, e.g. "columns.json"; null if missing.
    QJsonValue file(const QString &relativePath) const;
    QByteArray rawFile(const QString &relativePath) const;

    // In-memory state, keyed freely by the operations.
    QJsonValue state(const QString &key) const;
    void setState(const QString &key, const QJsonValue &value);
    void appendState(const QString &key, const QJsonValue &item); // to a list

    // Seconds since 1970 on the server's clock, which tests may move on.
    qint64 now() const { return QDateTime::currentSecsSinceEpoch() + m_clockAhead; }
    void advanceClock(qint64 seconds) { m_clockAhead += seconds; }
    // When a sample (a sample comment, say) was written: `secondsBefore` the server started, so
    // that whatever a reader posts is newer and the ages read true.
    qint64 sampleTime(qint64 secondsBefore) const { return m_started - secondsBefore; }

    // Operations register themselves through a static Registrar in their own file.
    using Installer = std::function<void(StandInServer &, DemoContent &)>;
    struct Registrar { Registrar(const char *name, Installer installer); };
    static void installAll(StandInServer &server, DemoContent &content);

private:
    QString m_dir;
    mutable QMutex m_mutex;
    mutable std::map<QString, QJsonValue> m_files;
    std::map<QString, QJsonValue> m_state;
    const qint64 m_started = QDateTime::currentSecsSinceEpoch();
    std::atomic<qint64> m_clockAhead = 0;
};
