/*
 * Observers sit in a map keyed by a token that only grows, so walking the map follows the order
 * they were added. post() first gathers the matching tokens under the lock, then takes each entry
 * again and calls its handler with the lock released, so a handler may add or remove observers, or
 * post, while delivery goes on.
 */
#include "platform/core/NotificationCenter.h"

#include <vector>

NotificationCenter &NotificationCenter::instance()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, QObject *receiver,
                                                          Handler handler, const QObject *sender)
{
    std::lock_guard lock(m_mutex);
    const Token t = m_next++;
    // hasReceiver tells an observer added without a receiver, which never expires, from one whose
    // QPointer has since gone null.
    m_entries[t] = Entry{name, QPointer<QObject>(receiver), receiver != nullptr, sender, std::move(handler)};
    if (receiver)
        QObject::connect(receiver, &QObject::destroyed, [this, t] { removeObserver(t); });
    return t;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(token);
}

void NotificationCenter::removeObserver(QObject *receiver, const QString &name)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.receiver == receiver && (name.isEmpty() || it->second.name == name))
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void NotificationCenter::post(const QString &name, const QObject *sender, const QVariantMap &userInfo)
{
    std::vector<Token> tokens;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[t, e] : m_entries)
            if (e.name == name)
                tokens.push_back(t);
    }
    const Notification n{name, sender, userInfo};
    for (Token t : tokens) {
        Handler h;
        {
            std::lock_guard lock(m_mutex);
            // Looked up again for each token, so an observer removed by an earlier handler of this
            // same post is not called.
            auto it = m_entries.find(t);
            if (it == m_entries.end())
                continue;
            if (it->second.hasReceiver && !it->second.receiver)
                continue;
            if (it->second.sender && it->second.sender != sender)
                continue;
            // The handler is copied out, so it stays valid even if its entry is erased while it
            // runs.
            h = it->second.handler;
        }
        h(n);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &[t, e] : m_entries)
        if (e.name == name && (!e.hasReceiver || e.receiver))
            ++n;
    return n;
}
