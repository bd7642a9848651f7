#include "platform/widgets/HitArea.h"

#include "platform/widgets/AnyObject.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace {

const char *const MarkName = "qiyu_hitArea";

// Marks an extended control and names the widget its place may reach into.
class HitAreaMark : public QObject
{
public:
    explicit HitAreaMark(QWidget *control) : QObject(control) { setObjectName(QString::fromLatin1(MarkName)); }
    QPointer<QWidget> host;
    QPointer<QWidget> borrower; // the small neighbour this control lends part of its frame
};

HitAreaMark *markOf(const QWidget *control)
{
    return control ? control->findChild<HitAreaMark *>(QString::fromLatin1(MarkName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

// Widgets that take their own presses; a place never takes a press from one.
bool isControl(const QWidget *w)
{
    return w->property("qiyu_control").toBool() || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

const QWidget *hostOf(const QWidget *control)
{
    QWidget *parent = control->parentWidget();
    const HitAreaMark *mark = markOf(control);
    if (mark && mark->host && mark->host->isAncestorOf(control))
        return mark->host;
    return parent;
}

QRect frameIn(const QWidget *w, const QWidget *host)
{
    return QRect(w->mapTo(host, QPoint(0, 0)), w->size());
}

// The part of the host a place may use: the host, less what its ancestors cut off (a list scrolled
// past it).
QRect roomIn(const QWidget *host)
{
    QRect room = host->rect();
    for (const QWidget *p = host; !p->isWindow() && p->parentWidget(); p = p->parentWidget())
        room &= QRect(host->mapFrom(p->parentWidget(), QPoint(0, 0)), p->parentWidget()->size());
    return room;
}

// One side of a place: `size` points about [lo, hi], inside [min, max] where that is large enough,
// always holding [lo, hi].
std::pair<int, int> spread(int lo, int hi, int min, int max, int size)
{
    const int own = hi - lo + 1;
    size = std::min(size, max - min + 1);
    if (size <= own)
        return {lo, hi};
    const int lower = std::max(min, hi - size + 1), upper = std::min(max - size + 1, lo);
    if (lower > upper) // the control lies partly outside the room
        return {lo, hi};
    const int grow = size - own;
    const int from = std::clamp(lo - grow / 2, lower, upper);
    return {from, from + size - 1};
}

QList<QPointer<QWidget>> &extended()
{
    static QList<QPointer<QWidget>> controls;
    return controls;
}

bool takesPresses(const QWidget *control)
{
    return control->isVisible() && control->isEnabled() && markOf(control);
}

// Along one axis (up and down when `vertical`): where [lo, hi] of `r` lies.
std::pair<int, int> span(const QRect &r, bool vertical)
{
    return vertical ? std::pair{r.top(), r.bottom()} : std::pair{r.left(), r.right()};
}

// The part of `lender`'s frame (in `host`'s coordinates) that its small borrower beside it takes
// into its place: what the borrower lacks of a finger after the room on its far side and the gap
// between them, as far as the lender keeps a finger's size. Empty when it lends nothing.
QRect lentStrip(const QWidget *lender, const QWidget *host)
{
    const HitAreaMark *mark = markOf(lender);
    const QWidget *borrower = mark ? mark->borrower.data() : nullptr;
    if (!borrower || !takesPresses(borrower) || !host->isAncestorOf(borrower) || !host->isAncestorOf(lender))
        return {};
    const QRect l = frameIn(lender, host), b = frameIn(borrower, host), room = roomIn(host);
    const bool across = b.left() > l.right() || b.right() < l.left();
    const bool high = across ? b.left() > l.right() : b.top() > l.bottom();
    if (!across && !(b.top() > l.bottom() || b.bottom() < l.top()))
        return {};
    const auto [lLo, lHi] = span(l, !across);
    const auto [bLo, bHi] = span(b, !across);
    const auto [roomLo, roomHi] = span(room, !across);
    const int lacking = HitArea::MinimumSide - (bHi - bLo + 1);
    const int far = high ? roomHi - bHi : bLo - roomLo;
    const int gap = high ? bLo - lHi - 1 : lLo - bHi - 1;
    const int lend = std::clamp(lacking - std::max(far, 0) - std::max(gap, 0), 0,
                                std::max(0, lHi - lLo + 1 - HitArea::MinimumSide));
    if (lend == 0)
        return {};
    if (across)
        return high ? QRect(lHi - lend + 1, l.top(), lend, l.height()) : QRect(lLo, l.top(), lend, l.height());
    return high ? QRect(l.left(), lHi - lend + 1, l.width(), lend) : QRect(l.left(), lLo, l.width(), lend);
}

// `r` less the strip `cut` taken off one of its sides.
QRect without(QRect r, const QRect &cut)
{
    if (cut.isEmpty() || !cut.intersects(r))
        return r;
    if (cut.left() > r.left())
        r.setRight(std::min(r.right(), cut.left() - 1));
    else if (cut.right() < r.right())
        r.setLeft(std::max(r.left(), cut.right() + 1));
    else if (cut.top() > r.top())
        r.setBottom(std::min(r.bottom(), cut.top() - 1));
    else
        r.setTop(std::max(r.top(), cut.bottom() + 1));
    return r;
}

// A control beside the one whose place is sought: its frame, and whether its own place grows
// across (or up and down), in which case the gap between the two is split half-way.
struct Neighbour {
    QRect frame;
    bool growsAcross = false;
    bool growsUpDown = false;
};

// How far `frame` may grow on one side along the axis before it meets the room's edge or one of
// `others` that lies across its way.
int roomBeside(const QRect &frame, bool vertical, bool towardsLow, const QList<Neighbour> &others, const QRect &room)
{
    const auto [lo, hi] = span(frame, vertical);
    const auto [across0, across1] = span(frame, !vertical);
    const auto [roomLo, roomHi] = span(room, vertical);
    int free = towardsLow ? lo - roomLo : roomHi - hi;
    for (const Neighbour &n : others) {
        const auto [nLo, nHi] = span(n.frame, vertical);
        const auto [nAcross0, nAcross1] = span(n.frame, !vertical);
        if (n.frame == frame || nAcross1 < across0 || nAcross0 > across1)
            continue;
        if (towardsLow && nHi < lo)
            free = std::min(free, lo - nHi - 1);
        else if (!towardsLow && nLo > hi)
            free = std::min(free, nLo - hi - 1);
    }
    return std::max(free, 0);
}

// The place's extent along one axis: MinimumSide about `own` where the room allows, up to the
// controls in its way (those that lie across `band`). The gap to a small control that grows too
// is shared: each first gets what it lacks after using its room on its far side, and what is left
// is split half-way.
std::pair<int, int> extent(const QRect &own, const QRect &band, bool vertical, const QList<Neighbour> &others,
                           const QRect &room)
{
    const auto [lo, hi] = span(own, vertical);
    const auto [band0, band1] = span(band, !vertical);
    auto [min, max] = span(room, vertical);
    const int lacking = std::max(0, HitArea::MinimumSide - (hi - lo + 1));
    for (const Neighbour &n : others) {
        const auto [nLo, nHi] = span(n.frame, vertical);
        const auto [nAcross0, nAcross1] = span(n.frame, !vertical);
        if (nAcross1 < band0 || nAcross0 > band1)
            continue;
        const bool below = nHi < lo; // on the low side
        if (!below && nLo <= hi)
            continue;
        const int gap = below ? lo - nHi - 1 : nLo - hi - 1;
        int take = gap;
        if (vertical ? n.growsUpDown : n.growsAcross) {
            const int nLacking = std::max(0, HitArea::MinimumSide - (nHi - nLo + 1));
            const int need = std::max(0, lacking - roomBeside(own, vertical, !below, others, room));
            const int nNeed = std::max(0, nLacking - roomBeside(n.frame, vertical, below, others, room));
            const int spare = gap - need - nNeed;
            if (spare >= 0) {
                take = need + spare / 2;
            } else {
                // Too little for both: each goes without half of what is missing, so they end up
                // alike (the one on the high side goes without the odd point).
                const int missing = -spare;
                const int mine = below ? missing - missing / 2 : missing / 2;
                take = std::clamp(need - mine, 0, gap);
            }
        }
        if (below)
            min = std::max(min, lo - take);
        else
            max = std::min(max, hi + take);
    }
    return spread(lo, hi, min, max, HitArea::MinimumSide);
}

// The place in the host's coordinates: MinimumSide points about the control, moved off the host's
// edges and off the other controls where there is room.
QRect placeIn(const QWidget *control, const QWidget *host)
{
    static int nested = 0; // a neighbour's place is sought one level deep
    const QRect own = frameIn(control, host);
    if (!markOf(control))
        return own;
    const QRect room = roomIn(host);
    QList<Neighbour> others;
    for (const QWidget *w : host->findChildren<QWidget *>()) {
        if (w == control || !isControl(w) || !w->isVisibleTo(host) || w->testAttribute(Qt::WA_TransparentForMouseEvents)
            || w->isAncestorOf(control) || control->isAncestorOf(w))
            continue;
        Neighbour n{frameIn(w, host)};
        if (n.frame.intersects(own))
            continue;
        // A wide neighbour may lend this control part of its frame.
        if (markOf(w) && markOf(w)->borrower == control)
            n.frame = without(n.frame, lentStrip(w, host));
        // A neighbour whose place can reach this control shares the gap with it (it sees this
        // control too); one whose place cannot keeps all of its place.
        if (takesPresses(w)) {
            const QWidget *theirs = hostOf(w);
            if (theirs->isAncestorOf(control)) {
                n.growsAcross = n.frame.width() < HitArea::MinimumSide;
                n.growsUpDown = n.frame.height() < HitArea::MinimumSide;
            } else if (nested == 0) {
                ++nested;
                const QRect place = placeIn(w, theirs).translated(theirs->mapTo(host, QPoint(0, 0)));
                --nested;
                if (!place.intersects(own))
                    n.frame = place;
            }
        }
        others << n;
    }
    // Reaching past its parent, it gives way to the likes of what holds it on the way to the host
    // (the other tiles or cells of a grid), which take their own taps.
    for (const QWidget *holder = control->parentWidget(); holder && holder != host; holder = holder->parentWidget()) {
        const QWidget *outer = holder->parentWidget();
        if (!outer)
            break;
        for (const QWidget *w : outer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != holder && w->metaObject() == holder->metaObject() && w->size() == holder->size()
                && w->isVisibleTo(host)
                && !w->geometry().intersects(holder->geometry()))
                others << Neighbour{frameIn(w, host)};
    }
    // Up and down first, between the controls above and below it; then across, between the
    // controls beside it at that height.
    const auto [y0, y1] = extent(own, own, true, others, room);
    const auto [x0, x1] = extent(own, QRect(QPoint(own.left(), y0), QPoint(own.right(), y1)), false, others, room);
    // What lies outside the room is cut off from the presses anyway; what it lends is not its.
    return without(QRect(QPoint(x0, y0), QPoint(x1, y1)) & room, lentStrip(control, host));
}

// Whether `control` lies on the larger control `under` (is drawn over it).
bool liesOn(const QWidget *control, const QWidget *under, const QWidget *host)
{
    if (!host->isAncestorOf(under) || under->isAncestorOf(control) || control->isAncestorOf(under))
        return false;
    const QRect a = frameIn(control, host), b = frameIn(under, host);
    if (!a.intersects(b) || qint64(b.width()) * b.height() <= qint64(a.width()) * a.height())
        return false;
    // Drawn later among the children of the nearest widget that holds both.
    const QWidget *common = control->parentWidget();
    while (common && !common->isAncestorOf(under))
        common = common->parentWidget();
    if (!common)
        return false;
    auto branch = [common](const QWidget *w) {
        while (w->parentWidget() != common)
            w = w->parentWidget();
        return w;
    };
    const QObjectList &children = common->children();
    return children.indexOf(branch(control)) > children.indexOf(branch(under));
}

qint64 distanceSquared(const QRect &r, QPoint p)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

// Whether the press at `global` lies in the control's place now.
bool inPlace(const QWidget *control, QPoint global)
{
    const QWidget *host = hostOf(control);
    return host && placeIn(control, host).contains(host->mapFromGlobal(global));
}

// Sees every press of the process before the pressed widget does. One that lands in a control's
// place on something that is no control is the control's: it, its moves and its release go to the
// control, at the nearest point of the control while they stay in the place, and far outside it
// once they leave (so a button lets go without a click). The copies keep the press's time and
// screen position, so the gesture recognizers take them for the same touch.
class HitAreaRouter : public QObject
{
public:
    static void install()
    {
        static HitAreaRouter *router = [] {
            auto *r = new HitAreaRouter;
            qApp->installEventFilter(r);
            return r;
        }();
        Q_UNUSED(router);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (m_forwarding
            || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
                && type != QEvent::MouseButtonRelease)
            || !AnyObject::isWidget(watched))
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            // A press that a widget ignores is offered again to its parents: only the first counts.
            const Key key{type, e->timestamp(), e->globalPosition()};
            if (key == m_lastPress)
                return false;
            m_lastPress = key;
            if (e->button() != Qt::LeftButton)
                return false;
            m_target = HitArea::takerOf(static_cast<QWidget *>(watched), e->globalPosition().toPoint());
            if (!m_target)
                return false;
        } else if (!m_target) {
            return false;
        }
        const QPointer<QWidget> target = m_target;
        if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton)
            m_target = nullptr;
        forward(target, e);
        e->accept();
        return true;
    }

private:
    void forward(QWidget *target, QMouseEvent *e)
    {
        const QPoint global = e->globalPosition().toPoint();
        QPoint local(-100000, -100000);
        if (target->isVisible() && target->isEnabled() && inPlace(target, global)) {
            const QPoint at = target->mapFromGlobal(global);
            local = QPoint(std::clamp(at.x(), 0, target->width() - 1), std::clamp(at.y(), 0, target->height() - 1));
        }
        QMouseEvent copy(e->type(), QPointF(local), QPointF(target->mapTo(target->window(), local)), e->globalPosition(),
                         e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        copy.setTimestamp(e->timestamp());
        m_forwarding = true;
        QApplication::sendEvent(target, &copy);
        m_forwarding = false;
    }

    struct Key {
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        QPointF pos;
        bool operator==(const Key &o) const { return type == o.type && time == o.time && pos == o.pos; }
    };
    Key m_lastPress;
    QPointer<QWidget> m_target;
    bool m_forwarding = false;
};

}

namespace HitArea {

void extend(QWidget *control, QWidget *host)
{
    if (!control)
        return;
    HitAreaMark *mark = markOf(control);
    if (!mark) {
        mark = new HitAreaMark(control);
        auto &all = extended();
        all.removeIf([](const QPointer<QWidget> &c) { return !c; });
        all << control;
    }
    mark->host = host;
    HitAreaRouter::install();
}

void lend(QWidget *lender, QWidget *borrower)
{
    if (!lender || !borrower)
        return;
    extend(borrower);
    if (!markOf(lender))
        extend(lender);
    markOf(lender)->borrower = borrower;
}

QRect of(const QWidget *control)
{
    const QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return control ? control->geometry() : QRect();
    if (!markOf(control))
        return control->geometry() & parent->rect();
    const QWidget *host = hostOf(control);
    return placeIn(control, host).translated(parent->mapFrom(host, QPoint(0, 0)));
}

QWidget *takerOf(const QWidget *receiver, QPoint global)
{
    if (!receiver)
        return nullptr;
    // A press on a control stays its own, unless the extended control lies on it and it is the
    // larger (a background that closes the keyboard, a picture with a badge).
    const QWidget *pressed = nullptr;
    for (const QWidget *w = receiver; w; w = w->parentWidget()) {
        if (isControl(w)) {
            pressed = w;
            break;
        }
        // Qt hands an ignored press no further up than this.
        if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
    QWidget *best = nullptr;
    qint64 bestDistance = 0;
    for (const auto &c : std::as_const(extended())) {
        if (!c || !takesPresses(c))
            continue;
        const QWidget *host = hostOf(c);
        if (!host || (host != receiver && !host->isAncestorOf(receiver)))
            continue;
        if (pressed && !liesOn(c, pressed, host) && !(markOf(pressed) && markOf(pressed)->borrower == c))
            continue;
        const QPoint at = host->mapFromGlobal(global);
        // Cheap test first: no place reaches farther than a finger beyond its control.
        if (!frameIn(c, host).adjusted(-MinimumSide, -MinimumSide, MinimumSide, MinimumSide).contains(at))
            continue;
        if (!placeIn(c, host).contains(at))
            continue;
        const qint64 distance = distanceSquared(frameIn(c, host), at);
        if (!best || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

QWidget *reached(QWidget *window, QPoint at)
{
    if (!window || !window->rect().contains(at))
        return nullptr;
    QWidget *under = window->childAt(at);
    if (!under)
        under = window;
    if (QWidget *taker = takerOf(under, window->mapToGlobal(at)))
        return taker;
    for (QWidget *w = under; w; w = w->parentWidget()) {
        if (isControl(w))
            return w->isEnabled() ? w : nullptr;
        if (w == window || w->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
    return nullptr;
}

}
