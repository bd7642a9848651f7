/*
 * Shows a complaint or politics item in the template detail screen. The item is fetched with a
 * view form from the board script, or read from a stored copy when offline, and loaded() fills the
 * model, the picture list and the comment count once. The like, report and comment actions are
 * handed to the template as posts that capture the item id and kind by value, so they can run off
 * the main thread. Favourites are written and then read back to check the result. Each load
 * carries a generation number, so answers of an older load are dropped.
 */
#include "detail/ComplainsNewsDetailsController.h"

#include "DBHelper/ComplainDetailDao.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "detail/HandleNewsDetail.h"
#include "net/NetRequestUtils.h"
#include "net/PoliticsManager.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Button.h"
#include "shell/ClassRegistry.h"
#include "utils/UserMgrInfo.h"

static const ClassRegistry::Registration<ComplainsNewsDetailsController> registrationComplainsNewsDetailsController;

namespace {

QString complainText(const std::optional<QString> &t) { return t.value_or(QString()); }

std::optional<QString> complainPresent(const QString &t)
{
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}

ComplainsNewsDetailsController::ComplainsNewsDetailsController(QObject *parent) : TemplateDetailScreen(parent) {}

void ComplainsNewsDetailsController::viewDidLoad()
{
    TemplateDetailScreen::viewDidLoad();
    // The count shows zero until loaded() sets the item's own comment count.
    if (Button *count = entryCommentListBtn()) {
        count->setTitle(QStringLiteral("0评"));
        Accessible::setName(count, QStringLiteral("评论，0 条"));
    }
}

std::optional<QString> ComplainsNewsDetailsController::itemKind() const
{
    // The screen's own isNews takes precedence over the one in the loaded item.
    if (isNews)
        return isNews;
    return m_details ? m_details->isNews : std::nullopt;
}

QVariantMap ComplainsNewsDetailsController::viewForm() const
{
    QVariantMap form = PoliticsManager::commonForm(QStringLiteral("view"));
    RequestFields::putWhenSet(form, QStringLiteral("isNews"), isNews);
    // An empty newsid leaves the id out of the form rather than sending an empty value.
    RequestFields::putWhenSet(form, QStringLiteral("id"), complainPresent(newsid));
    form.insert(QStringLiteral("mt"), QStringLiteral("1"));
    form.insert(QStringLiteral("DID"), DeviceIdentifiers::vendorId());
    // What the server expects of this app, whatever the desktop it runs on.
    form.insert(QStringLiteral("OS"), QStringLiteral("IOS"));
    return form;
}

void ComplainsNewsDetailsController::showNewsDetail()
{
    // The generation is taken before the request goes out, so isCurrent in loaded() can tell this
    // load from any later one.
    const quint64 generation = nextGeneration();
    const auto newsKey = complainPresent(newsid);
    const QVariantMap form = viewForm();
    const QString url = AppConfig::instance().boardScriptUrl();
    QPointer<ComplainsNewsDetailsController> self(this);
    Dispatch::network([self, generation, newsKey, form, url] {
        if (!NetRequestUtils::isConnectionAvailable()) {
            // Offline: the copy of the first accepted load, or an empty page without a word.
            const auto copy = ComplainDetailDao::getComplainDetailByNewsid(QString(), newsKey);
            // With no stored copy nothing reaches the main thread, so the screen stays as it was
            // and no notice shows.
            if (!copy)
                return;
            Dispatch::main([self, generation, copy] {
                if (self)
                    self->loaded(generation, copy, false, QString());
            });
            return;
        }
        const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(url, form);
        const JsonView r(reply);
        std::optional<QJsonObject> data;
        if (r.succeeded() && r["data"].isObject()) {
            data = r.object(QStringLiteral("data"));
            // Only the first accepted answer is stored; a later one leaves the copy as it was, so
            // the offline page shows that first version.
            if (!ComplainDetailDao::getComplainDetailByNewsid(QString(), newsKey))
                ComplainDetailDao::saveComplainDetail(*data, QString(), newsKey);
        }
        // No reply, a refusal or an answer without the item: the reader is told.
        const bool refused = !data;
        // The message is read even on success; loaded() uses it only when the load was refused.
        const QString message = r.text(QStringLiteral("message"));
        Dispatch::main([self, generation, data, refused, message] {
            if (self)
                self->loaded(generation, data, refused, message);
        });
    });
}

void ComplainsNewsDetailsController::loaded(quint64 generation, const std::optional<QJsonObject> &data, bool refused,
                                            const QString &message)
{
    // A reply to a load that a newer showNewsDetail call has replaced is dropped here.
    if (!isCurrent(generation))
        return;
    if (refused) {
        showLoadRefused(message);
        return;
    }
    // Filled once: a later answer of the same screen changes nothing.
    if (!data || m_details)
        return;
    m_detailDict = data;
    m_details = ModelMapper::fromJson<ComplainsDetailModel>(*data);
    // Pictures run in order: the item's own first, then each official reply's pictures in reply
    // order. pagePictures gives their addresses in the same order.
    m_imageArray = m_details->imgs;
    for (const OfficialReplyItem &reply : m_details->offical)
        m_imageArray += reply.imgs;
    itemShown();
    if (Button *count = entryCommentListBtn()) {
        count->setTitle(complainText(m_details->cmts_num) + QStringLiteral("评"));
        Accessible::setName(count, QStringLiteral("评论，%1 条").arg(complainText(m_details->cmts_num)));
    }
}

QString ComplainsNewsDetailsController::pageHtml(double scale) const
{
    // Before the item has loaded, the HTML builder gets a null item.
    return HandleNewsDetail::getHTMLDetailForComplain(m_details ? &*m_details : nullptr, m_imageArray, true, scale);
}

QStringList ComplainsNewsDetailsController::pagePictures() const
{
    QStringList out;
    for (const NewsDetailImageModel &picture : m_imageArray)
        out << complainText(picture.url);
    return out;
}

std::optional<QString> ComplainsNewsDetailsController::likeCount() const
{
    return m_details ? m_details->zan : std::nullopt;
}

void ComplainsNewsDetailsController::setLikeCount(const QString &count)
{
    if (m_details)
        m_details->zan = count;
}

TemplateDetailScreen::Post ComplainsNewsDetailsController::likePost() const
{
    // The id and kind are copied now, so the post can run on another thread even after the screen
    // is gone.
    return [id = complainPresent(newsid), kind = itemKind()] { return PoliticsManager().likePoliticsDetail(id, kind); };
}

void ComplainsNewsDetailsController::recordLike()
{
    PoliticsDetailDao::savePoliticsZan(complainPresent(newsid), itemKind());
}

TemplateDetailScreen::Post ComplainsNewsDetailsController::reportPost() const
{
    return [id = complainPresent(newsid), kind = itemKind()] { return PoliticsManager().reportPoliticsDetail(id, kind); };
}

std::function<TemplateDetailScreen::Post(const QString &)> ComplainsNewsDetailsController::commentPost() const
{
    QPointer<const ComplainsNewsDetailsController> self(this);
    return [self](const QString &text) -> Post {
        // If the screen has gone by the time the text is prepared, the post is sent with no id and
        // no kind.
        const auto id = self ? complainPresent(self->newsid) : std::nullopt;
        const auto kind = self ? self->itemKind() : std::nullopt;
        return [id, kind, text] { return PoliticsManager().addPoliticsComment(id, kind, text); };
    };
}

bool ComplainsNewsDetailsController::storedAsFavourite() const
{
    return PoliticsDetailDao::getCollectPoliticsDetailByNewsid(complainPresent(newsid), itemKind()).has_value();
}

std::function<bool()> ComplainsNewsDetailsController::favouriteWrite(bool removing) const
{
    const QString id = newsid;
    const QString kind = itemKind().value_or(QString());
    // Each write reads the store back, so the returned function gives true only when the favourite
    // is now absent (when removing) or present (when adding).
    if (removing)
        return [id, kind] {
            PoliticsDetailDao::deleteCollectPoliticsDetailByNewsId(id, kind);
            return !PoliticsDetailDao::getCollectPoliticsDetailByNewsid(id, kind);
        };
    // The stored favourite is the item's JSON as it was loaded; when nothing has loaded yet, a
    // null value is saved.
    const QJsonValue data = m_detailDict ? QJsonValue(*m_detailDict) : QJsonValue();
    return [data, id, kind] {
        PoliticsDetailDao::saveCollectPoliticsDetail(data, id, kind, QString(), QString(), QString(), QString());
        return PoliticsDetailDao::getCollectPoliticsDetailByNewsid(id, kind).has_value();
    };
}

void ComplainsNewsDetailsController::favouriteRemoved()
{
    // The reader's own items list shows it no more once it is shown again.
    if (clickFrom == QLatin1String("myTipoff"))
        UserMgrInfo::instance()->collectListReload = true;
}

ViewController *ComplainsNewsDetailsController::commentList() const
{
    ViewController *list = ClassRegistry::create(QStringLiteral("Zorvzixunpinglun"));
    if (!list)
        return nullptr;
    // The list gets its title, id and kind through dynamic properties, set by name.
    list->setProperty("Titlename", complainText(m_details->title));
    list->setProperty("Id", newsid);
    list->setProperty("isNews", complainText(itemKind()));
    list->setProperty("newsType", QStringLiteral("100"));
    list->setProperty("pushType", QStringLiteral("2"));
    return list;
}

// Each share field is empty until the item has loaded.
QString ComplainsNewsDetailsController::shareBody() const { return m_details ? complainText(m_details->content) : QString(); }

QString ComplainsNewsDetailsController::shareUrl() const { return m_details ? complainText(m_details->url) : QString(); }

QString ComplainsNewsDetailsController::shareTitle() const { return m_details ? complainText(m_details->title) : QString(); }

QString ComplainsNewsDetailsController::sharePicture() const { return m_details ? complainText(m_details->pic) : QString(); }
