// The send of a submission draft: pictures up in pieces on the network pool, then the form,
// then the outcome on the main thread. It lives here, above the network layer, because it
// reports to the status bar and counts given-up pictures in the flag holder.
#include "net/NetRequestUtils.h"

#include "net/ChunkedUpload.h"
#include "net/SignInState.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "utils/Feedback.h"
#include "utils/UserMgrInfo.h"

#include <QPointer>

std::optional<QString> NetRequestUtils::uploadImage(const QImage &image, const QString &path, const QString &name,
                                                    TipOff &tipOff)
{
    // The path and name are carried along for the caller; they do not change the request.
    Q_UNUSED(path);
    Q_UNUSED(name);
    const bool photoPost = tipOff.type == QLatin1String("100");
    for (;;) {
        const QByteArray encoding = encodeForUpload(image);
        const QString fileName = uploadFileName();
        std::optional<QJsonValue> remembered;
        // Every piece goes up whatever became of the earlier ones; the last path reported wins.
        for (const ChunkedUpload::Piece &piece : ChunkedUpload::pieces(encoding.size())) {
            const HttpResponse response = HttpTransport::perform(ChunkedUpload::pieceRequest(
                ChunkedUpload::pieceUrl(photoPost, fileName, piece.start), encoding.mid(piece.start, piece.length)));
            if (!response.ok)
                continue;
            if (auto reported = ChunkedUpload::reportedPath(response.body))
                remembered = std::move(reported);
        }
        if (const auto stored = ChunkedUpload::storedPathText(remembered)) {
            tipOff.serverImages.append(*stored);
            uploadNum = 1;
            return stored;
        }
        ++uploadNum;
        if (uploadNum < maxUploadCount)
            continue;
        uploadNum = 1;
        ++UserMgrInfo::instance()->failureCount;
        return std::nullopt;
    }
}

void NetRequestUtils::uploadPickerImage(const PickerImagePtr &picture, TipOff &tipOff)
{
    const auto stored = uploadImage(picture->image, QString(), QStringLiteral("image"), tipOff);
    if (stored) {
        picture->imageStr = *stored;
        picture->uploadState = PickerImage::Uploaded;
    } else {
        picture->uploadState = PickerImage::Failed;
    }
}

void NetRequestUtils::uploadPictures(TipOff &tipOff, const QList<PickerImagePtr> &pictures)
{
    // Every stored picture goes into the form, also those an earlier send of the draft stored;
    // pictures that send gave up are tried again.
    tipOff.serverImages.clear();
    for (const PickerImagePtr &picture : pictures) {
        const qint64 state = picture->uploadState.load();
        if (state == PickerImage::Uploaded) {
            tipOff.serverImages.append(picture->imageStr);
        } else if (state == PickerImage::NotSent || state == PickerImage::Failed) {
            picture->uploadState = PickerImage::Uploading;
            uploadPickerImage(picture, tipOff);
        }
    }
}

void NetRequestUtils::request_SendTipOff_WithObj(const TipOffPtr &tipOff, Callback completion, Callback error,
                                                 QObject *context)
{
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    std::atomic<qint32> &failures = UserMgrInfo::instance()->failureCount;
    if (!tipOff) {
        Dispatch::main([hasContext, guard, error] {
            if (error && !(hasContext && !guard))
                error();
        });
        return;
    }

    const QString token = SignInState::token();
    const QList<PickerImagePtr> pictures = tipOff->pickerImages;
    const bool withPictures = !pictures.isEmpty();
    if (withPictures)
        failures = 0;
    const QString word = kindWord(tipOff->type);
    if (!word.isEmpty())
        Feedback::showStatusBarQueryStr(QStringLiteral("正在发送") + word);

    // On the main thread: the outcome text whatever became of the caller, then one callback.
    auto finish = [=, &failures](const std::optional<CommenReturnData> &result) {
        const bool succeeded = result && result->succeeded();
        const QString text =
            resultText(tipOff->type, tipOff->tipOffType, withPictures, succeeded, int(pictures.size()), failures.load());
        // A failure must never look like a success: it takes the error style.
        if (succeeded)
            Feedback::showStatusBarSuccessStr(text);
        else
            Feedback::showStatusBarFailureStr(text);
        if (!(hasContext && !guard)) {
            const Callback &callback = succeeded ? completion : error;
            if (callback)
                callback();
        }
        failures = 0;
    };
    auto post = [=] {
        const auto result = postForm(*tipOff, withPictures, token);
        Dispatch::main([=] { finish(result); });
    };
    if (!withPictures) {
        // Paths of pictures the reader has since removed do not belong to this send.
        tipOff->serverImages.clear();
        Dispatch::network(post);
        return;
    }
    // The send works on its own copy of the counters, so the caller may drop this object at once.
    auto job = std::make_shared<NetRequestUtils>(*this);
    Dispatch::network([=] {
        job->uploadPictures(*tipOff, pictures);
        Dispatch::main([=] { Dispatch::network(post); });
    });
}
