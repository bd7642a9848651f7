#include "platform/pageengine/DocumentScheme.h"

#include <QBuffer>
#include <QUuid>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// Where an element may go ahead of all of the document's own: past leading blanks, comments and
// the document type, which an element before it would undo (the page would fall back to quirks).
qsizetype contentStart(QStringView html)
{
    qsizetype at = 0;
    for (;;) {
        while (at < html.size() && (html[at].isSpace() || html[at] == QChar(0xFEFF)))
            ++at;
        const QStringView rest = html.mid(at);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", at + 4);
            if (end < 0)
                return at;
            at = end + 3;
        } else if (rest.startsWith(u"<!doctype", Qt::CaseInsensitive) || rest.startsWith(u"<?")) {
            const qsizetype end = html.indexOf(u'>', at);
            if (end < 0)
                return at;
            at = end + 1;
        } else {
            return at;
        }
    }
}

}

void DocumentScheme::registerScheme()
{
    if (!QWebEngineUrlScheme::schemeByName(kName).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(kName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

DocumentScheme::DocumentScheme(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

QByteArray DocumentScheme::document(const QString &html, const QUrl &base)
{
    if (base.isEmpty())
        return html.toUtf8();
    const qsizetype at = contentStart(html);
    const QString element = QStringLiteral("<base href=\"")
                            + base.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
    QByteArray out;
    out.reserve(html.size() * 3 + element.size());
    out += QStringView(html).left(at).toUtf8();
    out += element.toUtf8();
    out += QStringView(html).mid(at).toUtf8();
    return out;
}

QUrl DocumentScheme::serve(const QString &html, const QUrl &base)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_documents.insert(name, document(html, base));
    return QUrl(QString::fromLatin1(kName) + u':' + name);
}

void DocumentScheme::withdraw(const QUrl &address)
{
    if (address.scheme() == QLatin1String(kName))
        m_documents.remove(address.path());
}

bool DocumentScheme::serves(const QUrl &address) const
{
    return address.scheme() == QLatin1String(kName) && m_documents.contains(address.path());
}

void DocumentScheme::requestStarted(QWebEngineUrlRequestJob *job)
{
    // A request a page makes names the page as its initiator; the app's own loads name none.
    const auto it = m_documents.constFind(job->requestUrl().path());
    if (!job->initiator().isEmpty() || job->requestMethod() != QByteArrayLiteral("GET") || it == m_documents.cend()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The engine reads the buffer on its own thread; the bytes are shared, and never written.
    auto *body = new QBuffer(job);
    body->setData(*it);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
}
