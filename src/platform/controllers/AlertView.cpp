/*
 * Shows a modal alert in three steps: the constructor bounds the text and orders the buttons, show
 * builds the box once, lays it out centred over the window and records the alert in a shared list,
 * and dismissWithClickedButtonIndex takes it off that list, emits the index and deletes it.
 * layoutBox measures the title and message to get the box's height and lays the buttons out side
 * by side when there are two, stacked otherwise. The shared list holds guarded pointers, so
 * visibleAlerts reports only alerts still alive, oldest first.
 */
#include "platform/controllers/AlertView.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/AppWindow.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TextMeasurer.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int BoxWidth = 270;
constexpr int ButtonHeight = 44;
// A function-local static list; its guarded pointers turn null when an alert is deleted, and
// visibleAlerts skips those.
QList<QPointer<AlertView>> &shown()
{
    static QList<QPointer<AlertView>> list;
    return list;
}

// The white rounded box with hairlines between the buttons.
class AlertBox : public QWidget
{
public:
    using QWidget::QWidget;
    static constexpr int Radius = 12;
    // Each hairline is a rectangle of zero height (across) or zero width (down) in box
    // coordinates.
    QList<QRect> hairlines;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), Radius, Radius);
        p.fillPath(path, QColor(248, 248, 248));
        // qMax widens a zero extent to 1 pixel, so each hairline paints as a one-pixel line.
        for (const QRect &r : hairlines)
            p.fillRect(QRect(r.x(), r.y(), qMax(1, r.width()), qMax(1, r.height())), QColor(200, 199, 204));
    }
};
}

// The message is often a reply's: the box holds only what it may show.
AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles)
    : m_title(ShownText::bounded(title))
    , m_message(ShownText::bounded(message))
{
    OverlayFocus::keep(this);
    m_hasCancel = !cancelButtonTitle.isEmpty();
    if (m_hasCancel)
        m_buttonTitles << cancelButtonTitle;
    m_buttonTitles << otherButtonTitles;
    // With this attribute, closing the widget also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
}

// Removing the alert here keeps visibleAlerts from listing it even when it is deleted without
// being dismissed.
AlertView::~AlertView() { shown().removeAll(this); }

void AlertView::setStyle(Style style) { m_style = style; }

QList<AlertView *> AlertView::visibleAlerts()
{
    QList<AlertView *> list;
    for (const auto &a : shown())
        if (a)
            list << a.data();
    return list;
}

void AlertView::build()
{
    auto *box = new AlertBox(this);
    m_box = box;
    KeyFocus::setRoundedBox(box, AlertBox::Radius); // the ring around a foot button rounds as the box
    if (m_style != Style::Default) {
        m_field = new QLineEdit(box);
        m_field->setEchoMode(m_style == Style::SecureTextInput ? QLineEdit::Password : QLineEdit::Normal);
        m_field->setFont(Fonts::system(14));
    }
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto *b = new Button(box);
        b->setTitle(m_buttonTitles[i]);
        b->setTitleColor(QColor(0, 122, 255));
        // With a cancel button and at least one other, the cancel title is regular and the others
        // bold; a lone button, cancel or not, is bold.
        b->setTitleFont(i == 0 && m_hasCancel && m_buttonTitles.size() > 1 ? Fonts::system(17) : Fonts::boldSystem(17));
        connect(b, &Button::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        // Escape is its cancel, or the one button of an alert that only tells.
        if ((m_hasCancel && i == 0) || m_buttonTitles.size() == 1)
            DesktopInput::markBack(b);
        m_buttons << b;
    }
    auto *titleLabel = new Label(m_title, box);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(Fonts::boldSystem(17));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setNumberOfLines(0);
    // An empty title or message stays hidden, and layoutBox gives it no room.
    titleLabel->setVisible(!m_title.isEmpty());
    auto *messageLabel = new Label(m_message, box);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setFont(Fonts::system(13));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setNumberOfLines(0);
    messageLabel->setVisible(!m_message.isEmpty());
}

void AlertView::layoutBox()
{
    if (!m_box)
        return;
    auto *box = static_cast<AlertBox *>(m_box);
    // Found by the object names set in build, so build must have run; the m_box check above
    // ensures it.
    auto *titleLabel = box->findChild<Label *>(QStringLiteral("title"));
    auto *messageLabel = box->findChild<Label *>(QStringLiteral("message"));
    // The text column is 238 wide: the box's 270 less a 16-point margin on each side.
    const int inner = BoxWidth - 32;
    int y = 20;
    if (!m_title.isEmpty()) {
        const int h = qCeil(TextMeasurer::size(m_title, titleLabel->font(), inner).height());
        titleLabel->setGeometry(16, y, inner, h);
        y += h + 4;
    }
    if (!m_message.isEmpty()) {
        const int h = qCeil(TextMeasurer::size(m_message, messageLabel->font(), inner).height());
        messageLabel->setGeometry(16, y, inner, h);
        y += h;
    }
    if (m_field) {
        m_field->setGeometry(16, y + 10, inner, 26);
        y += 36;
    }
    // Example: a title 21 high and a message 32 high with no field give y = 20 + 21 + 4 + 32 + 20
    // = 97; two buttons then make the box 141 high.
    y += 20;
    box->hairlines.clear();
    if (m_buttons.size() == 2) {
        // One line across above the buttons and one down between them.
        box->hairlines << QRect(0, y, BoxWidth, 0) << QRect(BoxWidth / 2, y, 0, ButtonHeight);
        m_buttons[0]->setGeometry(0, y, BoxWidth / 2, ButtonHeight);
        // The second button takes what the first leaves, so an odd box width would lose no pixel;
        // at 270 each is 135.
        m_buttons[1]->setGeometry(BoxWidth / 2, y, BoxWidth - BoxWidth / 2, ButtonHeight);
        y += ButtonHeight;
    } else {
        // Stacked, the cancel button last as the phone shows it.
        QList<Button *> order = m_buttons;
        // The cancel button moves to the end only when there are others to stack above it.
        if (m_hasCancel && order.size() > 1)
            order.append(order.takeFirst());
        for (Button *b : order) {
            box->hairlines << QRect(0, y, BoxWidth, 0);
            b->setGeometry(0, y, BoxWidth, ButtonHeight);
            y += ButtonHeight;
        }
    }
    // The box is centred in the alert, which covers the whole window.
    box->setGeometry((width() - BoxWidth) / 2, (height() - y) / 2, BoxWidth, y);
}

void AlertView::show(QWidget *host)
{
    QWidget *window = host ? host->window() : AppWindow::instance();
    // The box is built only on the first show; a later show lays out the same box again.
    if (!m_box)
        build();
    setParent(window);
    setGeometry(window->rect());
    layoutBox();
    raise();
    // An alert is read as it shows: its title, what it says, then the button that has the focus.
    Accessible::setRole(this, QAccessible::AlertMessage);
    Accessible::setName(this, m_title.isEmpty() ? m_message : m_title);
    if (!m_title.isEmpty())
        Accessible::setDescription(this, m_message);
    QWidget::show();
    // Appended after showing, which keeps the list in oldest-first order.
    shown() << this;
    // The text field takes the focus when there is one; otherwise the first button, which is the
    // cancel when there is one.
    OverlayFocus::enter(this, m_field ? static_cast<QWidget *>(m_field) : m_buttons.value(0));
}

void AlertView::dismissWithClickedButtonIndex(int index)
{
    if (m_closing)
        return;
    m_closing = true;
    // Removed before clicked is emitted, so a handler that asks visibleAlerts no longer sees this
    // alert.
    shown().removeAll(this);
    // A handler of clicked may delete the alert; the guard keeps hide and deleteLater from
    // touching it then.
    QPointer<AlertView> self(this);
    OverlayFocus::leaving(this);
    emit clicked(index);
    if (self) {
        hide();
        deleteLater();
    }
}

// A resize of the window-sized alert lays the box out again, so it stays centred.
void AlertView::resizeEvent(QResizeEvent *) { layoutBox(); }

void AlertView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}
