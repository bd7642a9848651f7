#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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

// A gzip stream of `bytes` zero bytes (rounded to whole back-references), about a thousandth of
// that size: one long deflate block of maximal matches, written directly so that nothing of the
// unpacked size is ever held. The trailer carries the true CRC and length.
QByteArray gzipOfZeros(qint64 bytes);

// Entries a broken server sends in place of a list's rows: every kind of wrong value under the
// given keys (null, a number for a text, a list, an object, an empty text), one entry per kind,
// plus a null and a bare number where an object belongs.
QJsonArray junkEntries(const QStringList &keys);
// A list of `count` copies of `entry`, the `ID`-like key `idKey` numbered from 1.
QJsonArray manyEntries(const QJsonObject &entry, const QString &idKey, int count);

// `body` (a JSON reply) with every text member named in `keys`, at any depth, grown by a run of
// Chinese text: as long as a reply of `budgetBytes` (UTF-8) allows, shared alike, and at most
// `maxChars` each. What is not JSON comes back as it was.
QByteArray swollenTexts(const QByteArray &body, const QStringList &keys, qint64 budgetBytes, qsizetype maxChars);

// Serves every file of a content folder (e.g. "photograph/pics") at "/demo/<folder>/<name>".
void servePictures(StandInServer &server, DemoContent &content, const QString &folder);

}
