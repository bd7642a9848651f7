#pragma once

#include "server/StandInServer.h"

#include <QByteArray>
#include <QString>

class DemoContent;

// The pictures sent up in pieces (board submissions and photo posts), kept in memory. Each
// piece names its file and offset in the query; the pieces are joined by name and offset and
// the stored picture is served back at the path the reply names.
namespace UploadStore {

// Takes one piece (the older board interface sends no token: `needsToken` false). Replies {"status":"1","imgPath":...} (the board) or with a numeric status
// (the content script) when stored, {"status":"0",...} when refused.
StandInReply receivePiece(StandInServer &server, DemoContent &content, const RecordedRequest &request,
                          const QString &folder, bool numericStatus, bool needsToken = true);

// Refuses every piece of every upload of one picture, told by its encoding: an upload whose
// piece at offset 0 begins with `leading` is refused, that piece and the later ones of its name,
// whatever the name and however often the picture is sent again. Empty bytes refuse nothing.
void refusePicture(DemoContent &content, const QByteArray &leading);

// The bytes stored under an upload's file name; empty when nothing came.
QByteArray file(const DemoContent &content, const QString &fileName);
// The path a stored file is served at.
QString storedPath(const QString &folder, const QString &fileName);

}
