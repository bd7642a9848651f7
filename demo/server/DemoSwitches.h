#pragma once

#include <QJsonValue>
#include <QString>

class DemoContent;
class StandInServer;

// Switches tests flip on the stand-in's operations, and the small helpers the operation files
// share.
namespace DemoSwitches {

// The next `times` requests of `operation` (an op or action name) are refused as the server
// refuses them ({"statecode":0,...} or the operation's own refusal).
void refuseNext(DemoContent &content, const QString &operation, int times = 1);
// True (and one refusal used up) when the operation is to refuse this request.
bool takeRefusal(DemoContent &content, const QString &operation);

// Sample content names pictures of the stand-in itself as "{{base}}/..."; this puts in the
// running server's address.
QJsonValue withBase(const QJsonValue &value, const QString &base);

// Serves every file of a content folder (e.g. "photograph/pics") at "/demo/<folder>/<name>".
void servePictures(StandInServer &server, DemoContent &content, const QString &folder);

}
