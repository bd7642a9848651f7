/*
 * Fills in this server's address in sample content and serves its pictures and small pages. baseOf
 * takes the address from the request's Host header, and withBase copies a JSON value, replacing
 * "{base}" with that address in every string at any depth while keeping keys as they are.
 * servePictures adds one route for each picture file present when it runs, and simplePage builds a
 * small HTML page with every text escaped.
 */
#include "server/DemoAssets.h"

#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace DemoAssets {

QString baseOf(const RecordedRequest &r)
{
    // Without a Host header the base is empty, so withBase then deletes "{base}" instead of
    // replacing it.
    const QString host = r.headers.value(QStringLiteral("host"));
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host;
}

QJsonValue withBase(const QJsonValue &v, const QString &base)
{
    if (v.isString())
        return QString(v.toString()).replace(QStringLiteral("{base}"), base);
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(withBase(e, base));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        // Only values are rewritten; a key that contains "{base}" is copied as it is.
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), withBase(it.value(), base));
        return out;
    }
    return v;
}

void servePictures(StandInServer &server, DemoContent &content, const QString &folder)
{
    const QDir dir(content.dir() + u'/' + folder + QStringLiteral("/pictures"));
    // The folder is listed once, at install time, so a file added later gets no route.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString relative = folder + QStringLiteral("/pictures/") + name;
        // Any name not ending in ".png" is served as JPEG.
        const QByteArray type = name.endsWith(QStringLiteral(".png")) ? "image/png" : "image/jpeg";
        server.onPath(QStringLiteral("/demo/pictures/") + folder + u'/' + name,
                      [&content, relative, type](const RecordedRequest &) {
                          // The file is read again on each request; a file removed since the
                          // listing answers 404 with an empty body.
                          const QByteArray bytes = content.rawFile(relative);
                          return bytes.isEmpty() ? StandInReply::raw("", "text/plain", 404)
                                                 : StandInReply::raw(bytes, type);
                      });
    }
}

QByteArray simplePage(const QString &title, const QStringList &paragraphs)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
                                  "</head><body style=\"font-family:sans-serif;margin:16px\"><h2>%1</h2>")
                       .arg(title.toHtmlEscaped());
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p>%1</p>").arg(p.toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    return html.toUtf8();
}

}
