/*
 * Builds a choice sheet in three steps: the constructor fixes the button order and the destructive
 * and cancel indexes, showIn makes the panel below the window's bottom edge and slides it up, and
 * dismissWithClickedButtonIndex emits the choice, slides the panel down and deletes the sheet.
 * m_closing keeps a sheet from being dismissed twice while it slides away.
 */
#include "platform/controllers/ActionSheet.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/AppWindow.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int RowHeight = 50;
}

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : m_title(title)
{
    OverlayFocus::keep(this);
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = 0;
        m_titles << destructiveButtonTitle;
    }
    m_titles << otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        // The cancel index is the count so far: a destructive title and two others put cancel at
        // index 3.
        m_cancelIndex = int(m_titles.size());
        m_titles << cancelButtonTitle;
    }
}

void ActionSheet::showIn(QWidget *host)
{
    QWidget *window = host ? host->window() : AppWindow::instance();
    setParent(window);
    setGeometry(window->rect());
    m_panel = new QWidget(this);
    fillBackground(m_panel, QColor(235, 235, 235));
    int y = 0;
    const int w = width();
    if (!m_title.isEmpty()) {
        auto *t = new Label(m_title, m_panel);
        t->setFont(Fonts::system(13));
        t->setTextColor(QColor(143, 143, 143));
        t->setAlignment(Qt::AlignCenter);
        t->setNumberOfLines(0);
        t->setBackgroundColor(Qt::white);
        t->setGeometry(0, 0, w, RowHeight);
        y += RowHeight + 1;
    }
    for (int i = 0; i < m_titles.size(); ++i) {
        if (i == m_cancelIndex)
            y += 5;
        auto *b = new Button(m_panel);
        b->setTitle(m_titles[i]);
        b->setTitleFont(Fonts::system(18));
        b->setTitleColor(i == m_destructiveIndex ? QColor(255, 59, 48) : QColor(Qt::black));
        b->setBackgroundColor(Qt::white);
        b->setGeometry(0, y, w, RowHeight);
        // Each button captures its own index, so the emitted index matches its place in m_titles.
        connect(b, &Button::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        if (i == m_cancelIndex)
            DesktopInput::markBack(b);
        y += RowHeight + 1;
    }
    // y ends with a 1-point gap after the last row that is dropped here; a title and two buttons
    // give 3 × 51 - 1 = 152. The panel starts at the sheet's bottom edge, out of sight, for the
    // slide.
    m_panel->setGeometry(0, height(), w, y - 1);
    raise();
    Accessible::setRole(this, QAccessible::Dialog);
    Accessible::setName(this, m_title.isEmpty() ? QStringLiteral("请选择") : m_title);
    show();
    OverlayFocus::enter(this, m_panel->findChild<Button *>());
    // The panel slides up until its bottom meets the sheet's bottom.
    Animator::animate(SlideMs, m_panel, "pos", QPoint(0, height() - m_panel->height()), {},
                      Animator::Curve::EaseOut);
}

void ActionSheet::dismissWithClickedButtonIndex(int index)
{
    // A second tap during the slide-out would emit clicked again; the flag ignores it.
    if (m_closing)
        return;
    m_closing = true;
    // A slot connected to clicked may delete the sheet; the guard stops the method before it
    // touches a deleted object.
    QPointer<ActionSheet> self(this);
    emit clicked(index);
    if (!self)
        return;
    // The completion checks self again, since the sheet may be deleted while it slides.
    Animator::animate(SlideMs, m_panel, "pos", QPoint(0, height()), [self](bool) {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    }, Animator::Curve::EaseIn);
}

// Accepting the press keeps it from reaching widgets under the dim area, so the sheet also
// receives the release that decides.
void ActionSheet::mousePressEvent(QMouseEvent *event) { event->accept(); }

void ActionSheet::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the panel counts as cancel; with no cancel button this emits -1.
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        dismissWithClickedButtonIndex(m_cancelIndex);
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Alpha 102 of 255 dims what lies beneath to about 40 percent black.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}
