// The viewer's bar buttons: favourite, save, share, comment list and comment input.
#include "viewers/UqPhotoPagesController.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "net/CommentPost.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PhotoLibrary.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/ImageDownloader.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "shell/QHSliderViewController.h"
#include "ui/HexColor.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/ApplicationUtils.h"
#include "viewers/UqPhotoView.h"

namespace {

// An unset id becomes no value instead of an empty string, so the comment draft only carries the
// tid and classid the set actually has.
std::optional<QString> photoSetText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The `data` of a content reply that a favourite can keep: the favourites list shows a photo set
// only with it.
std::optional<QJsonObject> favouriteDetail(const std::optional<QJsonObject> &reply)
{
    // A failed request, or a reply that was not a JSON object, reaches here as no value, and there
    // is nothing to keep.
    if (!reply)
        return std::nullopt;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    // Only a non-empty object counts: {"data":{}}, an array or a string under "data" all give no
    // record.
    if (!data.isObject() || data.toObject().isEmpty())
        return std::nullopt;
    return data.toObject();
}

}

// The button is made once and cached in m_items, so item(), didSelectMiscButton and the write
// callbacks all reach the same button; only this first call looks up the stored favourite and
// starts the content fetch.
PhotoBarItem *UqPhotoPagesController::miscBarButtonItem()
{
    if (PhotoBarItem *made = m_items.value(Kind::Favourite))
        return made;
    PhotoBarItem *made = UqPhotoPagesFactory::makeItem(Kind::Favourite, view());
    m_items.insert(Kind::Favourite, made);
    connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectMiscButton);
    // Any favourite with these ids counts, whatever its kind.
    if (NewsDetailCollectDao::getNewsDetailByClassid(classid, newsid, FavouriteKind)) {
        // The flag and tint are set only when a stored favourite is found; otherwise m_isCollected
        // keeps the value it already had.
        m_isCollected = true;
        made->setTintColor(FavouriteColour);
    }
    Accessible::setChecked(made, m_isCollected); // its tint says it; a screen reader hears it
    // The content is fetched as soon as the button exists, so the set's record is usually here
    // before the reader taps it.
    fetchContentForFavourite();
    return made;
}

void UqPhotoPagesController::fetchContentForFavourite()
{
    // While one request is in flight, another call starts nothing; a tap that waits rides the
    // running request, and contentArrived clears the flag.
    if (m_contentLoading)
        return;
    m_contentLoading = true;
    QVariantMap form{{QStringLiteral("action"), QStringLiteral("get_news_content")},
                     {QStringLiteral("zt"), QStringLiteral("0")},
                     {QStringLiteral("version"), AppConfig::instance().contentVersion()}};
    // The id, classid and token go into the form only when set.
    if (!newsid.isEmpty())
        form.insert(QStringLiteral("id"), newsid);
    if (!classid.isEmpty())
        form.insert(QStringLiteral("classid"), classid);
    const QString token = Preferences::instance().string(QStringLiteral("token"));
    if (!token.isEmpty())
        form.insert(QStringLiteral("oauth_token"), token);
    // The QPointer lets a reply that comes after the controller is gone be dropped on the main
    // thread.
    QPointer<UqPhotoPagesController> self(this);
    Dispatch::network([self, form] {
        const std::optional<QJsonValue> reply =
            NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
        const std::optional<QJsonObject> object =
            reply && reply->isObject() ? std::optional<QJsonObject>(reply->toObject()) : std::nullopt;
        // Read and written on the main thread only.
        Dispatch::main([self, object] {
            if (self)
                self->contentArrived(object);
        });
    });
}

void UqPhotoPagesController::contentArrived(const std::optional<QJsonObject> &reply)
{
    m_contentLoading = false;
    // The stored reply is replaced even by a failure, so a later tap without a fresh record has to
    // wait for another fetch.
    m_newsContentDict = reply;
    // A failed request keeps the record a push brought: the share link comes from it.
    if (const auto data = favouriteDetail(reply))
        m_details = ModelMapper::fromJson<NewsDetailsModel>(*data);
    // std::exchange reads and clears the waiting flag in one step; when no tap was waiting,
    // nothing more happens.
    if (!std::exchange(m_favouriteWaiting, false))
        return;
    // A favourite tapped before the set came is kept now, or told that it could not be.
    if (favouriteDetail(m_newsContentDict)) {
        storeFavourite();
        return;
    }
    ApplicationUtils::showToast(view(), CollectFailedText);
    // didSelectMiscButton disabled the button while it waited, so it is enabled again here for a
    // retry.
    if (PhotoBarItem *button = m_items.value(Kind::Favourite))
        button->setEnabled(true);
}

void UqPhotoPagesController::didSelectMiscButton()
{
    Analytics::current().event(QStringLiteral("ClickNewsCollect"));
    PhotoBarItem *button = miscBarButtonItem();
    // A tap during a delete, a store or a wait for the record is ignored, so two writes never run
    // at once.
    if (m_writingFavourite || m_favouriteWaiting)
        return;
    if (m_isCollected) {
        m_writingFavourite = true;
        button->setEnabled(false);
        QPointer<UqPhotoPagesController> self(this);
        // The ids are copied into the task, so the worker thread reads no member of the
        // controller.
        Dispatch::global([self, classId = classid, newsId = newsid] {
            const bool removed = NewsDetailCollectDao::deleteNewsDetailByClassid(classId, newsId);
            Dispatch::main([self, removed] {
                if (self)
                    self->favouriteWritten(true, removed);
            });
        });
        return;
    }
    // With the record already here, the favourite is stored at once.
    if (favouriteDetail(m_newsContentDict)) {
        storeFavourite();
        return;
    }
    // Without the set's record the favourites list could not show it: wait for the record.
    m_favouriteWaiting = true;
    button->setEnabled(false);
    // If a request is already running, this call returns at once and contentArrived finishes the
    // tap.
    fetchContentForFavourite();
}

void UqPhotoPagesController::storeFavourite()
{
    const std::optional<QJsonObject> detail = favouriteDetail(m_newsContentDict);
    // Without a usable record, nothing is written and the button is left as it was.
    if (!detail)
        return;
    m_writingFavourite = true;
    if (PhotoBarItem *button = m_items.value(Kind::Favourite))
        button->setEnabled(false);
    QPointer<UqPhotoPagesController> self(this);
    Dispatch::global([self, data = *detail, classId = classid, newsId = newsid] {
        const bool stored = NewsDetailCollectDao::saveNewsDetail(data, classId, newsId, FavouriteKind, FavouriteKind,
                                                                 QString(), QString());
        Dispatch::main([self, stored] {
            if (self)
                self->favouriteWritten(false, stored);
        });
    });
}

// `removed` tells which write ran and `stored` whether it worked. A successful delete (true, true)
// gives m_isCollected false, a white tint and UncollectedText. A failed store (false, false) keeps
// the old state and tint and shows CollectFailedText.
void UqPhotoPagesController::favouriteWritten(bool removed, bool stored)
{
    m_writingFavourite = false;
    if (stored)
        m_isCollected = !removed;
    PhotoBarItem *button = m_items.value(Kind::Favourite);
    if (button) {
        button->setEnabled(true);
        if (stored)
            button->setTintColor(m_isCollected ? FavouriteColour : QColor(Qt::white));
        Accessible::setChecked(button, m_isCollected);
    }
    ApplicationUtils::showToast(view(), stored ? (removed ? UncollectedText : CollectedText)
                                               : (removed ? UncollectFailedText : CollectFailedText));
}

void UqPhotoPagesController::didSelectActivityButton()
{
    // photoViewAt gives null for an index with no page, which also covers the empty viewer.
    UqPhotoView *page = photoViewAt(m_current);
    // Only the picture itself is saved, never the placeholder standing in for it.
    if (!page || page->isLoading()) {
        HudOverlay::showText(view(), NotLoadedText, SavedNoticeMs);
        return;
    }
    // The album gets the picture as it came, from the disk cache that the page's download filled:
    // also one too large to be decoded for the page.
    QPointer<UqPhotoPagesController> self(this);
    // The address is trimmed before it becomes a URL, so spaces around it do not make a different
    // address.
    ImageDownloader::instance().loadBytes(QUrl(page->address().trimmed()), this, [self](const QByteArray &bytes) {
        Dispatch::global([self, bytes] {
            // An empty result from the photo library counts as a failed save.
            const bool saved = !PhotoLibrary::saveOriginalToAlbum(bytes).isEmpty();
            Dispatch::main([self, saved] {
                if (self)
                    HudOverlay::showText(self->view(), saved ? SavedText : SaveFailedText, SavedNoticeMs);
            });
        });
    });
}

QString UqPhotoPagesController::shareLink() const
{
    // A list item's link wins whenever there is a list item, even an empty one; the fetched record
    // is used only without one, and neither gives an empty link.
    if (m_newsItem)
        return m_newsItem->Url.value_or(QString());
    // Opened from a push there is no list item: the set's own record names its page.
    return m_details ? m_details->Url.value_or(QString()) : QString();
}

void UqPhotoPagesController::didSelectShareButton()
{
    const QString link = shareLink();
    ShareSheet::Content content;
    // The share text is built from the first picture's text, whichever picture is on screen.
    content.text = shareText(m_tuji, link);
    content.title = m_atlasTitle;
    content.image = PageShare::appPicture();
    content.url = link;
    content.defaultUrl = link;
    content.copyText = link;
    ShareSheet::show(content, view());
}

void UqPhotoPagesController::didSelectCommentsButton()
{
    ViewController *list = ClassRegistry::create(QStringLiteral("Zorvzixunpinglun"));
    // A name the registry cannot create leaves the tap without effect.
    if (!list)
        return;
    list->setProperty("Titlename", m_atlasTitle);
    list->setProperty("Id", newsid);
    list->setProperty("classid", classid);
    list->setProperty("delegate", QVariant::fromValue<QObject *>(this));
    list->setProperty("newsType", QStringLiteral("0"));
    list->setProperty("pushType", QStringLiteral("1"));
    list->setProperty("clickFrom", clickFrom);
    // A viewer opened from a push was presented, so the list is presented over it too.
    if (clickFrom == QLatin1String("push")) {
        presentViewController(list, true);
        return;
    }
    NavigationController *nav = nullptr;
    // From favourites or the push list, the viewer's own stack takes the list; otherwise the
    // slider's stack does, with the viewer's own as the fallback.
    if (clickFrom == QLatin1String("collect") || clickFrom == QLatin1String("pushlist")) {
        nav = navigationController();
    } else if (QHSliderViewController *slider = QHSliderViewController::sharedSliderController()) {
        nav = slider->navigationController();
    }
    if (!nav)
        nav = navigationController();
    if (nav)
        nav->pushViewController(list, true);
    else
        list->deleteLater();
}

void UqPhotoPagesController::didSelectAddCommentsButton()
{
    // The bar made in loadDataSource is reused; one is created only if it is gone.
    if (!m_inputBar) {
        m_inputBar = UIMessageInputView::messageInputViewWithType(0);
    }
    m_inputBar->setIsAlwaysShow(true);
    m_inputBar->setDelegate(this);
    m_inputBar->prepareToShow();
    m_inputBar->show();
    m_inputBar->notAndBecomeFirstResponder();
}

void UqPhotoPagesController::messageInputViewSendText(UIMessageInputView *inputView, const QString &text)
{
    // The bar is dismissed before the post, and the text travels on so that a refused comment can
    // be put back.
    if (inputView)
        inputView->prepareToDismiss();
    postComment(text);
}

void UqPhotoPagesController::postComment(const QString &text)
{
    CommentDraft draft;
    draft.tid = photoSetText(newsid);
    draft.classid = photoSetText(classid);
    draft.content = text;
    const QVariantMap form = CommentPost::form(CommentPoster::PhotoSetViewer, draft);
    QPointer<UqPhotoPagesController> self(this);
    Dispatch::network([self, form, text] {
        const std::optional<CommenReturnData> reply = CommentPost::send(form);
        // A comment counts as accepted only with a reply that says it succeeded; without a reply,
        // the message is empty.
        const bool accepted = reply && reply->succeeded();
        const QString message = reply ? reply->message : QString();
        Dispatch::main([self, text, accepted, message] {
            if (self)
                self->commentAnswered(text, accepted, message);
        });
    });
}

void UqPhotoPagesController::commentAnswered(const QString &text, bool accepted, const QString &message)
{
    if (!accepted) {
        // The reader's text goes back into the bar, so nothing typed is lost.
        if (m_inputBar)
            m_inputBar->restoreUnsentText(text);
        // The alert shows the server's message, which is empty when no reply came.
        auto *alert = new AlertView(QStringLiteral("提示"), message, QStringLiteral("确定"));
        alert->show(view());
        return;
    }
    if (m_inputBar) {
        // The sent text is cleared, and the send button gets its send colours back, with lightGray
        // and black as the fallbacks passed to HexColor::parse.
        m_inputBar->clearSentText(text);
        if (Button *send = m_inputBar->getAddCommentBtn()) {
            send->setBackgroundColor(HexColor::parse(UIMessageInputView::SendBackgroundColor, Qt::lightGray));
            send->setTitleColor(HexColor::parse(UIMessageInputView::SendTitleColor, Qt::black));
        }
    }
    HudOverlay::showText(view(), QStringLiteral("评论成功"), CommentPostedMs);
}
