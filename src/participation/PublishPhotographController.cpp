/*
 * Builds and runs the photo publishing form. viewDidLoad lays out one body widget holding a scroll
 * view of six rows and the top bar, then loads the columns on the network queue and applies them
 * on the main thread through columnsArrived or columnsUnavailable, both of which enable "提交"
 * again. The controller is the drop-down's data source and delegate; the chosen column key, the
 * place, the pictures and finally the typed text all gather in the one TipOff record that
 * publishAction sends. The contact fields lift the whole body through an event filter, and the
 * keyboard is closed on drags, taps and a notification.
 */
#include "participation/PublishPhotographController.h"

#include "affairs/TipOffPictures.h"
#include "net/NetRequestUtils.h"
#include "net/PhotographManager.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FieldHint.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "ui/DDownListView.h"
#include "ui/HudOverlay.h"
#include "ui/ImagesPickerCell.h"
#include "ui/PicturePickerFlow.h"
#include "utils/CommonFunc.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

// Registers the class with ClassRegistry when the program starts.
static const ClassRegistry::Registration<PublishPhotographController> registrationPublishPhotographController;

namespace {

const QColor kPhotoFormGrey(241, 241, 241);
const QColor kPhotoFormLine(233, 233, 233);
const QColor kPhotoFormRed(231, 0, 18);

void photoFormLine(QWidget *row, qreal y, int width)
{
    // A hairline 0.5 high; toAlignedRect widens it to whole pixels, so a line at y 49.5 becomes a
    // one-pixel rect covering rows 49 to 50.
    filledView(row, QRectF(0, y, width, 0.5).toAlignedRect(), kPhotoFormLine);
}

QString photoFormPref(const QString &key)
{
    // An unset key gives a null QVariant, mapped to an empty string so callers only test isEmpty.
    const QVariant value = Preferences::instance().value(key);
    return value.isNull() ? QString() : value.toString();
}

}

PublishPhotographController::PublishPhotographController(QObject *parent) : ViewController(parent) {}

PublishPhotographController::~PublishPhotographController() { NotificationCenter::instance().removeObserver(this); }

QString PublishPhotographController::checkProblem(const QString &title, const QString &content, const QString &name,
                                                  const QString &phone)
{
    // Lengths in UTF-16 units of the trimmed text; what is stored is the text as typed.
    const qsizetype titleLength = title.trimmed().size();
    // Example: "  abc  " trims to 3 units and fails here; a 21-unit title fails the next check
    // instead.
    if (titleLength < 5)
        return QStringLiteral("标题不能少于5个字");
    if (titleLength > 20)
        return QStringLiteral("标题不能大于20个字");
    if (content.trimmed().isEmpty())
        return QStringLiteral("内容不能为空");
    if (name.trimmed().isEmpty())
        return QStringLiteral("用户姓名不能为空");
    if (phone.trimmed().isEmpty())
        return QStringLiteral("手机号码不能为空");
    if (!CommonFunc::validateMobile(phone))
        return QStringLiteral("手机号码格式不正确");
    return {};
}

void PublishPhotographController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void PublishPhotographController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    // Everything moves together when the contact fields lift the form.
    m_body = new QWidget(root);
    // The body covers the whole root; animateTextFild moves only its position, taking bar, rows
    // and chooser along.
    m_body->setGeometry(0, 0, w, root->height());

    // One section with the single default option until the server's columns replace it.
    m_chooseArray = {{DefaultOption}};
    // The record is emptied of name and mobile and given the default column key, so a post sent
    // without any server column still carries "30".
    m_tipOff = TipOff::tipOffForSend();
    m_tipOff->name = QString();
    m_tipOff->mobile = QString();
    m_tipOff->tipOffType = QStringLiteral("photograph");
    m_tipOff->columns = DefaultColumnKey;

    m_table = new ScrollView(m_body);
    m_table->setGeometry(0, BarHeight, w, root->height() - BarHeight);
    m_table->setBackgroundColor(kPhotoFormGrey);
    m_table->setAlwaysBounceVertical(true);
    // Starting a drag drops focus from the title and description; the contact fields keep theirs.
    connect(m_table, &ScrollView::dragStarted, this, [this] {
        if (m_titleField)
            m_titleField->clearFocus();
        if (m_textView)
            m_textView->clearFocus();
    });

    QWidget *bar = filledView(m_body, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    const QPixmap back = TipOffPictures::named(QStringLiteral("icon_a15"));
    m_back = new Button(bar);
    m_back->setImage(back);
    // Bar buttons a finger high, their pictures and titles where they always stood.
    m_back->setGeometry(0, BarHeight - Finger, 45, Finger);
    connect(m_back, &Button::clicked, this, &PublishPhotographController::backAction);
    DesktopInput::markBack(m_back);
    auto *title = new Button(bar);
    // The title button takes the middle third of the bar's width.
    title->setGeometry(w / 3, BarHeight - Finger, w / 3, Finger);
    title->setTitle(QStringLiteral("发表图片"));
    title->setTitleColor(kPhotoFormRed);
    Accessible::markTitle(title);
    m_publishBtn = new Button(bar);
    m_publishBtn->setGeometry(w - 60, BarHeight - Finger, 60, Finger);
    m_publishBtn->setTitle(QStringLiteral("提交"));
    m_publishBtn->setTitleColor(kPhotoFormRed);
    // The grey disabled title shows while columns load and while a post is being sent.
    m_publishBtn->setTitleColor(QColor(200, 200, 200), Button::Disabled);
    m_publishBtn->setTitleFont(Fonts::system(16));
    connect(m_publishBtn, &Button::clicked, this, &PublishPhotographController::publishAction);
    // The divider is the bar's last pixel row, y 63 of 64.
    filledView(bar, QRect(0, 63, w, 1), QColor(220, 220, 220));
    // The line lies over the feet of the bar's buttons.
    HitArea::extend(m_back);
    HitArea::extend(title);
    HitArea::extend(m_publishBtn);

    buildRows();

    // The columns come from the server off the main thread. Until they are in, "提交" waits:
    // a post sent meanwhile would go to column "30" whatever the chooser came to show.
    if (!NetRequestUtils::isConnectionAvailable()) {
        columnsUnavailable();
    } else {
        // Disabled before the request; columnsArrived or columnsUnavailable enables it again.
        m_publishBtn->setEnabled(false);
        // The QPointer lets the main-thread step do nothing if the form was destroyed while the
        // load ran.
        QPointer<PublishPhotographController> self(this);
        Dispatch::network([self] {
            const auto columns = PhotographManager().loadPhotographColumns();
            Dispatch::main([self, columns] {
                if (self)
                    self->columnsArrived(columns);
            });
        });
    }
}

void PublishPhotographController::columnsArrived(const std::optional<QList<PhotographColumn>> &columns)
{
    // Stored even when missing or empty; chooseAtSection then ignores every choice and the key
    // stays the default.
    m_netColumns = columns;
    if (!columns || columns->isEmpty()) {
        columnsUnavailable();
        return;
    }
    QStringList options;
    // A column without a display value becomes an empty option, so option i still belongs to
    // column i when chooseAtSection maps an index back to a key.
    for (const PhotographColumn &column : *columns)
        options << column.values.value_or(QString());
    m_chooseArray = {options};
    // The drop-down is rebuilt because its options have changed.
    buildColumnRow();
    m_publishBtn->setEnabled(true);
}

void PublishPhotographController::columnsUnavailable()
{
    // "默认" stays the only choice and stands for column "30"; the reader hears why.
    m_publishBtn->setEnabled(true);
    HudOverlay::showText(view(), ColumnsFailedText, ColumnsFailedMs);
}

void PublishPhotographController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void PublishPhotographController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    // viewDidAppear can run again after a pushed screen returns; the flag keeps to one
    // registration, which the destructor removes.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::instance().addObserver(QStringLiteral("CloseKeyBroad"), this,
                                               [this](const auto &...) { hideKeyboarder(); });
}

void PublishPhotographController::buildRows()
{
    const int w = m_table->width();
    const int sh = Screen::height();
    // Row heights in order: title 50, description a quarter of the screen height, column 50, place
    // 44, pictures 160, contact 50; on an 812-high screen the description gets 203 and the content
    // is 557 high.
    const int heights[] = {50, sh / 4, 50, Finger, 160, 50};
    int top = 0;
    for (int row = 0; row < 6; ++row) {
        // The column, pictures and contact rows are grey; the others white.
        const bool grey = row == int(Row::Column) || row == int(Row::Pictures) || row == int(Row::Contact);
        QWidget *cell = filledView(m_table->contentWidget(), QRect(0, top, w, heights[row]),
                                   grey ? kPhotoFormGrey : QColor(Qt::white));
        m_rows << cell;
        top += heights[row];
    }
    // The content height is the sum of the rows, so scrolling reaches exactly the last row.
    m_table->setContentSize(QSize(w, top));

    QWidget *titleRow = m_rows[int(Row::Title)];
    m_titleField = new QLineEdit(titleRow);
    m_titleField->setGeometry(10, 0, w - 10, 50);
    m_titleField->setFont(Fonts::system(15));
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(QStringLiteral("标题"));
    photoFormLine(titleRow, 49.5, w);

    QWidget *descriptionRow = m_rows[int(Row::Description)];
    m_textView = new QPlainTextEdit(descriptionRow);
    // One point shorter than the row, leaving its bottom pixel to the divider below.
    m_textView->setGeometry(5, 0, w - 5, descriptionRow->height() - 1);
    m_textView->setFont(Fonts::system(15));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The hint is a child of the editor and lets clicks through to it; it is emptied, not hidden,
    // once there is text.
    m_placeholderLabel = new Label(QStringLiteral("输入你的发图说明"), m_textView);
    m_placeholderLabel->setGeometry(5, 0, 300, 35);
    m_placeholderLabel->setFont(Fonts::system(15));
    m_placeholderLabel->setTextColor(QColor(170, 170, 170));
    m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_textView, &QPlainTextEdit::textChanged, this, [this] {
        m_placeholderLabel->setText(m_textView->toPlainText().isEmpty() ? QStringLiteral("输入你的发图说明") : QString());
    });
    photoFormLine(descriptionRow, descriptionRow->height() - 0.5, w);

    QWidget *columnRow = m_rows[int(Row::Column)];
    // The chooser's sections stand one point inside it: the strip is two points taller than a finger.
    QWidget *strip = filledView(columnRow, QRect(0, 0, w, ColumnStripHeight), Qt::white);
    strip->setObjectName(QStringLiteral("photoColumnStrip"));
    auto *columnLabel = new Label(QStringLiteral("选择所传的栏目:"), strip);
    // Centred in the 46-high strip: (46 - 20) / 2 = 13.
    columnLabel->setGeometry(5, (ColumnStripHeight - 20) / 2, 160, 20);
    columnLabel->setFont(Fonts::system(13));
    // The strip's own divider lands at 45.5, the row's at 49.5; the grey between them shows as a
    // gap.
    photoFormLine(columnRow, ColumnStripHeight - 0.5, w);
    photoFormLine(columnRow, 49.5, w);
    // First build, showing only the default option.
    buildColumnRow();

    QWidget *placeRow = m_rows[int(Row::Place)];
    const QPixmap icon = TipOffPictures::named(QStringLiteral("weizhi"));
    auto *mark = new ImageView(placeRow);
    mark->setImage(icon);
    const QSize iconSize = Images::pointSize(icon);
    // The icon is centred in the 44-high row.
    mark->setGeometry(10, (Finger - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    m_locationLabel = new Label(QStringLiteral("所在位置"), placeRow);
    m_locationLabel->setGeometry(10 + Images::pointSize(icon).width() + 5, 0, 240, Finger);
    m_locationLabel->setFont(Fonts::system(15));
    auto *placeTap = new Button(placeRow);
    // A clear button over the whole row makes all of it the tap target; made after the label, it
    // lies above it.
    placeTap->setGeometry(0, 0, w, Finger);
    Accessible::setName(placeTap, QStringLiteral("选择所在位置"));
    connect(placeTap, &Button::clicked, this, [this] {
        tapPlace();
        hideKeyboarder();
    });
    HitArea::extend(placeTap); // the row's line lies over its foot
    photoFormLine(placeRow, Finger - 0.5, w);

    QWidget *picturesRow = m_rows[int(Row::Pictures)];
    m_pictures = new ImagesPickerCell(QStringLiteral("PublishPhotographImagesCell"));
    m_pictures->setParent(picturesRow);
    m_pictures->setGeometry(0, 0, w, 160);
    m_pictures->setBackgroundColor(kPhotoFormGrey);
    m_pictures->setCurTipOff(m_tipOff);
    // The picker's add action runs addPictures, which reloads the cell when pictures are added.
    m_pictures->addPicturesBlock = [this] { addPictures(); };
    m_pictures->show();

    QWidget *contactRow = m_rows[int(Row::Contact)];
    // Two fields with 10 at each side and 20 between; for a width of 375, fieldW is 167 and the
    // fields start at x 10 and 197.
    const int fieldW = (w - 40) / 2;
    const auto contact = [&](int x, const QString &placeholder) {
        auto *field = new QLineEdit(contactRow);
        // A 44-high field centred in the 50-high row: y 3.
        field->setGeometry(x, (50 - Finger) / 2, fieldW, Finger);
        field->setFont(Fonts::system(14));
        FieldHint::set(field, placeholder);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(233,233,233); }"));
        // Focus changes of both fields reach eventFilter, which lifts or lowers the form.
        field->installEventFilter(this);
        // Return drops focus, and the FocusOut lowers the form.
        connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus);
        return field;
    };
    m_nameField = contact(10, QStringLiteral("  您的真实姓名"));
    m_phoneField = contact(10 + fieldW + 20, QStringLiteral("  您的联系方式"));
}

void PublishPhotographController::buildColumnRow()
{
    // Found by the object name set in buildRows, since this also runs again from columnsArrived.
    QWidget *strip = m_rows[int(Row::Column)]->findChild<QWidget *>(QStringLiteral("photoColumnStrip"));
    // The old chooser is removed later and a new one is built with the current options.
    if (m_dropDown)
        m_dropDown->deleteLater();
    // The chooser takes the strip's right 150 points, with this controller as both its data source
    // and delegate.
    m_dropDown = DDownListView::initWithFrame(QRect(view()->width() - 150, 0, 150, ColumnStripHeight), this, this, strip);
    // Without a chooser the row keeps only its label.
    if (!m_dropDown)
        return;
    // The list opens in the part that lifts, so that it stays under its chooser while the form
    // moves back down for the keyboard going away.
    m_dropDown->setMSuperView(m_body);
    m_dropDown->show();
    const QStringList options = m_chooseArray.value(0);
    // With server columns the first is preselected, otherwise nothing is; a match with columnName
    // overrides, the last match winning. Options A, B, C with columnName B give index 1.
    int shown = m_netColumns && !m_netColumns->isEmpty() ? 0 : -1;
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i) == columnName)
            shown = i;
    // The column the chooser shows is the one the post goes to: the channel's own, else the
    // first of the server's columns.
    if (shown >= 0)
        m_dropDown->setSelect(shown, 0);
}

int PublishPhotographController::numberOfSections()
{
    // Each time the drop-down asks for its sections, the title and description lose focus.
    if (m_titleField)
        m_titleField->clearFocus();
    if (m_textView)
        m_textView->clearFocus();
    return int(m_chooseArray.size());
}

// An unknown section yields an empty list and so no rows.
int PublishPhotographController::numberOfRowsInSection(int section) { return int(m_chooseArray.value(section).size()); }

std::optional<QString> PublishPhotographController::titleInSection(int section, int index)
{
    const QStringList options = m_chooseArray.value(section);
    // An out-of-range index gives no title.
    if (index < 0 || index >= options.size())
        return std::nullopt;
    return ShownText::bounded(options.at(index));
}

void PublishPhotographController::chooseAtSection(int, int index)
{
    // Only a server column maps to a key; with just the default option the key stays "30".
    if (index < 0 || !m_netColumns || index >= m_netColumns->size())
        return;
    // A column without a key falls back to the default one.
    m_tipOff->columns = m_netColumns->at(index).keys.value_or(DefaultColumnKey);
}

void PublishPhotographController::tapPlace()
{
    const QString city = photoFormPref(QStringLiteral("locality"));
    // Without a stored city the label shows the failure text and the record's address is left
    // unchanged.
    if (city.isEmpty()) {
        m_locationLabel->setText(LocationFailText);
        return;
    }
    // The district is appended directly; a missing one adds nothing.
    const QString place = city + photoFormPref(QStringLiteral("subLocality"));
    m_locationLabel->setText(place);
    m_tipOff->address = place;
}

void PublishPhotographController::addPictures()
{
    // The picker flow adds to the shared record and then calls reloadPictures.
    PicturePickerFlow::addPictures(view(), m_tipOff, [this] { reloadPictures(); });
}

void PublishPhotographController::reloadPictures()
{
    m_pictures->reloadWithFade(m_tipOff, LiftMs);
}

void PublishPhotographController::hideKeyboarder()
{
    // Fields not yet built are skipped.
    for (QWidget *input : std::initializer_list<QWidget *>{m_titleField, m_textView, m_phoneField, m_nameField})
        if (input)
            input->clearFocus();
}

void PublishPhotographController::showError(const QString &message) { HudOverlay::showText(view(), message, ErrorMs); }

void PublishPhotographController::animateTextFild(bool up)
{
    // A repeated direction does nothing; lifting moves the body to y -240 over 300 ms, lowering
    // back to 0.
    if (m_lifted == up)
        return;
    m_lifted = up;
    Animator::animate(LiftMs, m_body, "pos", QPoint(0, up ? -Lift : 0));
}

bool PublishPhotographController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameField || watched == m_phoneField) {
        if (event->type() == QEvent::FocusIn)
            animateTextFild(true);
        else if (event->type() == QEvent::FocusOut)
            animateTextFild(false);
    }
    // Events are only observed, never consumed.
    return ViewController::eventFilter(watched, event);
}

void PublishPhotographController::backAction()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void PublishPhotographController::publishAction()
{
    // Guards against sending while the columns load or while a post is already in flight.
    if (!m_publishBtn->isEnabled())
        return;
    // A reader who is not signed in is shown the sign-in screen inside its own navigation
    // controller; the form keeps what was typed.
    if (!AppDelegate::ChekInfo()) {
        ViewController *signIn = ClassRegistry::create(QStringLiteral("ZorvDL"));
        if (!signIn)
            return;
        signIn->setProperty("pushType", QStringLiteral("1"));
        signIn->setProperty("comeFrom", QStringLiteral("xiangqing"));
        presentViewController(new NavigationController(signIn), true);
        return;
    }
    // The keyboard closes before the checks, so the form is lowered when an error shows.
    hideKeyboarder();
    const QString title = m_titleField->text();
    const QString content = m_textView->toPlainText();
    const QString name = m_nameField->text();
    const QString phone = m_phoneField->text();
    if (const QString problem = checkProblem(title, content, name, phone); !problem.isEmpty()) {
        showError(problem);
        return;
    }
    // The typed text goes into the record only after every check has passed.
    m_tipOff->title = title;
    m_tipOff->content = content;
    m_tipOff->name = name;
    m_tipOff->mobile = phone;
    // Disabled while sending, so a second tap cannot send the post twice.
    m_publishBtn->setEnabled(false);
    m_tipOff->type = QStringLiteral("100");
    QPointer<PublishPhotographController> self(this);
    NetRequestUtils sender;
    sender.request_SendTipOff_WithObj(
        m_tipOff,
        [self] {
            // Success closes the form after CloseDelayMs; self is checked again when the timer
            // fires, as the form may be gone by then.
            if (self)
                Scheduler::current().schedule(CloseDelayMs, self, [self] {
                    if (self)
                        self->backAction();
                });
        },
        [self] {
            // Failure enables "提交" again, with every field and picture left in place.
            if (self)
                self->m_publishBtn->setEnabled(true);
        },
        this);
}
