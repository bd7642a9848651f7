#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves the documents the app writes (articles, template pages) to the page engine from memory.
// The engine takes a document handed over as text (QWebEnginePage::setHtml) only up to 2 MB once
// percent-encoded, and shows a white page past that; served this way a document may be any size.
//
// Each document gets an address no page can guess, and only a load the app itself starts (one no
// page initiated: no picture, frame or fetch of any page) is answered, for as long as the app
// keeps the document. The scheme is secure, as the resources' own scheme is, so a document's
// policy and pictures behave as before; it is no local scheme (its documents read no local files),
// and pages cannot share it (no CORS, no service workers).
//
// A document keeps resolving its relative addresses against the base address its writer gives:
// it is served with a base element ahead of everything else in it, so the base holds before the
// document's own policy forbids any other.
class DocumentScheme : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static constexpr const char *kName = "qiyudoc";

    // Tells the engine of the scheme. Must come before the engine starts: the program calls it
    // before the application object; the first page profile calls it too, for test programs.
    static void registerScheme();

    explicit DocumentScheme(QObject *parent = nullptr);

    // A new address serving `html` with `base` as its base address (none when empty), until it is
    // withdrawn.
    QUrl serve(const QString &html, const QUrl &base);
    void withdraw(const QUrl &address);
    bool serves(const QUrl &address) const;

    // The document as served: UTF-8, with the base element in front of its content.
    static QByteArray document(const QString &html, const QUrl &base);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QString, QByteArray> m_documents; // by the address's path
};
