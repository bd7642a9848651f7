#pragma once

#include <QJsonValue>
#include <QString>

class DemoContent;
class StandInServer;
struct RecordedRequest;

// Pictures and small web pages of the sample content. Content files write "{base}" where an
// address of this server belongs, so the same files work on any port.
namespace DemoAssets {
// "http://host:port" as the request reached the server.
QString baseOf(const RecordedRequest &r);
// A copy of `v` with "{base}" replaced in every text.
QJsonValue withBase(const QJsonValue &v, const QString &base);
// Serves each file of <content>/<folder>/pictures at /demo/pictures/<folder>/<file name>.
void servePictures(StandInServer &server, DemoContent &content, const QString &folder);
// A plain page with a heading and paragraphs, escaped.
QByteArray simplePage(const QString &title, const QStringList &paragraphs);
}
