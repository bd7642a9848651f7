#pragma once

#include "net/CommenReturnData.h"
#include "net/models/TipOff.h"

#include <QDateTime>
#include <QImage>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

// The one form post of the app. BLOCKING: returns when the reply is complete, the connection
// failed, 10 s passed without data moving or the exchange's total limit (60 s) ran out; a reply
// past the JSON size limit counts as a failure. Call it on the network pool (Dispatch::network),
// never on the network pool that painting waits for, and take the result to the main thread.
//
// An instance sends one submission draft: its pictures in pieces, then the form (see
// request_SendTipOff_WithObj). Make a new one for every send.
class NetRequestUtils
{
public:
    // Posts `form` (texts or numbers, sent as their text form) URL-encoded in UTF-8 to `url` and
    // returns the reply parsed as JSON whatever the HTTP status, or nothing on any failure.
    static std::optional<QJsonValue> requestServerByPost(const QString &url, const QVariantMap &form);
    // The same post, but a reply whose status is not 200 counts as no reply: the lists that
    // replace their caches read through it, so an error page is never taken for content.
    static std::optional<QJsonValue> requestReplyByPost(const QString &url, const QVariantMap &form);

    // Whether the group's portal host is reachable now. Never blocks.
    static bool isConnectionAvailable();

    // The URL-encoded body of a form (UTF-8, every reserved character escaped).
    static QByteArray encodeForm(const QVariantMap &form);
    // The text form of a form value: texts as they are, numbers as decimal text.
    static QString formValueText(const QVariant &value);

    using Callback = std::function<void()>;
    // Encodes a picture as JPEG at a quality between 0.0 and 1.0.
    using JpegEncoder = std::function<QByteArray(const QImage &, double quality)>;

    NetRequestUtils();

    // Attempts per picture are counted in `uploadNum` and bounded by `maxUploadCount`: another
    // attempt is made while the raised counter stays below it, so 9 attempts at most.
    qint32 maxUploadCount = 10;
    qint32 uploadNum = 1;
    JpegEncoder jpegEncoder;

    // The send itself reports to the status bar and the flag holder, which sit above this layer:
    // request_SendTipOff_WithObj, uploadPickerImage and uploadImage are defined with them in
    // src/utils/NetRequestUtilsSend.cpp (callers link qiyu_utils).

    // Sends a draft and returns at once. Shows the sending text, uploads on the network pool
    // every picture not stored yet (new ones and those the last send gave up), posts the form
    // with the paths of all stored pictures, then on the main thread shows the outcome and
    // calls exactly one of the callbacks (either may be empty). When `context` is given and
    // gone by then, the callbacks are skipped; the outcome text is still shown.
    void request_SendTipOff_WithObj(const TipOffPtr &tipOff, Callback completion, Callback error,
                                    QObject *context = nullptr);

    // Uploads one picture of the draft (blocking) and records the outcome on it: its server
    // path and state 2, or state 3 when it was given up.
    void uploadPickerImage(const PickerImagePtr &picture, TipOff &tipOff);
    // Uploads one picture in pieces (blocking), trying again until it is stored or the attempts
    // run out. A stored picture's path is appended to the draft's `serverImages` and returned;
    // a given-up picture raises UserMgrInfo's failure count and gives nothing.
    std::optional<QString> uploadImage(const QImage &image, const QString &path, const QString &name, TipOff &tipOff);

    // The encoding that goes up: JPEG at full quality, once more at a quality that aims at
    // 1000 KB when the first is larger than that.
    QByteArray encodeForUpload(const QImage &image) const;
    // The name the pieces of one attempt share: prefix, "_", local time to the second. No stamp
    // is handed out twice, also across sends and starts: when this second's is taken, the
    // name gets the second after the last one handed out.
    static QString uploadFileName();
    static QString uploadFileName(const QDateTime &now);

    // Blocking form posts of a board submission and of a photo post; unset values are left out.
    static CommenReturnData request_AddTipOff(const std::optional<QString> &title, const std::optional<QString> &content,
                                              const std::optional<QString> &memo, const std::optional<QString> &tname,
                                              const QStringList &imgs, const std::optional<QString> &area,
                                              const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                              const QString &oauthToken);
    static CommenReturnData request_AddPhotograph(const std::optional<QString> &title, const std::optional<QString> &content,
                                                  const std::optional<QString> &memo, const std::optional<QString> &tname,
                                                  const QStringList &imgs, const std::optional<QString> &area,
                                                  const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                                  const QString &oauthToken, const std::optional<QString> &classid);

    // The outcome text of a send.
    static QString resultText(const std::optional<QString> &type, const std::optional<QString> &tipOffType,
                              bool withPictures, bool succeeded, int pictureCount, int failures);
    // The word a kind of submission goes by in the status texts; "" for other types.
    static QString kindWord(const std::optional<QString> &type);

    // The form post of a draft by its kind; nothing for a kind that has no server.
    static std::optional<CommenReturnData> postForm(const TipOff &tipOff, bool withPictures, const QString &token);

    // The next upload stamp ("yyyyMMddHHmmss"), never one handed out before; shared by every
    // upload that names its files by time.
    static QString nextUploadStamp(const QDateTime &now);

private:
    void uploadPictures(TipOff &tipOff, const QList<PickerImagePtr> &pictures);
};
