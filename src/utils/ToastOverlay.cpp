/*
 * Each showText call makes a new overlay as a child of the view. The overlay is sized and centred
 * from its text by place(), placed again on every resize of the view through an event filter, and
 * deleted by a task scheduled for durationMs later. paintBox draws the rounded box that paintEvent
 * uses and that other overlays can share.
 */
#include "utils/ToastOverlay.h"

#include "platform/core/AccessibleHint.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// Space kept free between the box and the edges of the view it is centred on.
constexpr int kOuterMargin = 20;
constexpr int kCornerRadius = 10;
}

ToastOverlay *ToastOverlay::showText(QWidget *view, const QString &text, int margin, int durationMs)
{
    // A null view gives nullptr, and nothing is shown or scheduled.
    if (!view)
        return nullptr;
    auto *overlay = new ToastOverlay(view, text, margin, durationMs);
    overlay->show();
    overlay->raise();
    AccessibleHint::announce(overlay);
    // The overlay is both the task's context and what the task deletes, so the returned pointer
    // must not be used after durationMs.
    Scheduler::current().schedule(durationMs, overlay, [overlay] { delete overlay; });
    return overlay;
}

ToastOverlay::ToastOverlay(QWidget *view, const QString &text, int margin, int durationMs)
    : QWidget(view), m_label(new QLabel(this)), m_margin(margin), m_durationMs(durationMs)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    // Often a reply's message: only what the box may show.
    m_label->setText(ShownText::bounded(text));
    // Said by a screen reader as it shows (a notice, not a control).
    AccessibleHint::setRole(this, QAccessible::Notification);
    // The accessible name is taken from the label, so it is the bounded text, not the raw
    // argument.
    setAccessibleName(m_label->text());
    view->installEventFilter(this);
    place();
}

QString ToastOverlay::text() const { return m_label->text(); }

void ToastOverlay::place()
{
    const QWidget *view = parentWidget();
    // Example: a 375 px view with margin 20 leaves 375 − 2·(20+20) = 295 px for the text. The
    // floor of 1 keeps a very narrow view from giving a zero or negative width.
    const int maxLabelWidth = qMax(1, view->width() - 2 * (kOuterMargin + m_margin));
    const QFontMetrics metrics(m_label->font());
    const QRect oneLine = metrics.boundingRect(m_label->text());
    QSize labelSize;
    // Short text stays on one line at its own width, plus 2 px of slack. Longer text wraps at the
    // full allowed width, and heightForWidth gives its height.
    if (oneLine.width() <= maxLabelWidth) {
        labelSize = QSize(oneLine.width() + 2, metrics.height());
    } else {
        labelSize = QSize(maxLabelWidth, m_label->heightForWidth(maxLabelWidth));
    }
    m_label->setGeometry(m_margin, m_margin, labelSize.width(), labelSize.height());
    const QSize box(labelSize.width() + 2 * m_margin, labelSize.height() + 2 * m_margin);
    // Example: a 200x20 label with margin 20 makes a 240x60 box; on a 375x667 view it sits at (67,
    // 303).
    setGeometry(QRect(QPoint((view->width() - box.width()) / 2, (view->height() - box.height()) / 2), box));
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, never consumed, so the view still handles it.
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::paintBox(QWidget *widget, QPainter &painter) { paintBox(painter, QRectF(widget->rect())); }

void ToastOverlay::paintBox(QPainter &painter, const QRectF &box)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, kCornerRadius, kCornerRadius);
    // The shade of black at 0.8 over a white page, without letting the page through.
    painter.fillPath(path, QColor(51, 51, 51));
}

void ToastOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(this, painter);
}
