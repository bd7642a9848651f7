/*
 * Widens each extended button's press area to at least 44 by 44, centred on the button and pushed
 * inside the parent where it fits. extend keeps one HitAreaFilter per parent, found again by
 * object name, and records the buttons in it. Presses on the parent itself go to the nearest
 * recorded button whose area holds them. The filter then follows that press: the button shows as
 * down while the pointer stays in its area and is clicked on a release inside it.
 */
#include "platform/ui/HitArea.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Sits on a parent and forwards the presses that land on it to the nearest extended button.
class HitAreaFilter : public QObject
{
public:
    explicit HitAreaFilter(QWidget *parent) : QObject(parent), m_parent(parent)
    {
        // The object name is how extend finds the existing filter on this parent.
        setObjectName(QStringLiteral("HitAreaFilter"));
        parent->installEventFilter(this);
    }

    void add(QAbstractButton *button)
    {
        // Bars show one screen's buttons after another: the gone and the moved ones are dropped.
        m_buttons.removeIf([this](const QPointer<QAbstractButton> &b) { return !b || b->parentWidget() != m_parent; });
        // A button added twice is kept only once.
        for (const auto &b : std::as_const(m_buttons))
            if (b == button)
                return;
        m_buttons << button;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only events on the parent itself are handled; events for other objects pass unchanged.
        if (watched != m_parent)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Presses of other mouse buttons are left to the parent.
            if (e->button() != Qt::LeftButton)
                return false;
            QAbstractButton *target = nearest(e->position().toPoint());
            if (!target)
                return false;
            // The button is remembered so the moves and the release that follow go to it, even
            // outside its area.
            m_target = target;
            m_target->setDown(true);
            e->accept();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_target)
                return false;
            auto *e = static_cast<QMouseEvent *>(event);
            const QPointer<QAbstractButton> target = m_target;
            // m_target is cleared before click(), so the slots the click runs find no press in
            // progress.
            m_target = nullptr;
            target->setDown(false);
            // A release outside the area, or after the button changed parent, only un-presses it.
            if (target->parentWidget() == m_parent && HitArea::of(target).contains(e->position().toPoint()))
                target->click();
            e->accept();
            return true;
        }
        case QEvent::MouseMove:
            if (m_target) {
                auto *e = static_cast<QMouseEvent *>(event);
                // The down state follows whether the pointer is inside the area, as on an ordinary
                // button.
                m_target->setDown(HitArea::of(m_target).contains(e->position().toPoint()));
                e->accept();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QAbstractButton *nearest(QPoint at)
    {
        QAbstractButton *best = nullptr;
        qint64 bestDistance = 0;
        for (const auto &b : std::as_const(m_buttons)) {
            if (!b || b->parentWidget() != m_parent || !b->isVisible() || !b->isEnabled())
                continue;
            if (!HitArea::of(b).contains(at))
                continue;
            const QPoint d = b->geometry().center() - at;
            // The squared distance is computed in 64 bits. A press 10 right and 5 below a centre
            // gives 125. Ties keep the button added earlier, because the comparison is strict.
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (!best || distance < bestDistance) {
                best = b;
                bestDistance = distance;
            }
        }
        return best;
    }

    QWidget *m_parent;
    QList<QPointer<QAbstractButton>> m_buttons;
    QPointer<QAbstractButton> m_target;
};

}

namespace HitArea {

QRect of(const QAbstractButton *button)
{
    QRect area = button->geometry();
    const int growW = qMax(0, MinimumSide - area.width());
    const int growH = qMax(0, MinimumSide - area.height());
    // A 24 by 30 button gets growW 20 and growH 14 and becomes 44 by 44. An odd growth of 21 puts
    // 10 on the left and 11 on the right.
    area.adjust(-growW / 2, -growH / 2, growW - growW / 2, growH - growH / 2);
    // Kept inside the parent where it fits, so a picture near the edge keeps its full area.
    if (const QWidget *parent = button->parentWidget()) {
        const QRect inside = parent->rect();
        // The area is shifted only when it fits. A button at x 0 that is 24 wide has its area move
        // from -10 to 0, spanning 0 to 43. An area wider than the parent stays centred and sticks
        // out.
        if (area.width() <= inside.width()) {
            if (area.left() < inside.left())
                area.moveLeft(inside.left());
            else if (area.right() > inside.right())
                area.moveRight(inside.right());
        }
        if (area.height() <= inside.height()) {
            if (area.top() < inside.top())
                area.moveTop(inside.top());
            else if (area.bottom() > inside.bottom())
                area.moveBottom(inside.bottom());
        }
    }
    return area;
}

void extend(QAbstractButton *button)
{
    QWidget *parent = button ? button->parentWidget() : nullptr;
    // Without a button or a parent there is nothing to attach to.
    if (!parent)
        return;
    // Only direct children are searched, so a filter belonging to a nested widget is never reused.
    auto *filter = parent->findChild<HitAreaFilter *>(QStringLiteral("HitAreaFilter"), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new HitAreaFilter(parent);
    filter->add(button);
}

}
