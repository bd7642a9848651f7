/*
 * Prepares share-sheet content for pages and articles. parse reads a page's share fields;
 * cleanBody and articleText turn article markup into capped plain text; text appends the address
 * and a fixed sign-off. present opens the sheet at once with the app's picture when no picture
 * address is given. Otherwise it waits for the picture download or a time-out, whichever comes
 * first.
 */
#include "shell/PageShare.h"

#include "platform/core/JsonView.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Images.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <memory>

namespace PageShare {

Fields parse(const QJsonValue &data)
{
    // data may be an object or a string holding JSON; a string that does not parse gives an empty
    // object, so all fields are read from nothing.
    QJsonObject object = data.toObject();
    if (data.isString())
        object = QJsonDocument::fromJson(data.toString().toUtf8()).object();
    const JsonView v(object);
    return {v.text(QStringLiteral("share_title")), v.text(QStringLiteral("share_des")),
            v.text(QStringLiteral("share_img")), v.text(QStringLiteral("share_url"))};
}

QString text(const QString &body, const QString &address)
{
    // For example, body "abc" and address "u" give "abc  u  分享自@鹭洲晨刊".
    return body + QStringLiteral("  ") + address + QStringLiteral("  分享自@鹭洲晨刊");
}

QString cleanBody(const QString &body)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString out = body;
    // Entities are handled first, then tags; for example, "<p>&ldquo;Hi&rdquo;&nbsp;</p>" becomes
    // "\"Hi\"". &nbsp; is dropped, not turned into a space.
    out.remove(QStringLiteral("&nbsp;"));
    out.replace(QStringLiteral("&ldquo;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&rdquo;"), QStringLiteral("\""));
    out.remove(tag);
    return out;
}

QString articleText(const QString &body, const QString &address, LineBreaks breaks, Cut cut)
{
    QString cleaned = body;
    // Line breaks and tabs are removed without adding spaces, so the words on either side of them
    // join.
    if (breaks == LineBreaks::Remove) {
        cleaned.remove(QLatin1Char('\r'));
        cleaned.remove(QLatin1Char('\n'));
        cleaned.remove(QLatin1Char('\t'));
    }
    cleaned = cleanBody(cleaned);
    if (cut == Cut::Utf16Units) {
        if (cleaned.size() > ArticleTextLimit) {
            // A pair split at the limit goes whole, so no half character is shared.
            const bool splitsPair = cleaned.at(ArticleTextLimit - 1).isHighSurrogate();
            cleaned.truncate(splitsPair ? ArticleTextLimit - 1 : ArticleTextLimit);
        }
        return text(cleaned, address);
    }
    // Characters, not UTF-16 units: a picture character outside the basic plane stays whole.
    const QList<uint> characters = cleaned.toUcs4();
    // Here the cap counts code points, while the branch above counts UTF-16 units.
    if (characters.size() > ArticleTextLimit)
        cleaned = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), ArticleTextLimit);
    return text(cleaned, address);
}

QImage appPicture() { return Images::named(QStringLiteral("114-114.png")).toImage(); }

void loadPicture(const QString &address, QObject *context, std::function<void(const QImage &picture)> done)
{
    ImageDownloader::instance().load(QUrl(address), ImageDownloader::Target::fitting(PictureBox), context, std::move(done));
}

void present(QWidget *host, ShareSheet::Content content, const QString &pictureUrl, std::function<void()> shown)
{
    if (!host)
        return;
    if (pictureUrl.isEmpty()) {
        content.image = appPicture();
        ShareSheet::show(content, host);
        if (shown)
            shown();
        return;
    }
    // Whichever comes first, the picture or the time-out, opens the sheet; the other does nothing.
    struct Pending {
        ShareSheet::Content content;
        std::function<void()> shown;
        Scheduler::TaskId timeout = 0;
        bool settled = false;
    };
    // Pending is shared by the time-out and the download callback; the settled flag makes
    // whichever arrives later return.
    auto pending = std::make_shared<Pending>(Pending{std::move(content), std::move(shown)});
    QPointer<QWidget> target(host);
    auto open = [pending, target](const QImage &image) {
        // If the host is destroyed before either arrives, no sheet opens and shown is never
        // called.
        if (pending->settled || !target)
            return;
        pending->settled = true;
        Scheduler::current().cancel(pending->timeout);
        pending->content.image = image;
        ShareSheet::show(pending->content, target);
        if (pending->shown)
            pending->shown();
    };
    // The time-out opens the sheet with an empty image. It is scheduled before the download
    // starts, so timeout already holds its id whenever open cancels it.
    pending->timeout = Scheduler::current().schedule(PictureTimeoutMs, host, [open] { open(QImage()); });
    loadPicture(pictureUrl, host, open);
}

}
