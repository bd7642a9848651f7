#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The Content-Security-Policy of an article page. The page may run only the scripts and inline
// handlers the app wrote into it, each allowed by its SHA-256; pictures and media may come from
// the web and the app's resources; nothing may be framed, posted or used as a base address.
class PageSecurityPolicy
{
public:
    // An inline script element's text, exactly as it stands between its tags.
    void allowScript(const QString &script);
    // An inline event handler's text, e.g. "onClickShare(0)".
    void allowHandler(const QString &handler);
    // Every inline script and on... attribute of a trusted page text (a template of the app).
    void allowInlineCodeOf(const QString &trustedHtml);

    QString policy() const;
    // The meta element carrying the policy.
    QString metaElement() const;

    static QString hashSource(const QString &code);

private:
    QSet<QString> m_seen;
    QStringList m_sources;
    bool m_handlers = false;
};
