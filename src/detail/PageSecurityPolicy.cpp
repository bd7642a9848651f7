/*
 * Gathers the SHA-256 sources of a page's inline scripts and handlers, then writes them into a
 * Content-Security-Policy text and its meta element. All allow calls must come before policy() or
 * metaElement(), which read only what has been gathered so far.
 */
#include "detail/PageSecurityPolicy.h"

#include <QCryptographicHash>
#include <QRegularExpression>

QString PageSecurityPolicy::hashSource(const QString &code)
{
    const QByteArray digest = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
    // Gives the form 'sha256-<base64 of the digest>' over the UTF-8 bytes of the exact inline
    // text, so one changed character gives another source.
    return QStringLiteral("'sha256-") + QString::fromLatin1(digest.toBase64()) + u'\'';
}

void PageSecurityPolicy::allowScript(const QString &script)
{
    const QString source = hashSource(script);
    // The set drops repeats, while the list keeps first-seen order, so the same page gives the
    // same policy text.
    if (!m_seen.contains(source)) {
        m_seen.insert(source);
        m_sources.append(source);
    }
}

void PageSecurityPolicy::allowHandler(const QString &handler)
{
    // Any handler turns on 'unsafe-hashes', which a policy needs before a hash may match an
    // attribute handler and not only a script element.
    m_handlers = true;
    allowScript(handler);
}

void PageSecurityPolicy::allowInlineCodeOf(const QString &trustedHtml)
{
    // The lazy match takes each script element on its own, even across line breaks.
    static const QRegularExpression script(QStringLiteral("<script[^>]*>(.*?)</script>"),
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::CaseInsensitiveOption);
    // Only double-quoted on... attributes are picked up, and their text is hashed as it stands
    // between the quotes.
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]+\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = script.globalMatch(trustedHtml); it.hasNext();)
        allowScript(it.next().captured(1));
    for (auto it = handler.globalMatch(trustedHtml); it.hasNext();)
        allowHandler(it.next().captured(1));
}

QString PageSecurityPolicy::policy() const
{
    // With nothing allowed, the list is 'none', so no script runs on the page.
    QString scripts = m_sources.isEmpty() ? QStringLiteral("'none'") : m_sources.join(u' ');
    if (m_handlers)
        scripts.prepend(QStringLiteral("'unsafe-hashes' "));
    return QStringLiteral("default-src 'none'; script-src ") + scripts
           + QStringLiteral("; style-src 'unsafe-inline'; img-src 'self' qrc: file: http: https: data:;"
                            " media-src 'self' qrc: file: http: https:; frame-src qiyubridge:;"
                            " base-uri 'none'; form-action 'none'");
}

QString PageSecurityPolicy::metaElement() const
{
    return QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") + policy() + QStringLiteral("\"/>");
}
