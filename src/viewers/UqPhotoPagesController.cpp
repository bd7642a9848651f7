#include "viewers/UqPhotoPagesController.h"

#include "net/NetRequestUtils.h"
#include "net/RequestFields.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "shell/QHSliderViewController.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "viewers/UqCaptionView.h"
#include "viewers/UqPhotoView.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <QEvent>
#include <QJsonArray>
#include <QPalette>

static const ClassRegistry::Registration<UqPhotoPagesController> registrationUqPhotoPagesController;

namespace {

// One page of the pager: the photo view with half the gap on either side, so that pages one
// pager-width apart stand PageGap points apart on screen.
class PhotoPageSlot : public QWidget
{
public:
    explicit PhotoPageSlot(UqPhotoView *photo) : m_photo(photo) { photo->setParent(this); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int half = UqPhotoPagesController::PageGap / 2;
        m_photo->setGeometry(half, 0, qMax(0, width() - 2 * half), height());
    }

private:
    UqPhotoView *m_photo;
};

QList<UqPhotoPagesController::Picture> picturesOf(const QList<IndexAtlasItemModel> &tuji)
{
    QList<UqPhotoPagesController::Picture> out;
    for (const IndexAtlasItemModel &p : tuji)
        out << UqPhotoPagesController::Picture{p.ImageUrl, p.Content};
    return out;
}

QList<UqPhotoPagesController::Picture> picturesOf(const QList<AtlasImageModel> &tuji)
{
    QList<UqPhotoPagesController::Picture> out;
    for (const AtlasImageModel &p : tuji)
        out << UqPhotoPagesController::Picture{p.ImageUrl, p.Content};
    return out;
}

std::optional<QString> whenSet(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The content request of the set: by the push's ids, and again for a later favourite.
QVariantMap contentForm(const QString &newsid, const QString &classid, const QString &zt)
{
    QVariantMap form{{QStringLiteral("action"), QStringLiteral("get_news_content")},
                     {QStringLiteral("version"), AppConfig::instance().contentVersion()}};
    RequestFields::putWhenSet(form, {{"id", whenSet(newsid)}, {"classid", whenSet(classid)}, {"zt", whenSet(zt)}});
    RequestFields::putWhenSet(form, QStringLiteral("oauth_token"),
                              whenSet(Preferences::instance().string(QStringLiteral("token"))));
    return form;
}

std::optional<QJsonObject> fetchContent(const QVariantMap &form)
{
    const std::optional<QJsonValue> reply =
        NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
    if (!reply || !reply->isObject())
        return std::nullopt;
    return reply->toObject();
}

}

UqPhotoPagesController::UqPhotoPagesController(QObject *parent)
    : BaseViewController(parent)
{
    m_fromPush = true;
}

UqPhotoPagesController::UqPhotoPagesController(const QString &newsid, const QString &classid,
                                               const QString &newsItemType, QObject *parent)
    : UqPhotoPagesController(parent)
{
    this->newsid = newsid;
    this->classid = classid;
    this->newsItemType = newsItemType;
    clickFrom = QStringLiteral("pushlist");
}

UqPhotoPagesController::UqPhotoPagesController(IndexNewsItemModel newsItem, QObject *parent)
    : BaseViewController(parent)
{
    newsid = newsItem.ID.value_or(QString());
    classid = newsItem.ClassID.value_or(QString());
    m_atlasTitle = newsItem.title.value_or(QString());
    takeList(picturesOf(newsItem.tuji));
    m_newsItem = std::move(newsItem);
}

UqPhotoPagesController::~UqPhotoPagesController() { delete m_inputBar.data(); }

void UqPhotoPagesController::takeList(const QList<Picture> &pictures)
{
    m_tuji = pictures;
    m_photos = loadPicDataSource(m_atlasTitle, m_tuji);
    m_current = 0;
}

QList<DEMOPhoto> UqPhotoPagesController::loadPicDataSource(const QString &title, const QList<Picture> &tuji)
{
    QList<DEMOPhoto> photos;
    const qsizetype count = tuji.size();
    // The captions hold what the caption view may show: every picture repeats the title.
    const QString shownTitle = ShownText::bounded(title);
    for (qsizetype i = 0; i < count; ++i) {
        const Picture &picture = tuji[i];
        const QString caption = QStringLiteral("%1|%2/%3|%4")
                                    .arg(shownTitle, QString::number(i + 1), QString::number(count),
                                         ShownText::bounded(picture.Content));
        photos << DEMOPhoto::photoWithProperties({{QStringLiteral("imageFile"), picture.ImageUrl.value_or(QString())},
                                                  {QStringLiteral("caption"), shownTitle},
                                                  {QStringLiteral("attributedCaption"), caption}});
    }
    return photos;
}

QList<PhotoBarItem::Kind> UqPhotoPagesController::withdrawnItems(QList<Kind> items, const Answers &a)
{
    const bool photo = a.hasDataSource && a.expectsPhoto;
    // A question the empty viewer cannot ask counts as answered yes.
    const bool activities = !a.hasDataSource || a.allowsActivities;
    const bool misc = !a.hasDataSource || a.allowsMiscActions;
    const bool commenting = !a.hasDataSource || a.allowsCommenting;
    if (!(activities && photo))
        items.removeAll(Kind::Save);
    if (!misc)
        items.removeAll(Kind::Favourite);
    if (!photo || (!commenting && !a.hasComments))
        items.removeAll(Kind::CommentInput);
    return items;
}

UqPhotoPagesController::Answers UqPhotoPagesController::answersAt(int index) const
{
    Answers a;
    a.hasDataSource = m_hasDataSource;
    if (!m_hasDataSource)
        return a;
    const bool inRange = index >= 0 && index < m_photos.size();
    const bool any = !m_photos.isEmpty();
    a.expectsPhoto = inRange;
    a.allowsActivities = any && !(inRange && m_photos[index].disabledActivities);
    a.allowsMiscActions = any && !(inRange && m_photos[index].disabledMiscActions);
    a.allowsCommenting = any && !(inRange && m_photos[index].disabledCommenting);
    a.hasComments = inRange && !m_photos[index].comments.isEmpty();
    return a;
}

QString UqPhotoPagesController::shareText(const QList<Picture> &tuji, const QString &link)
{
    const QString first = tuji.isEmpty() ? QString() : tuji.first().Content.value_or(QString());
    return PageShare::articleText(first, link, PageShare::LineBreaks::Remove, PageShare::Cut::Utf16Units);
}

void UqPhotoPagesController::createViews()
{
    QWidget *root = view();
    QPalette p = root->palette();
    p.setColor(QPalette::Window, Qt::black);
    root->setPalette(p);
    root->setAutoFillBackground(true);
    m_originalStatusBarHidden = false; // the desktop has no status bar to hide

    m_pager = new PagedScrollView(root);
    // The picture in view, told by its place in the set and its caption; a press shows or hides
    // the bars as a tap does.
    Accessible::setRole(m_pager, QAccessible::Graphic);
    Accessible::setName(m_pager, QStringLiteral("图片"));
    Accessible::setPress(m_pager, [this] { singleTap(); });
    m_pager->setBackgroundColor(Qt::black);
    m_pager->setBounces(true);
    m_pager->setScrollsToTop(false);
    connect(m_pager, &ScrollView::pageChanged, this, &UqPhotoPagesController::pageChanged);
    // Escape (and the mouse's back button) is the bar's back, hidden with the bars or not.
    DesktopInput::setBack(root, [this] {
        didSelectDoneButton();
        return true;
    });
    // The arrows and the wheel turn the pictures, as a swipe does.
    const auto turn = [this](int by) {
        const int to = qBound(0, m_pager->currentPage() + by, m_pager->count() - 1);
        if (to == m_pager->currentPage())
            return false;
        m_pager->setCurrentPage(to, true);
        return true;
    };
    DesktopInput::setKeys(root, [this, turn](QKeyEvent *key) {
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
            return false;
        m_turnedByKey = true; // the page may change at once, or at the end of its slide
        if (!turn(key->key() == Qt::Key_Left ? -1 : 1))
            m_turnedByKey = false;
        return true;
    });
    // A wheel's notch turns one picture; a touchpad's many small steps add up to a notch first.
    DesktopInput::setWheel(root, [turn, rolled = 0](QWheelEvent *wheel) mutable {
        const QPoint delta = wheel->angleDelta();
        const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        if (step == 0)
            return false;
        rolled = (rolled > 0) == (step > 0) ? rolled + step : step;
        if (std::abs(rolled) >= QWheelEvent::DefaultDeltasPerStep) {
            turn(rolled > 0 ? -1 : 1);
            rolled = 0;
        }
        return true;
    });

    // The double tap is waited for, so that a single tap only toggles when no second one came.
    auto *doubleTap = new TapGestureRecognizer(m_pager);
    doubleTap->setNumberOfTapsRequired(2);
    auto *tap = new TapGestureRecognizer(m_pager);
    connect(tap, &TapGestureRecognizer::tapped, this, [this] {
        Scheduler::current().cancel(m_pendingTap);
        m_pendingTap = Scheduler::current().schedule(SingleTapWaitMs, this, [this] {
            m_pendingTap = 0;
            singleTap();
        });
    });
    // A stop of the keyboard: Enter shows or hides the bars, as a tap does.
    m_pager->setFocusPolicy(Qt::TabFocus);
    KeyFocus::setActivate(m_pager, [this] { singleTap(); });
    connect(doubleTap, &TapGestureRecognizer::tapped, this, [this, doubleTap] {
        Scheduler::current().cancel(m_pendingTap);
        m_pendingTap = 0;
        if (UqPhotoView *page = photoViewAt(m_current))
            page->setZoomScale(page->zoomScale() > 1.0 ? 1.0 : UqPhotoView::DoubleTapZoom, doubleTap->locationIn(page));
    });

    m_dimmer = new QWidget(root);
    m_dimmer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dimmer->setAutoFillBackground(true);
    QPalette dim = m_dimmer->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    m_dimmer->setPalette(dim);
    m_dimmer->hide();
    m_caption = UqPhotoPagesFactory::captionView(root, root->width());
    connect(m_caption, &ScrollView::scrolled, this, &UqPhotoPagesController::dimForCaption);
    m_upper = UqPhotoPagesFactory::upperToolbar(root);
    m_lower = UqPhotoPagesFactory::lowerToolbar(root);
    if (m_newsItem && m_newsItem->ParentID.value_or(QString()) == NoLowerBarColumn)
        m_lower->hide();
    root->installEventFilter(this);

    m_hasDataSource = m_newsItem && !m_photos.isEmpty();
    buildPages();
    layoutViews();
    updateToolbarsWithPhotoAtIndex(m_current);
}

void UqPhotoPagesController::loadDataSource()
{
    m_inputBar = UIMessageInputView::messageInputViewWithType(0);
    m_inputBar->setDelegate(this);
    m_inputBar->hide();
    showCaption(m_current);
    if (m_fromPush)
        fetchSetForPush();
}

void UqPhotoPagesController::buildPages()
{
    m_pager->clearPages();
    m_pages.clear();
    m_pageAsked.clear();
    if (!m_hasDataSource)
        return; // the empty viewer shows no page
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        auto *photo = new UqPhotoView;
        m_pager->addPage(new PhotoPageSlot(photo));
        m_pages << photo;
        m_pageAsked << false;
    }
}

void UqPhotoPagesController::layoutViews()
{
    QWidget *root = view();
    const QSize size = root->size();
    m_pager->setGeometry(-PageGap / 2, 0, size.width() + PageGap, size.height());
    m_pager->setCurrentPage(m_current);
    UqPhotoPagesFactory::placeUpperToolbar(m_upper, size);
    UqPhotoPagesFactory::placeLowerToolbar(m_lower, size);
    UqPhotoPagesFactory::placeCaptionView(m_caption, size);
    m_dimmer->setGeometry(QRect(QPoint(0, 0), size));
    m_dimmer->raise();
    m_caption->raise();
    m_upper->raise();
    m_lower->raise();
    loadPage(m_current - 1);
    loadPage(m_current);
    loadPage(m_current + 1);
}

bool UqPhotoPagesController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize && m_pager)
        layoutViews();
    return BaseViewController::eventFilter(watched, event);
}

UqPhotoView *UqPhotoPagesController::photoViewAt(int index) const { return m_pages.value(index).data(); }

void UqPhotoPagesController::loadPage(int index)
{
    if (!m_hasDataSource || index < 0 || index >= m_pages.size() || m_pageAsked[index])
        return;
    m_pageAsked[index] = true;
    // The address is read off the main thread, as the viewer answers its pages; the page takes it
    // on the main thread.
    QPointer<UqPhotoView> page = m_pages[index];
    QPointer<UqPhotoPagesController> self(this);
    const QList<DEMOPhoto> photos = m_photos;
    Dispatch::global([self, page, photos, index] {
        const QString address = photos.value(index).imagename;
        Dispatch::main([self, page, index, address] {
            // A page given back meanwhile waits until it is near again.
            if (self && page && self->m_pageAsked.value(index))
                page->setNames(address);
        });
    });
}

void UqPhotoPagesController::showCaption(int index)
{
    if (!m_caption)
        return;
    if (index < 0 || index >= m_photos.size() || !m_hasDataSource) {
        m_caption->setAttributedCaption(QString());
        return;
    }
    const DEMOPhoto &photo = m_photos[index];
    if (!photo.attributedCaption.isEmpty())
        m_caption->setAttributedCaption(photo.attributedCaption);
    else
        m_caption->setCaption(photo.caption);
    // "title|n/count|text": the reader hears which picture of how many, and its caption as the
    // caption view shows it.
    const std::optional<UqCaptionView::Parts> parts = UqCaptionView::parse(photo.attributedCaption);
    QString spoken = QStringLiteral("第 %1 张，共 %2 张").arg(index + 1).arg(m_photos.size());
    const QString text = (parts ? parts->text : photo.caption).simplified();
    if (!text.isEmpty())
        spoken += QStringLiteral("，") + text;
    if (m_pager)
        Accessible::setName(m_pager, spoken);
    // A turn is told as it comes, once: by the picture itself where the reader is on it (its new
    // name, Accessible::tell) or where a turn by the keys gives it the focus (below); any other
    // turn (the wheel or a finger elsewhere, a reader started after the picture took the focus)
    // by a notice of the set's.
    const bool toldByFocus = m_turnedByKey && m_pager && !m_pager->hasFocus();
    if (m_spokenIndex >= 0 && m_spokenIndex != index && !toldByFocus && !Accessible::readerIsOn(m_pager))
        Accessible::tell(view(), spoken);
    m_spokenIndex = index;
    if (m_state == PhotoPagesState::BrowsingInterfaceHidden)
        m_caption->hide(); // the next page's caption waits for the bars to come back
}

void UqPhotoPagesController::dimForCaption()
{
    if (!m_dimmer || !m_caption)
        return;
    m_dimmer->setVisible(m_state == PhotoPagesState::Browsing && m_caption->isVisible()
                         && m_caption->scrolledUp() > DimAfterScroll);
}

void UqPhotoPagesController::setCurrentPhotoIndex(int index, bool animated)
{
    if (!m_pager || index < 0 || index >= m_pages.size())
        return;
    m_pager->setCurrentPage(index, animated);
    if (!animated)
        pageChanged(index);
}

void UqPhotoPagesController::pageChanged(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    const bool moved = index != m_current;
    m_current = index;
    // A page left behind goes back to its whole picture; one further than the next gives its
    // picture back (a set may hold many large ones) and asks again when it comes near.
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (i != index && m_pages[i])
            m_pages[i]->setZoomScale(1.0);
        if (qAbs(i - index) > 1 && m_pageAsked[i]) {
            m_pageAsked[i] = false;
            if (m_pages[i])
                m_pages[i]->unload();
        }
    }
    loadPage(index - 1);
    loadPage(index);
    loadPage(index + 1);
    if (moved)
        showCaption(index);
    // A reader who turned by the keys hears the picture they came to: the picture (named by its
    // place and caption) takes the focus, or, holding it, says its new name.
    if (moved && m_turnedByKey && m_pager && !m_pager->hasFocus())
        KeyFocus::focusByKeyboard(m_pager);
    m_turnedByKey = false;
    updateToolbarsWithPhotoAtIndex(index);
}

PhotoBarItem *UqPhotoPagesController::item(Kind kind)
{
    if (kind == Kind::FlexibleSpace)
        return nullptr;
    if (kind == Kind::Favourite)
        return miscBarButtonItem();
    if (PhotoBarItem *made = m_items.value(kind))
        return made;
    PhotoBarItem *made = UqPhotoPagesFactory::makeItem(kind, view());
    m_items.insert(kind, made);
    switch (kind) {
    case Kind::Done: connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectDoneButton); break;
    case Kind::Save: connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectActivityButton); break;
    case Kind::Share: connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectShareButton); break;
    case Kind::CommentInput:
        connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectAddCommentsButton);
        break;
    case Kind::CommentList:
        connect(made, &Button::clicked, this, &UqPhotoPagesController::didSelectCommentsButton);
        break;
    default: break;
    }
    return made;
}

void UqPhotoPagesController::updateToolbarsWithPhotoAtIndex(int index)
{
    if (!m_upper || !m_lower)
        return;
    const Answers answers = answersAt(index);
    QList<PhotoBarItem *> upper, lower;
    for (Kind kind : withdrawnItems(UqPhotoPagesFactory::upperToolbarItems(m_state), answers))
        upper << item(kind);
    for (Kind kind : withdrawnItems(UqPhotoPagesFactory::lowerToolbarItems(m_state), answers))
        lower << item(kind);
    if (PhotoBarItem *input = m_items.value(Kind::CommentInput))
        input->setDrawnInOwnColours();
    m_upper->setItems(upper);
    m_lower->setItems(lower);
    m_upper->setBackground(UqPhotoPagesFactory::toolbarBackground(m_state));
    m_lower->setBackground(UqPhotoPagesFactory::toolbarBackground(m_state));
}

void UqPhotoPagesController::singleTap()
{
    if (m_inputBar && m_inputBar->isVisible())
        m_inputBar->prepareToDismiss();
    setInterfaceHidden(m_state != PhotoPagesState::BrowsingInterfaceHidden);
}

void UqPhotoPagesController::setInterfaceHidden(bool hidden)
{
    m_state = hidden ? PhotoPagesState::BrowsingInterfaceHidden : PhotoPagesState::Browsing;
    const bool lowerShown = !(m_newsItem && m_newsItem->ParentID.value_or(QString()) == NoLowerBarColumn);
    QList<QWidget *> parts{m_upper, m_caption};
    if (lowerShown)
        parts << m_lower;
    for (QWidget *part : parts) {
        if (!part)
            continue;
        QPointer<QWidget> target(part);
        if (!hidden) {
            // A caption left empty stays hidden.
            if (part != m_caption || m_caption->hasCaption())
                part->show();
            Animator::animate(BarsFadeMs, part, "opacity", 1.0);
            continue;
        }
        Animator::animate(BarsFadeMs, part, "opacity", 0.0, [this, target](bool finished) {
            if (finished && target && m_state == PhotoPagesState::BrowsingInterfaceHidden)
                target->hide(); // a transparent bar takes no taps
        });
    }
    dimForCaption();
    updateToolbarsWithPhotoAtIndex(m_current);
}

void UqPhotoPagesController::viewWillAppear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void UqPhotoPagesController::viewWillDisappear(bool)
{
    // The status bar would go back to m_originalStatusBarHidden; the desktop has none.
}

void UqPhotoPagesController::didSelectDoneButton()
{
    NavigationController *nav = navigationController();
    if (clickFrom == QLatin1String("collect") && nav)
        nav->setNavigationBarHidden(false);
    if (clickFrom == QLatin1String("push")) {
        dismissViewController(true);
        return;
    }
    if (nav)
        nav->popViewControllerAnimated(true);
}

void UqPhotoPagesController::teardown()
{
    Scheduler::current().cancel(m_pendingTap);
    m_pendingTap = 0;
    delete m_inputBar.data();
    BaseViewController::teardown();
}

void UqPhotoPagesController::fetchSetForPush()
{
    m_loadingSet = true;
    const QVariantMap form = contentForm(newsid, classid, newsItemType);
    QPointer<UqPhotoPagesController> self(this);
    Dispatch::network([self, form] {
        const std::optional<QJsonObject> reply = fetchContent(form);
        Dispatch::main([self, reply] {
            if (!self)
                return;
            self->m_loadingSet = false;
            const JsonView r(reply ? QJsonValue(*reply) : QJsonValue());
            if (!r["data"].isObject()) {
                // No reply or no set: the empty viewer stays, and says why.
                const QString message = r.text(QStringLiteral("message"));
                if (self->isViewLoaded())
                    HudOverlay::showText(self->view(), message.isEmpty() ? LoadRefusedText : message, NoticeMs);
                return;
            }
            const QJsonObject data = r.object(QStringLiteral("data"));
            self->m_details = ModelMapper::fromJson<NewsDetailsModel>(data);
            if (!data.value(QStringLiteral("tuji")).isArray())
                return;
            self->m_atlasTitle = self->m_details->title.value_or(QString());
            self->takeList(picturesOf(self->m_details->tuji));
            // A set whose picture list came empty answers for itself, with no page to show.
            self->m_hasDataSource = true;
            if (!self->isViewLoaded())
                return;
            self->buildPages();
            self->layoutViews();
            self->showCaption(0);
            self->updateToolbarsWithPhotoAtIndex(0);
        });
    });
}
