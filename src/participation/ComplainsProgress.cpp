/*
 * A child overlay covering its parent view, with a spinner and a label centred in a box that
 * ToastOverlay::paintBox draws. show creates one over a view, on finds an existing one among the
 * view's direct children by object name, and setText re-lays the box after each text change.
 * hideAfter fades the overlay out and deletes it afterwards.
 */
#include "participation/ComplainsProgress.h"

#include "platform/core/Scheduler.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Label.h"
#include "utils/ToastOverlay.h"

#include <QPainter>
#include <QPointer>

ComplainsProgress::ComplainsProgress(QWidget *view) : QWidget(view)
{
    // The object name is what on() searches for, and only among direct children of the view.
    setObjectName(QStringLiteral("complainsProgress"));
    m_box = new QWidget(this);
    m_box->setAttribute(Qt::WA_TranslucentBackground);
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, m_box);
    m_spinner->startAnimating();
    m_label = new Label(m_box);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextColor(Qt::white);
    QFont font = m_label->font();
    font.setPixelSize(15);
    m_label->setFont(font);
}

ComplainsProgress *ComplainsProgress::show(QWidget *view, const QString &text)
{
    if (!view)
        return nullptr;
    auto *overlay = new ComplainsProgress(view);
    overlay->setText(text);
    // QWidget::show is named explicitly because the static show(view, text) hides the inherited
    // overload inside this class.
    overlay->QWidget::show();
    overlay->raise();
    return overlay;
}

ComplainsProgress *ComplainsProgress::on(const QWidget *view)
{
    return view ? view->findChild<ComplainsProgress *>(QStringLiteral("complainsProgress"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QString ComplainsProgress::text() const { return m_label->text(); }

void ComplainsProgress::setText(const QString &text)
{
    m_label->setText(text);
    place();
}

void ComplainsProgress::hideAfter(int delayMs)
{
    // The QPointer becomes null if the overlay is deleted before the delay or the fade ends, so
    // neither callback touches a freed widget.
    QPointer<ComplainsProgress> self(this);
    Scheduler::current().schedule(delayMs, this, [self] {
        if (!self)
            return;
        Animator::animate(FadeMs, {{self.data(), "opacity", 0.0}}, [self](bool) {
            if (self)
                self->deleteLater();
        });
    });
}

void ComplainsProgress::place()
{
    QWidget *view = parentWidget();
    setGeometry(view->rect());
    // With text 200 pixels wide, textWidth is 204 and the box is 244 wide and 79 plus one line
    // height high. Text narrower than 56 pixels still gets a 100-wide box.
    const int textWidth = qMax(60, m_label->fontMetrics().horizontalAdvance(m_label->text()) + 4);
    const QSize box(qMax(100, textWidth + 40), 37 + 3 * 14 + m_label->fontMetrics().height());
    m_box->setGeometry((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(), box.height());
    m_spinner->setGeometry((box.width() - 37) / 2, 14, 37, 37);
    m_label->setGeometry(0, 14 + 37 + 14, box.width(), m_label->fontMetrics().height());
}

void ComplainsProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ToastOverlay::paintBox(painter, QRectF(m_box->geometry()));
}
