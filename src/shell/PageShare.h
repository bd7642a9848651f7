#pragma once

#include "platform/controllers/ShareSheet.h"

#include <QImage>
#include <QSize>
#include <QJsonValue>
#include <QString>

#include <functional>

class QObject;
class QWidget;

// The share sheet as the web page screens open it for their pages.
namespace PageShare {
constexpr int PictureTimeoutMs = 10000;

// What a page hands over to share: share_title, share_des, share_img and share_url.
struct Fields {
    QString title, des, img, url;
};
// The fields of a page's message: a JSON object, or a text holding one. Missing fields (or a
// message that is no object) read as empty texts.
Fields parse(const QJsonValue &data);

// The share text: body, then the address and the paper's signature, each once.
QString text(const QString &body, const QString &address);
// A page's description as plain text: "&nbsp;" dropped, the curly-quote entities made straight
// quotes, then every "<...>" stretch removed.
QString cleanBody(const QString &body);
// The share text of an article: its decoded body cleaned as cleanBody does (line breaks and tabs
// removed first unless kept), cut to its first ArticleTextLimit characters (or UTF-16 units, never
// half of a pair), then the address and the paper's signature.
constexpr int ArticleTextLimit = 95;
enum class LineBreaks { Keep, Remove };
enum class Cut { Characters, Utf16Units };
QString articleText(const QString &body, const QString &address, LineBreaks breaks, Cut cut = Cut::Characters);
// The app's own picture, shared when the page names none.
QImage appPicture();
// The services show a share's picture small beside its text: a picture from a page is decoded to
// fit this box (pixels), however large it came.
constexpr QSize PictureBox{300, 300};
// Loads a share picture, decoded for PictureBox; `done` gets a null image when it does not come,
// and is not called once `context` is gone.
void loadPicture(const QString &address, QObject *context, std::function<void(const QImage &picture)> done);

// Shows the sheet over `host`'s window once its picture is settled: the app's picture when
// `pictureUrl` is empty, else the one downloaded from it, or none when the download fails or takes
// longer than PictureTimeoutMs. `shown` runs right after the sheet appeared. Nothing happens once
// `host` is gone.
void present(QWidget *host, ShareSheet::Content content, const QString &pictureUrl,
             std::function<void()> shown = {});
}
