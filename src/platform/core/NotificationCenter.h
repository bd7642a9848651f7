#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <mutex>

struct Notification
{
    QString name;
    const QObject *sender = nullptr;
    QVariantMap userInfo;
};

// Named notifications between screens. Delivery is synchronous on the posting thread, in the
// order observers were added. An observer is dropped when its receiver object is destroyed; an
// observer that names a sender only hears notifications posted by that sender.
class NotificationCenter
{
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &instance();

    Token addObserver(const QString &name, QObject *receiver, Handler handler,
                      const QObject *sender = nullptr);
    void removeObserver(Token token);
    void removeObserver(QObject *receiver, const QString &name = QString());
    void post(const QString &name, const QObject *sender = nullptr, const QVariantMap &userInfo = {});
    int observerCount(const QString &name) const;

private:
    struct Entry {
        QString name;
        QPointer<QObject> receiver;
        bool hasReceiver;
        const QObject *sender;
        Handler handler;
    };
    mutable std::recursive_mutex m_mutex;
    std::map<Token, Entry> m_entries;
    Token m_next = 1;
};
