/*
 * Supplies the photo-post parts of TemplateDetailScreen: fetching the post, its page and pictures,
 * like, report and comment requests, favourite writes, sharing fields and the comment list screen.
 * showNewsDetail fetches on the network queue and falls back to the stored copy when offline. It
 * hands the result to loaded on the main thread, which keeps it in m_post and calls itemShown.
 * Most later overrides read m_post.details and give empty values or nothing until a post is held.
 * The generation taken for each request lets loaded ignore answers to earlier requests.
 */
#include "detail/PhotographNewsDetailsController.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "detail/HandleNewsDetail.h"
#include "detail/PassValueDelegate.h"
#include "net/CommentPost.h"
#include "net/NetRequestUtils.h"
#include "net/PhotographManager.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "shell/ClassRegistry.h"
#include "utils/CommonFunc.h"

// Registers the class with ClassRegistry, as the comment list screen is made by name in
// commentList.
static const ClassRegistry::Registration<PhotographNewsDetailsController> registrationPhotographNewsDetailsController;

namespace {

// An absent text becomes an empty one.
QString photographText(const std::optional<QString> &t) { return t.value_or(QString()); }

std::optional<QString> photographPresent(const QString &t)
{
    // An empty key goes to the stores as absent rather than as empty text.
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The kind and type given to the favourites store, both when saving and when looking a favourite
// up.
const QString PhotographNormal = QStringLiteral("normal");

}

PhotographNewsDetailsController::PhotographNewsDetailsController(QObject *parent) : TemplateDetailScreen(parent) {}

QVariantMap PhotographNewsDetailsController::postForm() const
{
    return {
        {QStringLiteral("oauth_token"), Preferences::instance().string(QStringLiteral("token"))},
        {QStringLiteral("id"), newsid},
        // The post is asked for by its id alone.
        {QStringLiteral("classid"), QString()},
        {QStringLiteral("action"), QStringLiteral("get_news_content")},
        {QStringLiteral("mt"), QStringLiteral("1")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("DID"), DeviceIdentifiers::vendorId()},
        // What the server expects of this app, whatever the desktop it runs on.
        {QStringLiteral("OS"), QStringLiteral("IOS")},
    };
}

void PhotographNewsDetailsController::showNewsDetail()
{
    const quint64 generation = nextGeneration();
    // Keys, form and address are all read here on the main thread. The worker gets only copies.
    const auto classKey = photographPresent(classId), newsKey = photographPresent(newsid);
    const QVariantMap form = postForm();
    const QString url = AppConfig::instance().contentScriptUrl();
    // The worker holds only a guarded pointer, so a screen closed in the meantime gets no call.
    QPointer<PhotographNewsDetailsController> self(this);
    Dispatch::network([self, generation, classKey, newsKey, form, url] {
        if (!NetRequestUtils::isConnectionAvailable()) {
            // Offline: the copy kept from the first load, or an empty page without a word.
            const auto copy = NewsDetailDao::getNewsDetailByClassid(classKey, newsKey);
            // With no stored copy the screen stays empty and shows no notice.
            if (!copy)
                return;
            const NewsContentReply post = NewsContentReply::fromStoredCopy(*copy);
            Dispatch::main([self, generation, post] {
                if (self)
                    self->loaded(generation, post, false, QString());
            });
            return;
        }
        const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(url, form);
        NewsContentReply post = NewsContentReply::fromReply(reply);
        // No reply, a refusal or an answer without the post: the reader is told.
        const bool refused = !post.accepted || !post.details;
        // The post is saved once. An existing copy under the same keys is kept, not overwritten.
        if (post.accepted && post.data && !NewsDetailDao::getNewsDetailByClassid(classKey, newsKey))
            NewsDetailDao::saveNewsDetail(*post.data, classKey, newsKey);
        // Read for every reply, but loaded shows it only when the reply was refused.
        const QString message = JsonView(reply).text(QStringLiteral("message"));
        Dispatch::main([self, generation, post, refused, message] {
            if (self)
                self->loaded(generation, post, refused, message);
        });
    });
}

void PhotographNewsDetailsController::loaded(quint64 generation, const NewsContentReply &post, bool refused,
                                             const QString &message)
{
    // An answer to a request made before the latest one is dropped.
    if (!isCurrent(generation))
        return;
    if (refused) {
        showLoadRefused(message);
        return;
    }
    // An accepted post without details leaves the screen as it was.
    if (!post.details)
        return;
    m_post = post;
    itemShown();
}

QString PhotographNewsDetailsController::pageHtml(double scale) const
{
    // Passes null when no post is held.
    return HandleNewsDetail::getHTMLDetailForPhotograph(m_post.details ? &*m_post.details : nullptr, true, scale);
}

QStringList PhotographNewsDetailsController::pagePictures() const
{
    QStringList out;
    // One entry per picture of the post, in order. A picture with no address gives an empty entry,
    // which the base screen skips because browserSkipsEmptyPictures is true.
    if (m_post.details)
        for (const NewsDetailImageModel &picture : m_post.details->IMG)
            out << photographText(picture.url);
    return out;
}

std::optional<QString> PhotographNewsDetailsController::likeCount() const
{
    return m_post.details ? m_post.details->support : std::nullopt;
}

void PhotographNewsDetailsController::setLikeCount(const QString &count)
{
    // Only the held model changes. The feed sees the new count through passValue when the screen
    // goes off screen.
    if (m_post.details)
        m_post.details->support = count;
}

TemplateDetailScreen::Post PhotographNewsDetailsController::likePost() const
{
    // The id is copied into the request, so the request runs on the worker without touching the
    // screen.
    return [id = photographPresent(newsid)] { return PhotographManager().likePhotographDetail(id, std::nullopt); };
}

void PhotographNewsDetailsController::recordLike()
{
    // Stores the like under the post and channel keys, with an empty third value.
    PhotographDao::savePhotographZan(photographPresent(newsid), photographPresent(classId), QString());
}

TemplateDetailScreen::Post PhotographNewsDetailsController::reportPost() const
{
    return [id = photographPresent(newsid)] { return PhotographManager().reportPhotographDetail(id, std::nullopt); };
}

std::function<TemplateDetailScreen::Post(const QString &)> PhotographNewsDetailsController::commentPost() const
{
    // The draft is built later, when the text is sent. The guarded pointer covers a screen closed
    // before then.
    QPointer<const PhotographNewsDetailsController> self(this);
    return [self](const QString &text) -> Post {
        CommentDraft draft;
        // With no screen or no post, the draft carries only its text.
        if (self && self->m_post.details) {
            draft.tid = self->m_post.details->ID;
            draft.classid = self->m_post.details->ClassID;
        }
        draft.content = text;
        // Built here: the device id and the reader's city are read on the main thread.
        const QVariantMap form = CommentPost::form(CommentPoster::PhotographDetail, draft);
        // Only the send runs off the main thread.
        return [form] { return CommentPost::send(form); };
    };
}

bool PhotographNewsDetailsController::storedAsFavourite() const
{
    // True when a favourite is stored under these keys with the photo-post kind.
    return NewsDetailCollectDao::getNewsDetailByClassid(photographPresent(classId), photographPresent(newsid),
                                                        PhotographNormal)
        .has_value();
}

std::function<bool()> PhotographNewsDetailsController::favouriteWrite(bool removing) const
{
    // Keys are copied, because the write runs on another thread after this returns.
    const QString classKey = classId, newsKey = newsid;
    if (removing)
        return [classKey, newsKey] { return NewsDetailCollectDao::deleteNewsDetailByClassid(classKey, newsKey); };
    // The post as it came, from a reply or from the offline copy: the favourites list shows
    // only favourites that carry it.
    const QJsonValue data = m_post.data ? QJsonValue(*m_post.data) : QJsonValue();
    return [data, classKey, newsKey] {
        return NewsDetailCollectDao::saveNewsDetail(data, classKey, newsKey, PhotographNormal, PhotographNormal,
                                                    QString(), QString());
    };
}

ViewController *PhotographNewsDetailsController::commentList() const
{
    // Made by class name. When the registry cannot make it, no screen is pushed.
    ViewController *list = ClassRegistry::create(QStringLiteral("Zorvzixunpinglun"));
    if (!list)
        return nullptr;
    // Needs a loaded post: entryCommentListAction checks hasItem before it calls this.
    const NewsDetailsModel &d = *m_post.details;
    list->setProperty("Titlename", photographText(d.title));
    list->setProperty("Id", photographText(d.ID));
    list->setProperty("classid", photographText(d.ClassID));
    // The list gets this screen as its delegate. The const_cast is needed because the override is
    // const.
    list->setProperty("delegate", QVariant::fromValue<QObject *>(const_cast<PhotographNewsDetailsController *>(this)));
    list->setProperty("newsType", QStringLiteral("200"));
    list->setProperty("pushType", QStringLiteral("2"));
    return list;
}

QString PhotographNewsDetailsController::shareBody() const
{
    // Content is stored as base64. Text that does not decode gives an empty share body.
    return m_post.details ? CommonFunc::textFromBase64String(photographText(m_post.details->Content)).value_or(QString())
                          : QString();
}

QString PhotographNewsDetailsController::shareUrl() const
{
    return m_post.details ? photographText(m_post.details->Url) : QString();
}

QString PhotographNewsDetailsController::shareTitle() const
{
    return m_post.details ? photographText(m_post.details->title) : QString();
}

QString PhotographNewsDetailsController::sharePicture() const
{
    return m_post.details ? photographText(m_post.details->pic) : QString();
}

void PhotographNewsDetailsController::viewWillDisappear(bool)
{
    // The feed shows the like count the reader left.
    auto *feed = dynamic_cast<PassValueDelegate *>(m_delegate.data());
    if (feed && m_post.details)
        feed->passValue(*m_post.details);
}
