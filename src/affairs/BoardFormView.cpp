/*
 * A scrollable form whose rows come from a Layout, stacked top to bottom in the listed order and
 * recorded as (row, widget) pairs. Every input feeds one draft taken from TipOff::tipOffForSend.
 * getContent fills its content, tapPlace its address, the picture flow its pictures and
 * getCurrentTipOff its type. While a contact or target field has focus, the whole view slides up
 * by the layout's lift. Subclasses choose rows, texts and sizes only through the Layout.
 */
#include "affairs/BoardFormView.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "affairs/TipOffPictures.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FieldHint.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/QHSliderViewController.h"
#include "shell/WebDetailViewController.h"
#include "ui/HudOverlay.h"
#include "ui/ImagesPickerCell.h"
#include "ui/PicturePickerFlow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QColor kBoardFormBlue(66, 131, 204);

// A missing preference reads as "", so an unknown locality behaves the same as an empty one.
QString boardFormPref(const QString &key)
{
    const QVariant value = Preferences::instance().value(key);
    return value.isNull() ? QString() : value.toString();
}

// The line is half a point high, and toAlignedRect rounds it out. At y 59.5 this gives a one-pixel
// line from 59 to 60.
void boardFormLine(QWidget *row, qreal y, int width)
{
    filledView(row, QRectF(0, y, width, 0.5).toAlignedRect(), BoardFormView::LineGrey);
}

void boardFormBorder(QLineEdit *field, int fontSize)
{
    field->setFont(Fonts::system(fontSize));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(233,233,233); }"));
}

}

BoardFormView::BoardFormView(const QRect &frame, Layout layout, QWidget *parent)
    : QWidget(parent), m_layout(std::move(layout)), m_tipOff(TipOff::tipOffForSend())
{
    setGeometry(frame);
    // This is the y the view returns to after a lift; lifting is measured from it.
    m_restY = frame.y();
    m_tipOff->tipOffType = QStringLiteral("tipoff");
    m_table = new ScrollView(this);
    m_table->setGeometry(0, 0, frame.width(), frame.height());
    m_table->setBackgroundColor(BoardGrey);
    m_table->setAlwaysBounceVertical(true);
    // Scrolling the form drops the content's keyboard.
    connect(m_table, &ScrollView::dragStarted, this, [this] {
        if (m_textView)
            m_textView->clearFocus();
    });
    buildRows();
}

BoardFormView::~BoardFormView() = default;

QString BoardFormView::guideUrl()
{
    return AppConfig::instance().rebased(AppConfig::instance().value(QStringLiteral("MOBILE_WEB_BASE"))) + GuidePath;
}

// Each row starts where the previous one ended. For the suggestion form in a form 600 high,
// Content covers 0 to 200 and Place starts at 200.
void BoardFormView::buildRows()
{
    const int w = width();
    int top = 0;
    for (Row row : m_layout.rows) {
        QWidget *made = makeRow(row, top, w);
        m_rows.append({row, made});
        top += made->height();
    }
    m_table->setContentSize(QSize(w, top));
}

// Gives -1 when the layout has no such row.
int BoardFormView::rowTop(Row row) const
{
    QWidget *widget = rowWidget(row);
    return widget ? widget->y() : -1;
}

QWidget *BoardFormView::rowWidget(Row row) const
{
    // If the layout lists a row twice, the first is found.
    for (const auto &[kind, widget] : m_rows)
        if (kind == row)
            return widget;
    return nullptr;
}

QLineEdit *BoardFormView::contactField(QWidget *row, int x, int width, const QString &placeholder)
{
    auto *field = new QLineEdit(row);
    // The field is vertically centred. In a 50-point contact row it starts at (50 - Finger) / 2.
    field->setGeometry(x, (row->height() - Finger) / 2, width, Finger);
    boardFormBorder(field, m_layout.contactFont);
    FieldHint::set(field, placeholder);
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus);
    return field;
}

QWidget *BoardFormView::makeRow(Row row, int top, int w)
{
    const int formH = height();
    // A row the switch does not name gets 40.
    int h = 40;
    switch (row) {
    case Row::Title: h = 60; break;
    // Content takes a third of the form's height: 200 in a form 600 high.
    case Row::Content: h = formH / 3; break;
    case Row::Place: h = Finger; break;
    case Row::Pictures: h = m_layout.picturesHeight; break;
    case Row::Target: h = 50; break;
    case Row::Contact: h = m_layout.contactRowHeight; break;
    case Row::Note: h = 60; break;
    case Row::Guide: h = Finger; break;
    }
    // Only the title, content and place rows are white; the rest are BoardGrey.
    const bool white = row == Row::Title || row == Row::Content || row == Row::Place;
    QWidget *cell = filledView(m_table->contentWidget(), QRect(0, top, w, h), white ? QColor(Qt::white) : BoardGrey);
    switch (row) {
    case Row::Title:
        m_titleField = new QLineEdit(cell);
        m_titleField->setGeometry(10, 0, w - 10, 60);
        m_titleField->setFont(Fonts::system(15));
        m_titleField->setFrame(false);
        m_titleField->setPlaceholderText(QStringLiteral("请输入标题,5~20个字"));
        boardFormLine(cell, 59.5, w);
        break;
    case Row::Content: {
        m_textView = new QPlainTextEdit(cell);
        m_textView->setGeometry(5, 0, w - 5, h - 1);
        m_textView->setFont(Fonts::system(15));
        m_textView->setFrameShape(QFrame::NoFrame);
        m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
        // The hint sits inside the editor and lets mouse events through, so clicks on it still
        // reach the text.
        m_placeholderLabel = new Label(m_layout.contentHint, m_textView);
        m_placeholderLabel->setGeometry(5, 0, 300, 35);
        m_placeholderLabel->setFont(Fonts::system(15));
        m_placeholderLabel->setTextColor(QColor(170, 170, 170));
        m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_textView, &QPlainTextEdit::textChanged, this, &BoardFormView::contentChanged);
        boardFormLine(cell, h - 0.5, w);
        break;
    }
    case Row::Place: {
        const QPixmap icon = TipOffPictures::named(QStringLiteral("weizhi"));
        auto *mark = new ImageView(cell);
        mark->setImage(icon);
        const QSize iconSize = Images::pointSize(icon);
        mark->setGeometry(10, (h - iconSize.height()) / 2, iconSize.width(), iconSize.height());
        m_locationLabel = new Label(QStringLiteral("所在位置"), cell);
        m_locationLabel->setGeometry(10 + Images::pointSize(icon).width() + 5, 0, 240, h);
        m_locationLabel->setFont(Fonts::system(15));
        m_locationLabel->setTextFormat(Qt::PlainText);
        auto *tap = new Button(cell);
        tap->setGeometry(0, 0, w, h);
        Accessible::setName(tap, QStringLiteral("选择所在位置"));
        connect(tap, &Button::clicked, this, [this] {
            tapPlace();
            hideKeyboarder();
        });
        boardFormLine(cell, h - 0.5, w);
        HitArea::extend(tap); // the row's line lies over its foot
        break;
    }
    case Row::Pictures:
        // The picker cell reads its pictures from the same draft. Its add block leads to
        // addPictures and then reloadPictures.
        m_pictures = new ImagesPickerCell(QStringLiteral("TipOffSendImagesCell"));
        m_pictures->setParent(cell);
        m_pictures->setGeometry(0, 0, w, h);
        m_pictures->setBackgroundColor(BoardGrey);
        m_pictures->setCurTipOff(m_tipOff);
        m_pictures->addPicturesBlock = [this] { addPictures(); };
        m_pictures->show();
        break;
    case Row::Target:
        m_complainField = new QLineEdit(cell);
        m_complainField->setGeometry(20, (h - Finger) / 2, w - 40, Finger);
        m_complainField->setPlaceholderText(QStringLiteral("您要投诉谁(选填)"));
        m_complainField->setAlignment(Qt::AlignCenter);
        boardFormBorder(m_complainField, 14);
        m_complainField->installEventFilter(this);
        connect(m_complainField, &QLineEdit::returnPressed, m_complainField, &QWidget::clearFocus);
        break;
    case Row::Contact: {
        // The two fields share what is left after three 20-point gaps. At w 320 each is 130 wide,
        // at x 20 and x 170.
        const int fieldW = (w - 60) / 2;
        m_nameField = contactField(cell, 20, fieldW, QStringLiteral("  您的真实姓名"));
        m_phoneField = contactField(cell, 20 + fieldW + 20, fieldW, QStringLiteral("  您的联系方式"));
        break;
    }
    case Row::Note: {
        auto *note = new Label(m_layout.note, cell);
        note->setGeometry(20, 10, w - 40, 50);
        note->setFont(Fonts::system(14));
        note->setNumberOfLines(0);
        note->setTextColor(QColor(170, 170, 170));
        break;
    }
    case Row::Guide:
        m_guide = new Button(cell);
        m_guide->setGeometry(w / 2 - 100, 0, 200, Finger);
        m_guide->setTitle(QStringLiteral("用户投诉须知"));
        m_guide->setTitleFont(Fonts::system(14));
        m_guide->setTitleColor(kBoardFormBlue);
        connect(m_guide, &Button::clicked, this, &BoardFormView::GoTousuzhilanAction);
        break;
    }
    return cell;
}

void BoardFormView::contentChanged()
{
    // After the first edit, an empty box shows EmptiedHint rather than the layout's contentHint.
    m_placeholderLabel->setText(m_textView->toPlainText().isEmpty() ? EmptiedHint : QString());
}

TipOffPtr BoardFormView::getCurrentTipOff()
{
    // The layout's type is written into the draft on every call.
    m_tipOff->type = m_layout.typeValue;
    return m_tipOff;
}

std::optional<QString> BoardFormView::getContent()
{
    hideKeyboarder();
    const QString text = m_textView->toPlainText();
    // Whitespace-only content counts as empty. It leaves the draft's content unchanged and gives
    // nullopt.
    if (trimmedForCheck(text).isEmpty()) {
        showError(ContentEmptyText);
        return std::nullopt;
    }
    QString stored = text;
    // The target line is added only when that row exists and is not blank. The draft gets
    // TargetPrefix, the target, a newline and the text, while the caller gets the plain text back.
    if (m_complainField) {
        const QString target = trimmedForCheck(m_complainField->text());
        if (!target.isEmpty())
            stored = TargetPrefix + target + u'\n' + text;
    }
    m_tipOff->content = stored;
    return text;
}

void BoardFormView::hideKeyboarder()
{
    // Rows absent from the layout leave their pointers null; these are skipped.
    for (QWidget *input : std::initializer_list<QWidget *>{m_titleField, m_textView, m_complainField, m_nameField, m_phoneField})
        if (input)
            input->clearFocus();
}

void BoardFormView::showError(const QString &message)
{
    HudOverlay::showText(this, message, ErrorMs);
}

void BoardFormView::tapPlace()
{
    if (!m_locationLabel)
        return;
    // The place is "locality" followed by "subLocality". Without a locality the label shows
    // LocationFailText and the draft keeps its earlier address.
    const QString city = boardFormPref(QStringLiteral("locality"));
    if (city.isEmpty()) {
        m_locationLabel->setText(LocationFailText);
        return;
    }
    const QString place = city + boardFormPref(QStringLiteral("subLocality"));
    m_locationLabel->setText(place);
    m_tipOff->address = place;
}

void BoardFormView::addPictures()
{
    PicturePickerFlow::addPictures(this, m_tipOff, [this] { reloadPictures(); });
}

void BoardFormView::reloadPictures()
{
    if (!m_pictures)
        return;
    // The picture row reloads from the draft with a LiftMs fade.
    m_pictures->reloadWithFade(m_tipOff, LiftMs);
}

void BoardFormView::GoTousuzhilanAction()
{
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *host = slider ? slider->navigationController() : nullptr;
    // With no slider or no navigation controller, the guide link does nothing.
    if (!host)
        return;
    auto *page = new WebDetailViewController;
    page->urllink = guideUrl();
    page->pushtype = QStringLiteral("1");
    host->presentViewController(new NavigationController(page), true);
}

void BoardFormView::animateTextFild(bool up)
{
    // The target y is absolute: with a rest y of 64 and a lift of 200 the view moves to -136.
    // Calling again for the same direction does nothing.
    if (m_lifted == up)
        return;
    m_lifted = up;
    Animator::animate(LiftMs, this, "pos", QPoint(x(), up ? m_restY - m_layout.lift : m_restY));
}

bool BoardFormView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the contact and target fields move the view; the title and content do not. The event is
    // always passed on and never consumed.
    if (watched == m_nameField || watched == m_phoneField || watched == m_complainField) {
        if (event->type() == QEvent::FocusIn)
            animateTextFild(true);
        else if (event->type() == QEvent::FocusOut)
            animateTextFild(false);
    }
    return QWidget::eventFilter(watched, event);
}
