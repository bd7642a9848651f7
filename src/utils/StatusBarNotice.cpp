/*
 * Keeps one strip widget for the whole app, made on first use and found through a guarded static
 * pointer. Calls that show something go through ensureStrip, which creates the strip if needed and
 * moves it onto the current key window. Calls that only read or dismiss look the strip up and do
 * nothing when it does not exist. A generation counter on the strip ties each scheduled dismissal
 * to the show that asked for it, so any later show or dismissal turns the older task into a no-op.
 * The activity ring runs its own repeating task only while it is shown.
 */
#include "utils/StatusBarNotice.h"

#include "platform/core/AccessibleHint.h"
#include "utils/KeyWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Width the strip takes when it has no parent window, so place() still gives a floating strip a
// usable size.
constexpr int kDefaultWidth = 375;

// A repeating task's id with the scheduler that issued it: a test may have swapped the current
// scheduler since, and an id must never be cancelled on a scheduler that did not issue it.
struct PendingTask
{
    // The scheduler that was current when the id was issued; nullptr while no task is pending.
    Scheduler *owner = nullptr;
    Scheduler::TaskId id = 0;

    // Must be called right after scheduling, while the scheduler that issued newId is still the
    // current one.
    void set(Scheduler::TaskId newId)
    {
        owner = &Scheduler::current();
        id = newId;
    }
    // Clears the id whether or not it could be cancelled, so a second cancel() finds nothing and
    // does nothing.
    void cancel()
    {
        if (id && owner == &Scheduler::current())
            owner->cancel(id);
        owner = nullptr;
        id = 0;
    }
};

// A small ring with a gap that turns while it is shown.
class ActivityIndicator : public QWidget
{
public:
    explicit ActivityIndicator(QWidget *parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    // Cancelling first means repeated show events never leave two repeating tasks turning the
    // ring. At 30 degrees every 80 ms, twelve ticks (960 ms) make one full turn.
    void showEvent(QShowEvent *) override
    {
        m_tick.cancel();
        m_tick.set(Scheduler::current().scheduleRepeating(80, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        }));
    }
    // m_angle is kept, so the ring starts again where it stopped.
    void hideEvent(QHideEvent *) override { m_tick.cancel(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter takes angles in sixteenths of a degree. A 270-degree arc leaves a 90-degree
        // gap. The 2 px inset keeps the 2 px pen inside the 14x14 widget.
        p.drawArc(rect().adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    PendingTask m_tick;
    int m_angle = 0;
};

// The top strip: a label and an optional ring centred in a row, plus a progress line painted along
// the bottom. It ignores the mouse, so taps reach the window underneath.
class NoticeStrip : public QWidget
{
public:
    // Starts hidden, ring included, until the first showWithStatus.
    NoticeStrip() : m_indicator(new ActivityIndicator(this)), m_label(new QLabel(this))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setTextFormat(Qt::PlainText);
        QFont font = m_label->font();
        font.setPixelSize(12);
        m_label->setFont(font);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(6);
        row->addStretch();
        row->addWidget(m_indicator);
        row->addWidget(m_label);
        row->addStretch();
        m_indicator->hide();
        hide();
    }

    // Called on every use, so the strip follows the key window when it changes. setParent hides a
    // widget, so the visibility is read first and restored afterwards. The event filter moves with
    // the strip, so only the current window's resizes reflow it.
    void attach()
    {
        QWidget *window = KeyWindow::keyWindow();
        const bool shown = !isHidden();
        if (window != parentWidget()) {
            if (parentWidget())
                parentWidget()->removeEventFilter(this);
            setParent(window);
            if (window)
                window->installEventFilter(this);
            setVisible(shown);
        }
        // Without a window to sit on, the strip floats as a small window of its own.
        if (!window && !(windowFlags() & Qt::Tool)) {
            setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
            setVisible(shown);
        }
        place();
    }

    void setStyle(StatusBarNotice::Style style)
    {
        m_style = style;
        QPalette palette = m_label->palette();
        // Default uses dark grey text on the light background; Success and Error use white text on
        // their coloured backgrounds.
        palette.setColor(QPalette::WindowText, style == StatusBarNotice::Style::Default ? QColor(80, 80, 80) : Qt::white);
        m_label->setPalette(palette);
        update();
    }

    void setProgress(double fraction)
    {
        // Out-of-range input is pinned: 1.5 becomes 1.0 and -0.2 becomes 0.0.
        m_progress = std::clamp(fraction, 0.0, 1.0);
        update();
    }

    ActivityIndicator *m_indicator;
    QLabel *m_label;
    StatusBarNotice::Style m_style = StatusBarNotice::Style::Default;
    double m_progress = 0.0;
    // Bumped by every show, dismissal and new dismissal time, so a dismissal scheduled earlier
    // finds it changed and does nothing.
    quint64 m_generation = 0;

protected:
    // Returns the base result, so the window's own resize handling still runs.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), background());
        // A 2 px line; at width 375 and progress 0.4 it covers the first 150 px.
        if (m_progress > 0.0)
            p.fillRect(QRectF(0, height() - 2, width() * m_progress, 2), QColor(255, 255, 255, 200));
    }

private:
    QColor background() const
    {
        switch (m_style) {
        case StatusBarNotice::Style::Success:
            return QColor(46, 160, 67);
        case StatusBarNotice::Style::Error:
            return QColor(211, 47, 47);
        case StatusBarNotice::Style::Default:
            break;
        }
        return QColor(247, 247, 247);
    }

    // Full width of the parent (or kDefaultWidth) at the top edge, kHeight tall. It is raised only
    // while shown, so a hidden strip does not change the sibling order.
    void place()
    {
        const int width = parentWidget() ? parentWidget()->width() : kDefaultWidth;
        setGeometry(0, 0, width, StatusBarNotice::kHeight);
        if (!isHidden())
            raise();
    }
};

// A QPointer, so it reads null once the strip has been deleted with its window; the next
// ensureStrip then builds a new one.
QPointer<NoticeStrip> &stripHolder()
{
    static QPointer<NoticeStrip> strip;
    return strip;
}

NoticeStrip *ensureStrip()
{
    QPointer<NoticeStrip> &strip = stripHolder();
    if (!strip)
        strip = new NoticeStrip; // parented to the key window by attach(); lives as long as it
    strip->attach();
    return strip;
}

}

// Bumping the generation voids any dismissal scheduled for the previous text.
void StatusBarNotice::showWithStatus(const QString &text, Style style)
{
    NoticeStrip *strip = ensureStrip();
    ++strip->m_generation;
    // Taken before show(), so announce learns whether the strip was already up and this call only
    // replaced its text.
    const bool shownBefore = strip->isVisible();
    strip->m_label->setText(text);
    // Set from the label after setText, so the accessible name is exactly the text shown.
    strip->setAccessibleName(strip->m_label->text());
    strip->setStyle(style);
    strip->show();
    strip->raise();
    AccessibleHint::announce(strip, shownBefore);
}

void StatusBarNotice::showWithStatus(const QString &text, int dismissAfterMs, Style style)
{
    // Two bumps in a row: showWithStatus makes the old dismissal stale, then dismissAfter takes a
    // fresh generation for its own task.
    showWithStatus(text, style);
    dismissAfter(dismissAfterMs);
}

// Text and style stay on the hidden strip. The ring and progress are reset, so the next notice
// starts without them unless it asks again.
void StatusBarNotice::dismiss()
{
    NoticeStrip *strip = stripHolder();
    if (!strip)
        return;
    ++strip->m_generation;
    strip->hide();
    strip->m_indicator->hide();
    strip->setProgress(0.0);
}

void StatusBarNotice::dismissAfter(int delayMs)
{
    NoticeStrip *strip = stripHolder();
    // No delay is scheduled when nothing is shown; a later show does not pick it up.
    if (!strip || strip->isHidden())
        return;
    // Example: a show bumps the generation 4→5 and dismissAfter bumps it 5→6, capturing 6. A new
    // show before the delay bumps it to 7, so the old task finds 7≠6 and leaves the new text up.
    const quint64 generation = ++strip->m_generation;
    Scheduler::current().schedule(delayMs, strip, [strip, generation] {
        if (strip->m_generation == generation)
            dismiss();
    });
}

void StatusBarNotice::showActivityIndicator(bool show)
{
    // Creates and attaches the strip even when no notice is up. The ring only appears once the
    // strip itself is shown.
    NoticeStrip *strip = ensureStrip();
    strip->m_indicator->setVisible(show);
}

void StatusBarNotice::showProgress(double fraction) { ensureStrip()->setProgress(fraction); }

// Uses isHidden, the strip's own state, so it reports a notice as up even while its window is
// hidden.
bool StatusBarNotice::isVisible()
{
    NoticeStrip *strip = stripHolder();
    return strip && !strip->isHidden();
}

QString StatusBarNotice::text()
{
    NoticeStrip *strip = stripHolder();
    return strip ? strip->m_label->text() : QString();
}

StatusBarNotice::Style StatusBarNotice::style()
{
    NoticeStrip *strip = stripHolder();
    return strip ? strip->m_style : Style::Default;
}

bool StatusBarNotice::isActivityIndicatorShown()
{
    NoticeStrip *strip = stripHolder();
    return strip && !strip->m_indicator->isHidden();
}

double StatusBarNotice::progress()
{
    NoticeStrip *strip = stripHolder();
    return strip ? strip->m_progress : 0.0;
}

// nullptr until something has called ensureStrip, and again after the strip has been deleted.
QWidget *StatusBarNotice::strip() { return stripHolder().data(); }
