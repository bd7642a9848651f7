#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The usage-analytics client. The desktop build sends nothing anywhere and writes no log: it
// keeps what the app told it in memory, which is also what tests read. A test installs its own
// instance (or a subclass) with setCurrent().
class Analytics
{
public:
    virtual ~Analytics() = default;

    static Analytics &current();
    // Installs `analytics` (not owned); nullptr goes back to the built-in recorder.
    static void setCurrent(Analytics *analytics);

    virtual void startWithAppkey(const QString &appKey);
    virtual void setAppVersion(const QString &version);
    virtual void event(const QString &eventId);
    // An event with a label (a city, a column name); recorded as the event plus its label.
    virtual void event(const QString &eventId, const QString &label);
    virtual void beginLogPageView(const QString &page);
    virtual void endLogPageView(const QString &page);

    bool started() const { return m_started; }
    QString appVersion() const { return m_version; }
    bool hasAppKey(const QString &key) const { return m_started && m_appKey == key; }
    QStringList events() const { return m_events; }
    int eventCount(const QString &eventId) const { return int(m_events.count(eventId)); }
    // "event:label" for every labelled event, in order.
    QStringList labelledEvents() const { return m_labelled; }
    QStringList pageEnds() const { return m_pageEnds; }
    // The labels sent with that event, in order.
    QStringList labels(const QString &eventId) const { return m_labels.value(eventId); }

private:
    bool m_started = false;
    QString m_appKey;
    QString m_version;
    QStringList m_events;
    QHash<QString, QStringList> m_labels;
    QStringList m_labelled;
    QStringList m_pageBegins;
    QStringList m_pageEnds;
};
