/*
 * Simulates the phone keyboard from the desktop focus. Whenever focus moves onto or off an
 * enabled, editable text input, it flips its visible flag and posts the will-notices with begin
 * and end frames. It also animates a grey panel in the app window, and once the animation is over
 * it posts the did-notice. The frames are measured from the app window's size, or from the
 * screen's before a window exists.
 */
#include "platform/controllers/Keyboard.h"

#include "platform/controllers/AppWindow.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

Keyboard &Keyboard::instance()
{
    static Keyboard *k = new Keyboard;
    return *k;
}

Keyboard::Keyboard()
{
    connect(qApp, &QApplication::focusChanged, this, &Keyboard::focusChanged);
}

bool Keyboard::isTextInput(const QWidget *w)
{
    if (!w || !w->isEnabled())
        return false;
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return !le->isReadOnly();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return !te->isReadOnly();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
        return !pe->isReadOnly();
    return false;
}

QRect Keyboard::shownFrame() const
{
    const QSize s = AppWindow::existing() ? AppWindow::existing()->size() : Screen::size();
    // The shown frame sits at the bottom: in a 320×568 window it is (0, 352, 320, 216).
    return QRect(0, s.height() - Height, s.width(), Height);
}

QRect Keyboard::hiddenFrame() const { return shownFrame().translated(0, Height); }

QRect Keyboard::frame() const { return m_visible ? shownFrame() : QRect(); }

void Keyboard::dismiss()
{
    QWidget *w = QApplication::focusWidget();
    if (w && isTextInput(w))
        w->clearFocus();
}

void Keyboard::focusChanged(QWidget *, QWidget *now)
{
    const bool wanted = isTextInput(now);
    // Moving focus between two text inputs keeps the keyboard up and posts nothing.
    if (wanted == m_visible)
        return;
    m_visible = wanted;
    post(wanted);
}

void Keyboard::post(bool show)
{
    const QRect begin = show ? hiddenFrame() : shownFrame();
    const QRect end = show ? shownFrame() : hiddenFrame();
    // Duration goes out in seconds: 250 ms becomes 0.25.
    const QVariantMap info{{FrameBeginKey, begin}, {FrameEndKey, end}, {DurationKey, DurationMs / 1000.0},
                           {CurveKey, Curve}};
    auto &center = NotificationCenter::instance();
    center.post(show ? WillShowNotification : WillHideNotification, this, info);
    center.post(WillChangeFrameNotification, this, info);

    if (AppWindow *window = AppWindow::existing()) {
        // The panel is made once, lazily, and starts in the hidden frame so the first show slides
        // up.
        if (!m_panel) {
            m_panel = new QWidget(window);
            m_panel->setObjectName(QStringLiteral("keyboardPanel"));
            m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
            fillBackground(m_panel, QColor(209, 213, 219));
            m_panel->setGeometry(hiddenFrame());
        }
        m_panel->show();
        m_panel->raise();
        Animator::animate(DurationMs, m_panel, "geometry", end, {}, Animator::Curve::EaseOut);
    }
    const bool visible = show;
    Scheduler::current().schedule(DurationMs, this, [this, visible, info] {
        // A later flip during the animation makes this call stale, so its did-notice and its hide
        // are skipped.
        if (m_visible != visible)
            return;
        if (!visible && m_panel)
            m_panel->hide();
        NotificationCenter::instance().post(visible ? DidShowNotification : DidHideNotification, this, info);
    });
}
