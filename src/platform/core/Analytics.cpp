/*
 * Keeps every analytics call in memory for tests to read back. current() returns the instance
 * installed with setCurrent(), or else a built-in one. The recording methods only append.
 */
#include "platform/core/Analytics.h"

namespace {
Analytics *g_currentAnalytics = nullptr;
}

Analytics &Analytics::current()
{
    static Analytics builtIn;
    return g_currentAnalytics ? *g_currentAnalytics : builtIn;
}

void Analytics::setCurrent(Analytics *analytics) { g_currentAnalytics = analytics; }

void Analytics::startWithAppkey(const QString &appKey)
{
    m_started = true;
    m_appKey = appKey;
}

void Analytics::setAppVersion(const QString &version) { m_version = version; }

void Analytics::event(const QString &eventId) { m_events << eventId; }

void Analytics::event(const QString &eventId, const QString &label)
{
    m_events << eventId;
    m_labels[eventId] << label;
    // A labelled call adds to three records: the plain event list, the label list for that id, and
    // the joined "id:label" list.
    m_labelled << eventId + QLatin1Char(':') + label;
}

void Analytics::beginLogPageView(const QString &page) { m_pageBegins << page; }

void Analytics::endLogPageView(const QString &page) { m_pageEnds << page; }
