/*
 * The tip-off form screen: a top bar, a scrolling form with fields, two name pickers, a strip of
 * picture thumbnails and a submit button. When m_contribution is set, the same form is shown
 * read-only for that stored tip-off. Added pictures are written to the upload folder at once, kept
 * in m_selectedImages and drawn as tagged containers in the strip. Deleting one, or leaving the
 * screen, removes files no stored tip-off names. Submitting checks the fields, saves the tip-off
 * and its file rows through ComplainsStore, then sends on a network thread: text waits for the
 * answer, while the picture route keeps running after the screen closes.
 */
#include "participation/ComplainsViewController.h"

#include "participation/ChuanshuList.h"
#include "participation/ComplainsNamePicker.h"
#include "participation/ComplainsProgress.h"
#include "participation/ComplainsSender.h"
#include "participation/ComplainsStore.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PhotoLibrary.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"
#include "platform/core/WebAddress.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "ui/HudOverlay.h"
#include "utils/FileExistUtil.h"
#include "utils/KeyWindow.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUuid>

static const ClassRegistry::Registration<ComplainsViewController> registrationComplainsViewController;

namespace {

constexpr int kFormTopBar = 64;
constexpr int kFinger = 44; // the least a control gives a finger, either way
constexpr int kContentHeight = 497;
constexpr int kLongPressMs = 500;
// This property holds a container's position in the strip, which the delete button and the
// gestures use as an index into m_selectedImages.
const char *const kThumbIndex = "complainsThumbIndex";

QString cvcTrimmed(const QString &text) { return text.trimmed(); }

QLineEdit *cvcField(QWidget *parent, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(Fonts::system(15));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(220,220,220); border-radius: 4px; "
                                        "padding: 0 6px; background: white; }"));
    return field;
}

Button *cvcChoiceButton(QWidget *parent, const QString &title)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setTitleColor(QColor(90, 90, 90));
    button->setTitleFont(Fonts::system(15));
    button->setBorder(1, QColor(220, 220, 220));
    button->setCornerRadius(4);
    button->setBackgroundColor(Qt::white);
    return button;
}

QPixmap cvcDeletePicture()
{
    QPixmap picture = Images::find(QStringLiteral("cuowu.png"));
    if (!picture.isNull())
        return picture;
    picture = QPixmap(46, 46);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 50, 50));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 42, 42);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(15, 15, 31, 31);
    p.drawLine(31, 15, 15, 31);
    return picture;
}

QPixmap cvcAddPicture()
{
    QPixmap picture = Images::find(QStringLiteral("addPictureBgImage"));
    if (!picture.isNull())
        return picture;
    picture = QPixmap(87, 77);
    picture.fill(QColor(245, 245, 245));
    QPainter p(&picture);
    p.setPen(QPen(QColor(180, 180, 180), 3));
    p.drawLine(43, 24, 43, 53);
    p.drawLine(29, 38, 58, 38);
    return picture;
}

}

ComplainsViewController::ComplainsViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("我要投诉"));
}

// --- checks ---------------------------------------------------------------------------------

bool ComplainsViewController::validateMobile(const QString &phone)
{
    // Mobile numbers are 11 digits: 1, a second digit from 1 to 8, any third digit, then eight
    // more, e.g. 13812345678. Landlines are 0, then 10, 2x or any three digits, then 7 or 8
    // digits.
    static const QRegularExpression mobile(
        QStringLiteral("^1(1[0-9]|2[0-9]|3[0-9]|4[0-9]|5[0-9]|6[0-9]|7[0-9]|8[0-9])\\d{8}$"));
    static const QRegularExpression landline(QStringLiteral("^0(10|2[0-9]|\\d{3})\\d{7,8}$"));
    return mobile.match(phone).hasMatch() || landline.match(phone).hasMatch();
}

QString ComplainsViewController::checkProblem(const QString &subject, const QString &content, const QString &name,
                                              const QString &phone, const QString &categoryName,
                                              const QString &areaName, int pictureCount)
{
    const QString s = cvcTrimmed(subject);
    const QString p = cvcTrimmed(phone);
    // Checks run in this order and the first failure gives the message: subject length, category,
    // area, content, name, empty phone, picture count, then phone format. Lengths count UTF-16
    // units after trimming, so three Chinese characters meet the subject minimum.
    if (s.size() < 3)
        return QStringLiteral("主题不能少于3个字符");
    if (s.size() > 50)
        return QStringLiteral("标题不能大于50个字符");
    // The test is isNull, not isEmpty, because the name stays a null string until setPicked
    // assigns one.
    if (categoryName.isNull())
        return QStringLiteral("请选择类别");
    if (areaName.isNull())
        return QStringLiteral("请选择地区");
    if (cvcTrimmed(content).size() < 10)
        return QStringLiteral("内容不能少于10个字符");
    if (cvcTrimmed(name).isEmpty())
        return QStringLiteral("爆料人名字不能为空");
    if (p.isEmpty())
        return QStringLiteral("手机号码不能为空");
    if (pictureCount > kMaxPictures)
        return QStringLiteral("爆料所选择图片已超过九张");
    // One character passes untested, as the form has always let it.
    if (p.size() >= 2 && !validateMobile(p))
        return QStringLiteral("手机号码错误");
    return {};
}

// --- building -------------------------------------------------------------------------------

void ComplainsViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    // Colours go on as backgrounds of their own: a style sheet here would reach every label
    // laid over the form, the check messages' included.
    fillBackground(root, QColor(242, 242, 242));
    setView(root);
}

void ComplainsViewController::viewDidLoad()
{
    FileExistUtil::checkComplainsImageCache();
    buildForm();
    // A screen opened for a stored tip-off is filled only after the form exists, since
    // showForContribution reuses its widgets.
    if (m_contribution)
        showForContribution();
}

void ComplainsViewController::viewWillAppear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void ComplainsViewController::viewDidDisappear(bool)
{
    // Gone from the stack by any other way than the back button: the form is left as well.
    NavigationController *nav = navigationController();
    // While the screen is still in the stack (another screen pushed over it), nothing is
    // discarded. m_left keeps this from running again after BackHome has already discarded.
    if (nav && !nav->viewControllers().contains(this))
        discardUnsentPictures();
}

void ComplainsViewController::buildForm()
{
    QWidget *v = view();
    const int w = v->width();
    m_body = new QWidget(v);
    // Everything sits in m_body so that animateTextField can lift the whole form by moving one
    // widget.
    m_body->setGeometry(v->rect());

    auto *bar = new QWidget(m_body);
    bar->setGeometry(0, 0, w, kFormTopBar);
    fillBackground(bar, QColor(249, 249, 249));
    m_backBtn = new Button(bar);
    m_backBtn->setImage(Images::named(QStringLiteral("icon_a15")));
    m_backBtn->setGeometry(0, 20, 45, kFinger);
    connect(m_backBtn, &Button::clicked, this, &ComplainsViewController::BackHome);
    DesktopInput::markBack(m_backBtn);
    m_heading = new Label(bar);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setText(QStringLiteral("我要投诉"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setFont(Fonts::boldSystem(18));
    m_heading->setGeometry(80, 20, w - 160, 44);
    m_listBtn = new Button(bar);
    m_listBtn->setTitle(QStringLiteral("传输列表"));
    m_listBtn->setTitleColor(QColor(200, 30, 30));
    m_listBtn->setTitleFont(Fonts::system(14));
    m_listBtn->setGeometry(w - 75, 20, 70, kFinger);
    connect(m_listBtn, &Button::clicked, this, &ComplainsViewController::clickChuanshuListView);

    m_scroll = new ScrollView(m_body);
    m_scroll->setGeometry(0, kFormTopBar, w, v->height() - kFormTopBar);
    QWidget *content = m_scroll->contentWidget();
    auto *background = new Button(content);
    // A button covering the whole content sits behind the fields, so a tap on empty form space
    // closes the keyboard through backTap.
    background->setObjectName(QStringLiteral("keyboardBackground"));
    background->setGeometry(0, 0, w, kContentHeight);
    connect(background, &Button::clicked, this, &ComplainsViewController::backTap);

    const int fieldW = w - 20;
    m_subject = cvcField(content, QStringLiteral("主题（3至50个字）"));
    m_subject->setGeometry(10, 10, fieldW, kFinger);
    m_categoryBtn = cvcChoiceButton(content, QStringLiteral("选择类别"));
    // With a 375-wide view, fieldW is 355. The category button is 172 wide at x 10 and the area
    // button 173 wide at x 192, leaving a 10-pixel gap.
    m_categoryBtn->setGeometry(10, 62, (fieldW - 10) / 2, kFinger);
    m_areaBtn = cvcChoiceButton(content, QStringLiteral("选择地区"));
    m_areaBtn->setGeometry(20 + (fieldW - 10) / 2, 62, fieldW - 10 - (fieldW - 10) / 2, kFinger);
    connect(m_categoryBtn, &Button::clicked, this, &ComplainsViewController::SelectCategory);
    connect(m_areaBtn, &Button::clicked, this, &ComplainsViewController::SelectArea);
    m_content = new QPlainTextEdit(content);
    m_content->setPlaceholderText(QStringLiteral("请输入投诉内容（不少于10个字）"));
    m_content->setFont(Fonts::system(15));
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgb(220,220,220); "
                                            "border-radius: 4px; background: white; }"));
    m_content->setGeometry(10, 114, fieldW, 110);
    m_username = cvcField(content, QStringLiteral("爆料人姓名"));
    m_username->setGeometry(10, 232, fieldW, kFinger);
    m_phone = cvcField(content, QStringLiteral("联系电话"));
    m_phone->setGeometry(10, 284, fieldW, kFinger);
    // The filter sees focus changes of these fields, and eventFilter lifts the form for the name
    // and phone fields.
    for (QWidget *field : {static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_content),
                           static_cast<QWidget *>(m_username), static_cast<QWidget *>(m_phone)})
        field->installEventFilter(this);
    // Return in a one-line field drops its focus, which for name and phone also lowers the form
    // again.
    for (QLineEdit *field : {m_subject, m_username, m_phone})
        connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus);
    // A line break typed in the content closes the keyboard; the break stays. The focus goes once
    // the key press that typed it is over: the text view turns its caret back on as the press
    // ends, and would leave it drawn in a view without focus.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        if (m_content->hasFocus() && m_content->toPlainText().endsWith(u'\n'))
            QMetaObject::invokeMethod(m_content, &QWidget::clearFocus, Qt::QueuedConnection);
    });

    m_strip = new ScrollView(content);
    m_strip->setGeometry(0, 336, w, 89);
    m_strip->setBackgroundColor(Qt::white);
    fillBackground(m_strip->contentWidget(), Qt::white);
    m_addImageBtn = new Button(m_strip->contentWidget());
    m_addImageBtn->setImage(cvcAddPicture());
    Accessible::setName(m_addImageBtn, QStringLiteral("添加图片"));
    m_addImageBtn->setGeometry(kAddButtonX, 6, 87, 77);
    connect(m_addImageBtn, &Button::clicked, this, &ComplainsViewController::addImageAction);
    // With no thumbnails yet, this puts the add button at its first place and sets the strip's
    // content width.
    placeAddButton();

    m_submitBtn = new Button(content);
    m_submitBtn->setTitle(QStringLiteral("提交"));
    m_submitBtn->setTitleColor(Qt::white);
    m_submitBtn->setTitleFont(Fonts::system(17));
    m_submitBtn->setBackgroundColor(QColor(200, 30, 30));
    m_submitBtn->setCornerRadius(5);
    m_submitBtn->setGeometry(10, 433, fieldW, kFinger);
    connect(m_submitBtn, &Button::clicked, this, &ComplainsViewController::ComplainsSubmit);
    // The content ends 20 pixels below the submit button, which reaches 433 + 44 = 477.
    m_scroll->setContentSize(QSize(w, kContentHeight));
}

void ComplainsViewController::showForContribution()
{
    const Contribution &c = *m_contribution;
    m_listBtn->hide();
    m_submitBtn->hide();
    // A stored tip-off takes no more pictures.
    m_addImageBtn->hide();
    m_heading->setText(QStringLiteral("投诉详情"));
    m_subject->setText(c.title.value_or(QString()));
    m_content->setPlainText(c.content.value_or(QString()));
    m_username->setText(c.contributionName.value_or(QString()));
    m_phone->setText(c.contributionPhone.value_or(QString()));
    // Only tip-offs stored with type "image" get thumbnails.
    if (c.type != QStringLiteral("image"))
        return;
    const QList<ContributionTask> tasks = ComplainsStore::tasksOf(c.cId);
    QList<Entry> entries;
    const QPixmap placeholder = Images::named(QStringLiteral("placeholder"));
    for (const ContributionTask &task : tasks) {
        // A row that does not resolve gives an empty path, so its thumbnail shows an empty pixmap,
        // but the row still keeps its place in the strip.
        const QString path = ComplainsPictureFiles::resolve(task.filepath).value_or(QString());
        entries.append({path, path});
        // These image views are parented to the view but never shown. They load the server copies
        // that gesTap hands to the photo browser.
        auto *image = new ImageView(view());
        image->hide();
        image->setContentMode(ImageView::ContentMode::AspectFill);
        image->setClipsToBounds(true);
        const QString url = ComplainsSender::storedPictureAddress(task.serverfileUrl.value_or(QString()));
        if (WebAddress::isOpenable(url))
            image->setImageUrl(url, placeholder);
        else
            image->setImage(placeholder);
        m_imageViews.append(image);
    }
    // selectComplete also appends these entries to m_selectedImages.
    if (!entries.isEmpty())
        selectComplete(entries);
}

// --- strip ----------------------------------------------------------------------------------

QList<QWidget *> ComplainsViewController::thumbnailContainers() const
{
    QList<QWidget *> out;
    for (QObject *child : m_strip->contentWidget()->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Only widgets tagged kContainerTag count, so the add button is skipped. Sorting by x puts
        // the list in strip order.
        if (w && w->property("tag").toInt() == kContainerTag)
            out.append(w);
    }
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return out;
}

void ComplainsViewController::placeAddButton()
{
    // The add button sits one kThumbStep past the last thumbnail, and the strip scrolls to 10
    // pixels past its right edge.
    m_addImageBtn->move(kThumbStep * m_imageCount + kAddButtonX, m_addImageBtn->y());
    m_strip->setContentSize(QSize(m_addImageBtn->geometry().right() + 1 + 10, m_strip->height()));
}

void ComplainsViewController::selectComplete(const QList<Entry> &entries)
{
    // When called with m_selectedImages itself, as relayoutStrip does, the list is not appended to
    // itself and only the containers are rebuilt.
    if (&entries != &m_selectedImages)
        m_selectedImages += entries;
    // An empty list still places the add button, which is needed when a rebuild follows removal of
    // the last picture.
    if (entries.isEmpty())
        placeAddButton();
    for (const Entry &entry : entries) {
        // Entries beyond kMaxThumbnails stay in m_selectedImages but get no container.
        if (m_imageCount >= kMaxThumbnails)
            break;
        const int n = m_imageCount;
        auto *container = new QWidget(m_strip->contentWidget());
        container->setProperty("tag", kContainerTag);
        // Containers are added in list order from zero with none skipped below the cap, so n
        // equals the entry's index in m_selectedImages.
        container->setProperty(kThumbIndex, n);
        container->setGeometry(kThumbStep * n + kThumbX, 6, 87, 77);
        container->installEventFilter(this);
        auto *image = new ImageView(container);
        image->setGeometry(0, 0, 87, 77);
        image->setContentMode(ImageView::ContentMode::ScaleToFill);
        image->setImage(QPixmap(entry.thumbImgPath));
        // The image lets mouse events through, so the container's event filter receives the
        // presses and releases.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *remove = new Button(container);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setImage(cvcDeletePicture());
        // The cross keeps its corner; the button around it is a finger wide.
        remove->setContentHorizontalAlignment(Button::HorizontalAlignment::Left);
        remove->setContentVerticalAlignment(Button::VerticalAlignment::Top);
        remove->setGeometry(0, 0, kFinger, kFinger);
        remove->setProperty("tag", n);
        remove->hide();
        // The index is captured by value. relayoutStrip rebuilds every button after a deletion, so
        // the captured indexes never go stale.
        connect(remove, &Button::clicked, this, [this, n] { btnDeleteTap(n); });
        container->show();
        m_imageCount = n + 1;
        placeAddButton();
    }
}

void ComplainsViewController::relayoutStrip()
{
    for (QWidget *container : thumbnailContainers())
        delete container;
    m_imageCount = 0;
    selectComplete(m_selectedImages);
    placeAddButton();
}

void ComplainsViewController::gesLongPress(int index)
{
    for (QWidget *container : thumbnailContainers())
        if (container->property(kThumbIndex).toInt() == index)
            if (auto *remove = container->findChild<Button *>(QStringLiteral("deleteButton")))
                remove->show();
}

void ComplainsViewController::btnDeleteTap(int index)
{
    if (index < 0 || index >= m_selectedImages.size())
        return;
    // The entry leaves the list before the rebuild, and its files are considered after, so
    // discardFiles no longer finds it listed unless an identical entry remains.
    const Entry removed = m_selectedImages.takeAt(index);
    relayoutStrip();
    discardFiles(removed);
}

void ComplainsViewController::discardFiles(const Entry &entry) const
{
    // The copies stand for this picture alone, unless the strip still shows it or a stored
    // tip-off (sent, or on its way) names its file.
    if (m_selectedImages.contains(entry) || ComplainsStore::namesFile(entry.fullImgPath))
        return;
    ComplainsPictureFiles::removeEntryFiles(entry);
}

void ComplainsViewController::discardUnsentPictures()
{
    // m_left makes this run only once, whether it is reached from BackHome or from
    // viewDidDisappear.
    if (m_left)
        return;
    m_left = true;
    // The list is emptied first, so discardFiles does not find these entries still listed and keep
    // their files.
    const QList<Entry> entries = std::exchange(m_selectedImages, {});
    for (const Entry &entry : entries)
        discardFiles(entry);
}

void ComplainsViewController::gesTap(int index)
{
    // Only a stored tip-off's thumbnails open the browser; on a new form a tap does nothing.
    if (!m_contribution || m_imageViews.isEmpty() || index < 0)
        return;
    QList<PhotoBrowser::Entry> pages;
    for (ImageView *image : m_imageViews)
        pages.append({image->image(), image, image->imageUrl()});
    auto *browser = new PhotoBrowser(pages, 0);
    browser->show(view());
}

bool ComplainsViewController::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && widget->property("tag").toInt() == kContainerTag) {
        const int index = widget->property(kThumbIndex).toInt();
        if (event->type() == QEvent::MouseButtonPress) {
            auto *press = static_cast<QMouseEvent *>(event);
            // A right-button press shows the delete button at once, standing in for a long press
            // with a mouse.
            if (press->button() == Qt::RightButton) {
                gesLongPress(index);
                return true;
            }
            // Each press gets a new id (starting at 1). The timer acts only if that same press is
            // still down after kLongPressMs, so a quick tap or a newer press voids an older timer.
            const quint64 pressId = widget->property("pressId").toULongLong() + 1;
            widget->setProperty("pressId", pressId);
            widget->setProperty("pressed", true);
            QPointer<QWidget> guard(widget);
            Scheduler::current().schedule(kLongPressMs, widget, [this, guard, pressId, index] {
                if (guard && guard->property("pressed").toBool() && guard->property("pressId").toULongLong() == pressId) {
                    guard->setProperty("longPressed", true);
                    gesLongPress(index);
                }
            });
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // A release that ends a long press is not treated as a tap, so showing the delete
            // button does not also open the browser.
            const bool wasLong = widget->property("longPressed").toBool();
            widget->setProperty("pressed", false);
            widget->setProperty("longPressed", false);
            if (!wasLong)
                gesTap(index);
            return true;
        }
        return false;
    }
    // Only the name and phone fields lift the form; the subject and content fields leave it in
    // place.
    if (event->type() == QEvent::FocusIn && (watched == m_username || watched == m_phone))
        animateTextField(true);
    else if (event->type() == QEvent::FocusOut && (watched == m_username || watched == m_phone))
        animateTextField(false);
    return ViewController::eventFilter(watched, event);
}

void ComplainsViewController::animateTextField(bool up)
{
    // A request in the direction the form already has is ignored, so repeated focus events do not
    // restart the animation.
    if (m_lifted == up)
        return;
    m_lifted = up;
    const int lift = liftFor(Screen::size().height());
    // m_body moves up by liftFor(screen height) pixels, or back to y 0.
    Animator::animate(kLiftMs, m_body, "pos", QPoint(0, up ? -lift : 0));
}

void ComplainsViewController::backTap()
{
    for (QWidget *field : {static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_content),
                           static_cast<QWidget *>(m_username), static_cast<QWidget *>(m_phone)})
        field->clearFocus();
}

// --- pickers --------------------------------------------------------------------------------

void ComplainsViewController::SelectCategory() { requestNames(true); }
void ComplainsViewController::SelectArea() { requestNames(false); }

void ComplainsViewController::requestNames(bool categories)
{
    // The keyboard is closed before the picker is requested.
    backTap();
    Button *button = categories ? m_categoryBtn : m_areaBtn;
    button->setEnabled(false);
    // Each request takes a new generation. If category (1) is requested and then area (2), the
    // category reply re-enables its button but opens no picker.
    const int generation = ++m_lookupGeneration;
    QPointer<ComplainsViewController> self(this);
    Dispatch::network([self, categories, generation] {
        const QStringList names = ComplainsSender::fetchNames(categories);
        Dispatch::main([self, categories, generation, names] {
            if (!self)
                return;
            (categories ? self->m_categoryBtn : self->m_areaBtn)->setEnabled(true);
            if (generation != self->m_lookupGeneration)
                return;
            // At most one picker stands at a time; the old one is closed through cancel, which
            // picks nothing.
            if (self->m_picker)
                self->m_picker->cancel();
            // Tag 1 marks the category picker and 2 the area picker; setPicked reads the tag back
            // to know which one answered.
            auto *picker = new ComplainsNamePicker(categories ? QStringLiteral("类别选择") : QStringLiteral("地区选择"),
                                                   names, categories ? 1 : 2);
            // The connection's receiver is the screen, so the connection ends if the screen is
            // deleted. The picker is still alive during the signal, because it deletes itself
            // later.
            connect(picker, &ComplainsNamePicker::picked, self, [self, picker](const QString &name) {
                self->setPicked(picker->tag(), name);
            });
            self->m_picker = picker;
            picker->showIn(self->view());
        });
    });
}

void ComplainsViewController::setPicked(int tag, const QString &name)
{
    if (tag == 1) {
        m_categoryName = name;
        // The stored name stays whole, and only the button's title is bounded.
        m_categoryBtn->setTitle(ShownText::bounded(name));
    } else if (tag == 2) {
        m_areaName = name;
        m_areaBtn->setTitle(ShownText::bounded(name));
    }
}

// --- pictures -------------------------------------------------------------------------------

void ComplainsViewController::addImageAction()
{
    // A stored tip-off takes no pictures, even if the hidden button is clicked.
    if (m_contribution)
        return;
    // The count is of thumbnails shown. With nine already in the strip, an alert appears instead
    // of the sheet.
    if (m_imageCount > 8) {
        auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("一次仅能上传九张图片"), QStringLiteral("确认"));
        alert->show(view());
        return;
    }
    // The handler below reads index 0 as 相机 and 1 as 相册; other indexes do nothing.
    auto *sheet = new ActionSheet(QStringLiteral("来源"), QStringLiteral("取消"), QStringLiteral("相机"),
                                  {QStringLiteral("相册")});
    QPointer<ComplainsViewController> self(this);
    connect(sheet, &ActionSheet::clicked, this, [self](int index) {
        if (!self)
            return;
        MediaPicker &media = MediaPicker::current();
        if (index == 0) {
            // With no camera available, nothing happens.
            if (!media.isCameraAvailable())
                return;
            media.takePicture(self->view(), [self](const QImage &picture) {
                if (self && !picture.isNull())
                    self->processCameraPicture(picture);
            });
        } else if (index == 1) {
            // At most kMaxPictures can be picked in one go; the strip's limit is checked
            // separately.
            media.pickPhotosWithSelectAll(self->view(), kMaxPictures,
                                          [self](const QList<PhotoAsset> &photos, const MediaPicker::OpenPicker &picker) {
                // The picker is closed here when nothing comes back, since otherwise
                // processAlbumPhotos closes it.
                if (!self || photos.isEmpty()) {
                    if (picker.close)
                        picker.close();
                    return;
                }
                QStringList paths;
                for (const PhotoAsset &photo : photos)
                    paths << photo.path;
                self->processAlbumPhotos(paths, picker);
            });
        }
    });
    sheet->showIn(view());
}

void ComplainsViewController::processCameraPicture(const QImage &picture)
{
    const Entry entry = ComplainsPictureFiles::writeCamera(picture);
    if (entry.isEmpty()) {
        showProblem(QStringLiteral("图片保存失败"));
        return;
    }
    selectComplete({entry});
}

void ComplainsViewController::processAlbumPhotos(const QStringList &paths, const MediaPicker::OpenPicker &picker)
{
    // The picker stays open under the progress until the batch is done.
    QPointer<QWidget> over = picker.view ? picker.view.data() : view();
    // The progress overlay goes over the picker's own view while it is open, and over the form
    // otherwise.
    ComplainsProgress::show(over, QStringLiteral("正在处理..."));
    QPointer<ComplainsViewController> self(this);
    // Only the close function is copied into the job, so the picker object need not outlive this
    // call.
    const std::function<void()> closePicker = picker.close;
    // One job writes the batch in order, like a serial queue.
    Dispatch::global([self, paths, over, closePicker] {
        QList<Entry> entries;
        int unreadable = 0;
        // A file that does not decode is counted rather than stopping the batch, and the others
        // keep their order.
        for (const QString &path : paths) {
            const Entry entry = ComplainsPictureFiles::writeAlbum(path);
            if (entry.isEmpty())
                ++unreadable;
            else
                entries.append(entry);
        }
        Dispatch::main([self, entries, unreadable, over, closePicker] {
            // The overlay is looked up again through its parent. If over is gone, the QPointer is
            // null and on() gives nothing.
            if (ComplainsProgress *progress = ComplainsProgress::on(over))
                progress->deleteLater();
            // The picker is closed even when the screen itself is gone.
            if (closePicker)
                closePicker();
            if (!self)
                return;
            if (!entries.isEmpty())
                self->selectComplete(entries);
            if (unreadable > 0)
                self->showProblem(QStringLiteral("有%1张图片无法读取，未加入").arg(unreadable));
        });
    });
}

// --- submission -----------------------------------------------------------------------------

void ComplainsViewController::showProblem(const QString &text) { HudOverlay::showText(view(), text, kProblemMs); }

void ComplainsViewController::ComplainsSubmit()
{
    backTap();
    // m_sending blocks a second submission while one runs, and a stored tip-off is never
    // resubmitted.
    if (m_sending || m_contribution)
        return;
    const QString problem = checkProblem(m_subject->text(), m_content->toPlainText(), m_username->text(),
                                         m_phone->text(), m_categoryName, m_areaName, int(m_selectedImages.size()));
    if (!problem.isEmpty()) {
        showProblem(problem);
        return;
    }
    // The id is made once per screen. A refused text tip-off sent again is therefore saved over
    // the same cId instead of adding a row.
    generatedContributionId();
    const ComplainsSender::Snapshot s = snapshot();
    Contribution c;
    c.cId = s.cId;
    c.title = s.title;
    c.content = s.content;
    c.type = m_selectedImages.isEmpty() ? QStringLiteral("text") : QStringLiteral("image");
    // These fields are set to empty strings rather than left unset.
    for (auto field : {&Contribution::latitude, &Contribution::longitude, &Contribution::address,
                       &Contribution::userName, &Contribution::userid, &Contribution::onlyuploadwifi})
        c.*field = QString();
    c.contributionName = s.name;
    c.contributionPhone = s.phone;
    c.uploadState = QStringLiteral("0");
    QList<ContributionTask> tasks;
    for (const Entry &entry : m_selectedImages) {
        ContributionTask task;
        task.cid = s.cId;
        // A picture outside the upload folder is stored as an empty name, which resolve later
        // refuses.
        task.filepath = ComplainsPictureFiles::storedName(entry.fullImgPath).value_or(QString());
        task.filetype = QStringLiteral("image");
        task.uploadstate = QStringLiteral("0");
        task.tid = QString();
        task.filename = QString();
        tasks.append(task);
    }
    // The tip-off is saved before sending, so it is in the store even if the send fails.
    ComplainsStore::saveContributionAndTask(c, tasks);
    if (m_selectedImages.isEmpty())
        submitText(s);
    else
        submitWithPictures(s);
}

void ComplainsViewController::generatedContributionId()
{
    if (m_contributionId.isEmpty())
        m_contributionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

ComplainsSender::Snapshot ComplainsViewController::snapshot() const
{
    return {m_contributionId, m_subject->text(), m_content->toPlainText(), m_username->text(),
            m_phone->text(), m_categoryName, m_areaName};
}

void ComplainsViewController::submitWithPictures(const ComplainsSender::Snapshot &s)
{
    m_sending = true;
    m_submitBtn->setEnabled(false);
    // The worker has its own copy of the form; the outcome is told over the window, since the
    // form has gone by then.
    Dispatch::network([s] {
        // The job holds no pointer to the screen, since the screen closes right after; the outcome
        // is shown over the key window instead.
        const ComplainsSender::Outcome outcome = ComplainsSender::uploadAction(s);
        Dispatch::main([outcome] {
            QWidget *window = KeyWindow::keyWindow();
            if (!window)
                return;
            HudOverlay::showText(window, outcome == ComplainsSender::Outcome::Sent ? SubmittedText : SendFailedText,
                                 kNoticeMs);
        });
    });
    // The screen closes after the sending notice, without waiting for the upload.
    closeAfterNotice(SendingText);
}

void ComplainsViewController::submitText(const ComplainsSender::Snapshot &s)
{
    m_sending = true;
    m_submitBtn->setEnabled(false);
    QPointer<ComplainsViewController> self(this);
    Dispatch::network([self, s] {
        // Text-only tip-offs are submitted directly with an empty path list, skipping the upload
        // route.
        const ComplainsSender::Outcome outcome = ComplainsSender::submit(s, {});
        Dispatch::main([self, outcome] {
            if (!self)
                return;
            if (outcome == ComplainsSender::Outcome::Sent) {
                self->closeAfterNotice(SubmittedText);
                return;
            }
            // Refused: the form stays as it is, ready to be sent again.
            self->m_sending = false;
            // Clearing m_sending and enabling the button lets the same form, with the same cId, be
            // submitted again.
            self->m_submitBtn->setEnabled(true);
        });
    });
}

void ComplainsViewController::closeAfterNotice(const QString &text)
{
    HudOverlay::showText(view(), text, kNoticeMs);
    Dispatch::mainAfter(kNoticeMs, [this] { BackHome(); }, this);
}

void ComplainsViewController::BackHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Pictures not saved in a tip-off are removed before leaving, while files that a stored
    // tip-off names stay.
    discardUnsentPictures();
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

void ComplainsViewController::clickChuanshuListView()
{
    // The slider controller's navigation stack is tried first, with this screen's own stack as a
    // fallback.
    NavigationController *nav = QHSliderViewController::sharedSliderController()->navigationController();
    if (!nav)
        nav = navigationController();
    if (nav)
        nav->pushViewController(new ChuanshuList, true);
}
