/*
 * A transient box laid on a view. The constructor builds either a spinner or a bold white label,
 * watches the view for resizes, sizes and centres itself with place(), and sets its accessibility
 * role and name. showText and showPicture pass the new box through timed(), which schedules its
 * deletion; a showProgress box stays until hideAll deletes every HudOverlay that is a direct child
 * of the view. paintEvent draws the shared toast box and, when there is a picture, the picture
 * above the label.
 */
#include "ui/HudOverlay.h"

#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Label.h"
#include "utils/ToastOverlay.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kSpinnerSide = 37;
constexpr int kPictureGap = 8;
// Space kept free between the box and the edges of the view.
constexpr int kOuterMargin = 20;
}

HudOverlay::HudOverlay(QWidget *view, Mode mode, const QString &text, const QPixmap &picture, int margin, int yOffset)
    : QWidget(view), m_mode(mode), m_picture(picture), m_margin(margin), m_yOffset(yOffset)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Only Progress gets a spinner; m_label stays null then, and the accessibility setup below
    // keys on that.
    if (mode == Mode::Progress) {
        m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
        m_spinner->startAnimating();
    } else {
        // Often a reply's message: only what the box may show.
        m_label = new Label(ShownText::bounded(text), this);
        m_label->setNumberOfLines(0);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setTextColor(Qt::white);
        QFont font = m_label->font();
        font.setPixelSize(16);
        font.setBold(true);
        m_label->setFont(font);
    }
    // The view is watched so that place() runs again whenever it is resized.
    view->installEventFilter(this);
    place();
    // A screen reader says a text as it comes; the wheel alone says the screen is busy.
    Accessible::setRole(this, m_label ? QAccessible::Notification : QAccessible::ProgressBar);
    Accessible::setName(this, m_label ? m_label->text() : QStringLiteral("加载中"));
    Accessible::setBusy(this, !m_label);
    show();
    raise();
    // Only text boxes are announced; the spinner is marked busy instead.
    if (m_label)
        AccessibleHint::announce(this);
}

HudOverlay *HudOverlay::timed(HudOverlay *overlay, int durationMs)
{
    overlay->m_durationMs = durationMs;
    // The box deletes itself durationMs after it is shown; the duration is kept for durationMs().
    Scheduler::current().schedule(durationMs, overlay, [overlay] { delete overlay; });
    return overlay;
}

HudOverlay *HudOverlay::showProgress(QWidget *view)
{
    // A spinner box uses the default margin and no vertical offset.
    return view ? new HudOverlay(view, Mode::Progress, QString(), QPixmap(), kMargin, 0) : nullptr;
}

HudOverlay *HudOverlay::showText(QWidget *view, const QString &text, int durationMs, int margin, int yOffset)
{
    return view ? timed(new HudOverlay(view, Mode::Text, text, QPixmap(), margin, yOffset), durationMs) : nullptr;
}

HudOverlay *HudOverlay::showPicture(QWidget *view, const QPixmap &picture, const QString &text, int durationMs)
{
    return view ? timed(new HudOverlay(view, Mode::Picture, text, picture, kMargin, 0), durationMs) : nullptr;
}

QList<HudOverlay *> HudOverlay::overlaysOn(const QWidget *view)
{
    // Only direct children count, so boxes deeper in the view's tree are neither listed nor
    // removed by hideAll.
    return view ? view->findChildren<HudOverlay *>(Qt::FindDirectChildrenOnly) : QList<HudOverlay *>();
}

void HudOverlay::hideAll(QWidget *view)
{
    for (HudOverlay *overlay : overlaysOn(view))
        delete overlay;
}

QString HudOverlay::text() const { return m_label ? m_label->text() : QString(); }

void HudOverlay::place()
{
    const QWidget *view = parentWidget();
    QSize content;
    if (m_spinner) {
        content = QSize(kSpinnerSide, kSpinnerSide);
        // The spinner sits one margin in from the box's top-left corner.
        m_spinner->setGeometry(m_margin, m_margin, kSpinnerSide, kSpinnerSide);
    } else {
        // The widest the label may be; a 375-wide view with margin 20 gives 375 - 80 = 295, and
        // never less than 1.
        const int maxWidth = qMax(1, view->width() - 2 * (kOuterMargin + m_margin));
        const QFontMetrics metrics(m_label->font());
        // Two extra pixels of slack on the one-line width.
        const int oneLine = metrics.horizontalAdvance(m_label->text()) + 2;
        // Text that fits on one line keeps its own width; longer text wraps at maxWidth, and the
        // label gives the height.
        const QSize label = oneLine <= maxWidth ? QSize(oneLine, metrics.height())
                                                : QSize(maxWidth, m_label->heightForWidth(maxWidth));
        const QSize pictureSize = m_picture.isNull() ? QSize() : m_picture.deviceIndependentSize().toSize();
        // A picture adds its height plus an 8-point gap above the label; with no picture nothing
        // is added.
        const int pictureHeight = pictureSize.isValid() ? pictureSize.height() + kPictureGap : 0;
        content = QSize(qMax(label.width(), pictureSize.width()), pictureHeight + label.height());
        // The label is centred across the content and starts below the picture.
        m_label->setGeometry((content.width() - label.width()) / 2 + m_margin, m_margin + pictureHeight,
                             label.width(), label.height());
    }
    const QSize box(content.width() + 2 * m_margin, content.height() + 2 * m_margin);
    // The box is centred in the view and moved down by yOffset; a spinner box (37 + 40 = 77) on a
    // 375 x 667 view lands at 149, 295.
    setGeometry(QRect(QPoint((view->width() - box.width()) / 2, (view->height() - box.height()) / 2 + m_yOffset), box));
}

bool HudOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the parent view re-place the box.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void HudOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ToastOverlay::paintBox(this, painter);
    if (!m_picture.isNull()) {
        const QSize size = m_picture.deviceIndependentSize().toSize();
        // The picture is centred across the box, one margin from the top, over the label place()
        // set below it.
        painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, m_margin), size), m_picture);
    }
}
