#include "platform/desktop/KeyFocus.h"

#include "platform/core/KeyboardMode.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/desktop/ReadingOrder.h"
#include "platform/widgets/AnyObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/TableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <array>

namespace {

constexpr char kMarks[] = "qiyuKeyMarks";
constexpr char kStrip[] = "qiyuKeyStrip";
constexpr char kBackdrop[] = "qiyuBackdrop";
constexpr char kSearch[] = "qiyuKeySearch";
constexpr char kPage[] = "qiyuKeyPage";
constexpr char kScreen[] = "qiyuKeyScreen";
constexpr char kRefresh[] = "qiyuKeyRefresh";
constexpr char kAwaitsTitle[] = "qiyuKeyAwaitsTitle";
constexpr char kRoundedBox[] = "qiyuRingBoxRadius";

// What a widget tells the keyboard of itself, held by the widget (and gone with it).
class Marks : public QObject
{
public:
    explicit Marks(QWidget *owner) : QObject(owner) { setObjectName(QString::fromLatin1(kMarks)); }
    static Marks *of(const QWidget *w, bool make)
    {
        if (!w)
            return nullptr;
        auto *found = w->findChild<Marks *>(QString::fromLatin1(kMarks), Qt::FindDirectChildrenOnly);
        return found || !make ? found : new Marks(const_cast<QWidget *>(w));
    }
    QPointer<QWidget> start;
    std::function<void()> pagePressed; // a page view's (markPage)
};

// The ring around the focused control: a dark line between two white ones, so that one of them
// stands out on any background (white pages, the red bars, black pictures, the dim grey).
class Ring : public QWidget
{
public:
    static constexpr int Out = 3; // how far it reaches out of its control
    static inline const QColor Dark{0, 51, 153};

    explicit Ring(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("qiyuFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        DesktopInput::markPassive(this);
    }

    // The radius of each corner (top-left, top-right, bottom-right, bottom-left); 0: square.
    using Radii = std::array<qreal, 4>;
    void setRadii(const Radii &radii)
    {
        m_radii = radii;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        if (m_radii == Radii{}) {
            frame(p, r, 1, Qt::white);
            frame(p, r.adjusted(1, 1, -1, -1), 2, Dark);
            frame(p, r.adjusted(3, 3, -3, -3), 1, Qt::white);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        band(p, QRectF(r), 0, 1, Qt::white);
        band(p, QRectF(r), 1, 2, Dark);
        band(p, QRectF(r), 3, 1, Qt::white);
    }

private:
    // The band `width` wide that lies `in` from the ring's outside, its corners rounded.
    void band(QPainter &p, const QRectF &r, qreal in, qreal width, const QColor &color) const
    {
        const QPainterPath outer = rounded(r.adjusted(in, in, -in, -in), in);
        const QPainterPath inner = rounded(r.adjusted(in + width, in + width, -in - width, -in - width), in + width);
        p.fillPath(outer.subtracted(inner), color);
    }
    QPainterPath rounded(const QRectF &r, qreal in) const
    {
        Radii c;
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = m_radii[i] > 0 ? qMax<qreal>(0, m_radii[i] - in) : 0;
        QPainterPath path;
        path.moveTo(r.left() + c[0], r.top());
        path.lineTo(r.right() - c[1], r.top());
        path.arcTo(QRectF(r.right() - 2 * c[1], r.top(), 2 * c[1], 2 * c[1]), 90, -90);
        path.lineTo(r.right(), r.bottom() - c[2]);
        path.arcTo(QRectF(r.right() - 2 * c[2], r.bottom() - 2 * c[2], 2 * c[2], 2 * c[2]), 0, -90);
        path.lineTo(r.left() + c[3], r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * c[3], 2 * c[3], 2 * c[3]), 270, -90);
        path.lineTo(r.left(), r.top() + c[0]);
        path.arcTo(QRectF(r.left(), r.top(), 2 * c[0], 2 * c[0]), 180, -90);
        path.closeSubpath();
        return path;
    }

    static void frame(QPainter &p, const QRect &r, int width, const QColor &color)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        p.fillRect(QRect(r.left(), r.top(), r.width(), width), color);
        p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
        p.fillRect(QRect(r.left(), r.top(), width, r.height()), color);
        p.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
    }

    Radii m_radii{};
};

QPointer<Ring> g_ring;
QPointer<QWidget> g_parked; // turned disabled while it had the focus: it gets it back when enabled
bool g_ringDue = false;

QWidget *appWindow() { return DesktopInput::window(); }

// What has the focus in the app's window (kept while the window is not the active one).
QWidget *focusNow()
{
    QWidget *window = appWindow();
    return window ? window->focusWidget() : QApplication::focusWidget();
}

bool isTextInput(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return qobject_cast<const QComboBox *>(w) && static_cast<const QComboBox *>(w)->isEditable();
}

// A page view (markPage).
bool isPageView(const QWidget *w) { return w && w->property(kPage).toBool(); }

// The page view whose page holds `w` (the view itself, or the engine's widgets in it; a notice
// of the view's own is no part of the page).
QWidget *pageOf(QWidget *w)
{
    bool inEngine = false;
    for (QWidget *at = w; at; at = at->parentWidget()) {
        inEngine = inEngine || at->inherits("QWebEngineView");
        if (isPageView(at))
            return at == w || inEngine ? at : nullptr;
    }
    return nullptr;
}

bool within(const QWidget *w, const QWidget *area) { return w && area && (w == area || area->isAncestorOf(w)); }

// What of `w` shows in its window, clipped by what holds it.
QRect seenRect(const QWidget *w)
{
    const QWidget *window = w->window();
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

bool isStop(const QWidget *w)
{
    if (!w->isEnabled() || w->property(kBackdrop).toBool())
        return false;
    if (isPageView(w))
        return true;
    return !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus);
}

// Whether a press at some point of what shows of `w` reaches it: nothing lies over it.
bool uncovered(QWidget *window, QWidget *w, const QRect &seen)
{
    if (seen.isEmpty())
        return false;
    const QPoint c = seen.center();
    const int dx = qMax(0, seen.width() / 2 - 2), dy = qMax(0, seen.height() / 2 - 2);
    for (const QPoint at : {c, c + QPoint(-dx, -dy), c + QPoint(dx, -dy), c + QPoint(-dx, dy), c + QPoint(dx, dy)}) {
        QWidget *under = window->childAt(at);
        if (under && (under == w || w->isAncestorOf(under)))
            return true;
        if (HitArea::reached(window, at) == w)
            return true;
    }
    return false;
}

// A control met on the walk: where it lies, cut only by what cannot scroll it into sight, and
// what of it shows.
struct Placed
{
    QWidget *w;
    QRect reach;
    QRect seen;
    QPoint origin;
};

// How far a scroll view's content reaches for the keyboard: the view's own bounds, and beyond
// them along the way it scrolls (what lies there is scrolled into sight when focused). A pager
// keeps to its page.
QRect scrollReach(const ScrollView *scroll, const QRect &within)
{
    if (scroll->isPagingEnabled() || !scroll->isScrollEnabled())
        return within;
    constexpr int Far = 1 << 24;
    QRect r = within;
    if (scroll->contentSize().height() > scroll->height())
        r.setTop(-Far), r.setBottom(Far);
    if (scroll->contentSize().width() > scroll->width())
        r.setLeft(-Far), r.setRight(Far);
    return r;
}

// The stops of a surface in reading order; `extra` (the focus, where it is no stop) stands among
// them where it lies.
struct Walk
{
    QWidget *window = nullptr;
    QWidget *extra = nullptr;
    QList<QWidget *> found;
    qsizetype extraAt = -1;
    QPointer<QWidget> start;

    // The scroll view that the widgets visited now lie in, and whether it lies under nothing.
    QWidget *viewport = nullptr;
    std::optional<bool> viewportUncovered;

    void visit(QWidget *w, const QRect &reach, const QRect &seen, QPoint origin, bool isSurface)
    {
        if (!isSurface) {
            // What shows must lie under nothing; what lies scrolled away comes into sight, when
            // what it scrolls in lies under nothing.
            bool reachable = isStop(w);
            if (reachable && !seen.isEmpty())
                reachable = uncovered(window, w, seen);
            else if (reachable) {
                if (!viewportUncovered)
                    viewportUncovered = viewport && uncovered(window, viewport, seenRect(viewport));
                reachable = *viewportUncovered;
            }
            if (reachable)
                found << w;
            else if (w == extra)
                extraAt = found.size(), found << w;
        }
        const bool page = isPageView(w);
        if (Marks *m = Marks::of(w, false); m && m->start && m->start->isVisible())
            start = m->start;
        auto *scroll = qobject_cast<ScrollView *>(w);
        QWidget *outerViewport = viewport;
        const std::optional<bool> outerUncovered = viewportUncovered;
        if (scroll) {
            viewport = scroll;
            viewportUncovered.reset();
        }
        // In the one reading order the screen reader follows too.
        QList<Placed> children;
        for (QWidget *c : Reading::order(w)) {
            // A page's own controls are the engine's to go through (a notice over it is ours). A
            // button that shows nothing (a clear place under a form) has no place in the reading.
            if (c->isHidden() || c == g_ring || (page && c->inherits("QWebEngineView")))
                continue;
            if (auto *button = qobject_cast<Button *>(c); button && button->drawsNothing())
                continue;
            const QPoint at = origin + c->pos();
            const QRect frame(at, c->size());
            // A list's content, and its load-more footer below it, scroll into sight.
            const bool scrolls = scroll && (c == scroll->contentWidget() || qobject_cast<LoadMoreFooter *>(c));
            const QRect r = frame & (scrolls ? scrollReach(scroll, reach) : reach);
            if (!r.isEmpty())
                children << Placed{c, r, frame & seen, at};
        }
        for (const Placed &c : children)
            visit(c.w, c.reach, c.seen, c.origin, false);
        viewport = outerViewport;
        viewportUncovered = outerUncovered;
    }
};

Walk walk(QWidget *surface, QWidget *extra)
{
    Walk walk;
    walk.window = surface->window();
    walk.extra = extra;
    const QPoint origin = surface->mapTo(walk.window, QPoint(0, 0));
    const QRect shown = QRect(origin, surface->size()) & walk.window->rect();
    walk.visit(surface, shown, shown, origin, true);
    return walk;
}


void updateRing()
{
    g_ringDue = false;
    QWidget *window = appWindow();
    QWidget *focus = focusNow();
    QWidget *stop = focus ? KeyFocus::stopOf(focus) : nullptr;
    QWidget *top = DesktopInput::topSurface();
    // A page draws its own ring around what it focuses.
    const bool shows = KeyboardMode::on() && window && stop && stop != window && stop->window() == window
                       && stop->isVisible() && !isPageView(stop) && !KeyFocus::isScreen(stop)
                       && within(stop, top);
    const QRect seen = shows ? seenRect(stop) : QRect();
    if (seen.isEmpty()) {
        if (g_ring)
            g_ring->hide();
        return;
    }
    if (!g_ring)
        g_ring = new Ring(window);
    g_ring->setGeometry(seen.adjusted(-Ring::Out, -Ring::Out, Ring::Out, Ring::Out) & window->rect());
    // In a rounded box, where the control meets a corner of the box the ring rounds as it does.
    Ring::Radii radii{};
    for (QWidget *box = stop->parentWidget(); box && box != window; box = box->parentWidget()) {
        const QVariant radius = box->property(kRoundedBox);
        if (!radius.isValid())
            continue;
        const QRect outer(box->mapTo(window, QPoint(0, 0)), box->size());
        const QRect own(stop->mapTo(window, QPoint(0, 0)), stop->size());
        const auto meets = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; };
        const qreal r = radius.toReal() + Ring::Out;
        const QPoint ownCorners[] = {own.topLeft(), own.topRight(), own.bottomRight(), own.bottomLeft()};
        const QPoint boxCorners[] = {outer.topLeft(), outer.topRight(), outer.bottomRight(), outer.bottomLeft()};
        for (size_t i = 0; i < radii.size(); ++i)
            radii[i] = meets(ownCorners[i], boxCorners[i]) ? r : 0;
        break;
    }
    g_ring->setRadii(radii);
    g_ring->raise();
    g_ring->show();
    g_ring->update();
}

void ringSoon()
{
    if (g_ringDue)
        return;
    g_ringDue = true;
    QMetaObject::invokeMethod(qApp, &updateRing, Qt::QueuedConnection);
}

TableView *tableOfCell(const QWidget *cell)
{
    QWidget *content = cell ? cell->parentWidget() : nullptr;
    auto *table = content ? qobject_cast<TableView *>(content->parentWidget()) : nullptr;
    return table && table->contentWidget() == content ? table : nullptr;
}

// The row of a list that holds `w` (itself or a control inside it).
TableViewCell *cellHolding(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *cell = qobject_cast<TableViewCell *>(w); cell && tableOfCell(cell))
            return cell;
    return nullptr;
}

CollectionView *viewOfItem(const QWidget *item)
{
    QWidget *content = item ? item->parentWidget() : nullptr;
    auto *view = content ? qobject_cast<CollectionView *>(content->parentWidget()) : nullptr;
    return view && view->contentWidget() == content ? view : nullptr;
}

bool activate(QWidget *focus)
{
    if (const std::function<void()> *activation = KeyboardMode::activationOf(focus); activation && *activation) {
        (*activation)();
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(focus)) {
        button->click();
        return true;
    }
    if (auto *cell = qobject_cast<TableViewCell *>(focus)) {
        TableView *table = tableOfCell(cell);
        const auto at = table ? table->indexPathForCell(cell) : std::nullopt;
        if (at)
            table->activateRow(*at);
        return bool(at);
    }
    if (auto *item = qobject_cast<CollectionViewCell *>(focus)) {
        CollectionView *view = viewOfItem(item);
        const auto at = view ? view->indexPathForCell(item) : std::nullopt;
        if (at)
            view->activateItem(*at);
        return bool(at);
    }
    return false;
}

// Every row of a table in order, across its sections.
std::optional<IndexPath> rowAfter(const TableView *table, IndexPath at, int step)
{
    for (;;) {
        at.row += step;
        while (at.section >= 0 && at.section < table->numberOfSections()
               && (at.row < 0 || at.row >= table->numberOfRows(at.section))) {
            at.section += step;
            if (at.section < 0 || at.section >= table->numberOfSections())
                return std::nullopt;
            at.row = step > 0 ? 0 : table->numberOfRows(at.section) - 1;
        }
        if (at.section < 0 || at.section >= table->numberOfSections())
            return std::nullopt;
        if (at.row >= 0 && at.row < table->numberOfRows(at.section))
            return at;
    }
}

std::optional<IndexPath> endRow(const TableView *table, bool last)
{
    if (table->numberOfSections() == 0)
        return std::nullopt;
    const IndexPath edge = last ? IndexPath{table->numberOfSections() - 1, table->numberOfRows(table->numberOfSections() - 1)}
                                : IndexPath{0, -1};
    return rowAfter(table, edge, last ? -1 : 1);
}

bool isLastRow(const TableView *table, const IndexPath &at) { return !rowAfter(table, at, 1); }

void focusRow(TableView *table, const IndexPath &at)
{
    table->scrollToRow(at, TableView::ScrollPosition::None, false);
    const bool last = isLastRow(table, at);
    // At the list's end: on to its very end, its footer in sight.
    if (last)
        table->setContentOffset(table->maximumContentOffset());
    if (TableViewCell *cell = table->cellForRow(at))
        KeyFocus::focusByKeyboard(cell);
    // The footer loads more as the reader's scroll there does, once the row holds the focus: the
    // row it left may have scrolled out of sight, and the first row that comes takes the focus
    // only from the list's end.
    if (last)
        if (auto *footer = table->findChild<LoadMoreFooter *>(QString(), Qt::FindDirectChildrenOnly); footer && footer->isVisible())
            footer->beginRefreshing();
}

bool moveInList(QWidget *focus, int key)
{
    TableViewCell *cell = cellHolding(focus);
    TableView *table = tableOfCell(cell);
    const auto at = table ? table->indexPathForCell(cell) : std::nullopt;
    if (!at)
        return false;
    const bool sideways = table->orientation() == Qt::Horizontal;
    const int back = sideways ? Qt::Key_Left : Qt::Key_Up, on = sideways ? Qt::Key_Right : Qt::Key_Down;
    std::optional<IndexPath> to;
    if (key == back || key == on) {
        to = rowAfter(table, *at, key == on ? 1 : -1);
        if (!to) {
            if (key == on) // already the last: still the end, which loads more
                focusRow(table, *at);
            return true;
        }
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        to = endRow(table, key == Qt::Key_End);
        if (to && key == Qt::Key_Home)
            table->scrollToTop(false);
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        const QRect r = table->rectForRow(*at);
        const int screen = sideways ? table->width() : table->height();
        const int step = key == Qt::Key_PageDown ? screen : -screen;
        const QPoint aim = sideways ? QPoint(r.center().x() + step, r.center().y()) : QPoint(r.center().x(), r.center().y() + step);
        to = table->indexPathForRowAt(aim);
        if (!to)
            to = endRow(table, key == Qt::Key_PageDown);
    } else {
        return false;
    }
    if (to)
        focusRow(table, *to);
    return true;
}

bool moveInStrip(QWidget *focus, int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)
        return false;
    QWidget *strip = focus->parentWidget();
    for (; strip && !strip->property(kStrip).toBool(); strip = strip->parentWidget())
        ;
    if (!strip)
        return false;
    QList<QWidget *> stops = KeyFocus::chain(strip);
    std::stable_sort(stops.begin(), stops.end(), [](QWidget *a, QWidget *b) {
        return a->mapTo(a->window(), QPoint(0, 0)).x() < b->mapTo(b->window(), QPoint(0, 0)).x();
    });
    const qsizetype at = stops.indexOf(focus);
    if (at < 0 || stops.isEmpty())
        return false;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Left: to = (at + stops.size() - 1) % stops.size(); break;
    case Qt::Key_Right: to = (at + 1) % stops.size(); break;
    case Qt::Key_Home: to = 0; break;
    default: to = stops.size() - 1; break;
    }
    KeyFocus::focusByKeyboard(stops[to]);
    return true;
}

// A reload button that shows on the surface, nothing lying over it.
bool pressReload(QWidget *top)
{
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (!b->property(kRefresh).toBool() || !b->isVisible() || !b->isEnabled())
            continue;
        if (!uncovered(top->window(), b, seenRect(b)))
            continue;
        b->click();
        return true;
    }
    return false;
}

// The list in view to refresh: the one holding the focus, else the largest that shows.
bool refresh(QWidget *top)
{
    RefreshHeader *chosen = nullptr;
    for (QWidget *w = focusNow(); w && within(w, top) && !chosen; w = w->parentWidget())
        if (auto *scroll = qobject_cast<ScrollView *>(w))
            chosen = scroll->findChild<RefreshHeader *>(QString(), Qt::FindDirectChildrenOnly);
    if (!chosen) {
        int largest = 0;
        for (RefreshHeader *header : top->findChildren<RefreshHeader *>()) {
            QWidget *list = header->parentWidget();
            if (!list || !list->isVisible())
                continue;
            const QRect seen = seenRect(list);
            const int area = seen.isEmpty() ? 0 : seen.width() * seen.height();
            if (area > largest && uncovered(top->window(), list, seen)) {
                largest = area;
                chosen = header;
            }
        }
    }
    if (!chosen)
        return pressReload(top);
    if (!chosen->isRefreshing())
        chosen->beginRefreshing();
    return true;
}

bool search(QWidget *top)
{
    QWidget *window = top->window();
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (!b->property(kSearch).toBool() || !b->isVisible() || !b->isEnabled())
            continue;
        // Pages side by side: the one in the window (its list may have scrolled the control away).
        const int x = b->mapTo(window, QPoint(b->width() / 2, 0)).x();
        if (x < 0 || x >= window->width())
            continue;
        b->click();
        return true;
    }
    return false;
}

// The stop after (or before) `at` on the surface `top`; from outside it, where the surface starts
// (its last stop going back).
QWidget *nextStop(QWidget *top, QWidget *at, bool forward)
{
    const Walk w = walk(top, at);
    QList<QWidget *> stops = w.found;
    if (w.extraAt >= 0)
        stops.removeAt(w.extraAt);
    if (stops.isEmpty())
        return nullptr;
    const qsizetype i = at ? w.found.indexOf(at) : -1;
    const bool startsHere = w.start && stops.contains(w.start.data());
    if (i < 0) // coming onto the surface: its first control, or where its screen starts
        return forward ? (startsHere ? w.start.data() : stops.first()) : stops.last();
    // From a screen that has just opened: where it starts.
    if (forward && startsHere && KeyFocus::isScreen(at) && at->isAncestorOf(w.start))
        return w.start.data();
    if (w.extraAt == i) // from a control that is no stop now: the stops beside where it lies
        return forward ? (i < stops.size() ? stops[i] : stops.first()) : (i > 0 ? stops[i - 1] : stops.last());
    const qsizetype n = stops.size();
    return stops[((forward ? i + 1 : i - 1) % n + n) % n];
}

// A row of a list whose rows are stops, holding `w` (the row, or a control in it).
struct RowOf
{
    TableView *table = nullptr;
    TableViewCell *cell = nullptr;
    IndexPath row;
};
std::optional<RowOf> rowHolding(QWidget *w)
{
    TableViewCell *cell = cellHolding(w);
    TableView *table = tableOfCell(cell);
    const auto at = table && (cell->focusPolicy() & Qt::TabFocus) ? table->indexPathForCell(cell) : std::nullopt;
    if (!at)
        return std::nullopt;
    return RowOf{table, cell, *at};
}

// Where Tab goes on in a list beyond the rows that show: the row to scroll into sight first.
struct Onward
{
    TableView *table;
    IndexPath row;
};
std::optional<Onward> onwardInList(QWidget *at, QWidget *to, bool forward)
{
    const std::optional<RowOf> from = at ? rowHolding(at) : std::nullopt;
    const std::optional<RowOf> into = to ? rowHolding(to) : std::nullopt;
    const bool stays = from && into && from->table == into->table;
    if (from && !stays && (forward || at == from->cell)) {
        // Leaving the rows that show: on to the next row (Shift+Tab from a row: the one before).
        if (const auto next = rowAfter(from->table, from->row, forward ? 1 : -1))
            return Onward{from->table, *next};
    }
    if (into && !(from && from->table == into->table)) {
        // Coming into a list: its first row (its last, going back).
        if (const auto end = endRow(into->table, !forward); end && *end != into->row)
            return Onward{into->table, *end};
    }
    return std::nullopt;
}

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            // The mouse (or a finger) is in hand: the ring goes until the keyboard moves the focus again.
            if (KeyboardMode::on()) {
                KeyboardMode::set(false);
                ringSoon();
            }
            break;
        case QEvent::FocusIn:
            if (AnyObject::isWidget(watched) && watched != appWindow())
                g_parked = nullptr;
            [[fallthrough]];
        case QEvent::FocusOut:
            if (AnyObject::isWidget(watched))
                ringSoon();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (g_ring && AnyObject::isWidget(watched) && watched != g_ring) {
                auto *w = static_cast<QWidget *>(watched);
                QWidget *focus = focusNow();
                if ((focus && (w == focus || w->isAncestorOf(focus))) || w->parentWidget() == appWindow())
                    ringSoon();
            }
            break;
        case QEvent::EnabledChange:
            if (watched == g_parked && g_parked->isEnabled() && g_parked->isVisible()) {
                QWidget *focus = focusNow();
                QPointer<QWidget> back = g_parked;
                g_parked = nullptr;
                if (!focus || focus == appWindow())
                    back->setFocus(Qt::OtherFocusReason);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

}

namespace KeyFocus {

void install()
{
    static Filter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

void reset()
{
    KeyboardMode::set(false);
    g_parked = nullptr;
}

QWidget *stopOf(QWidget *focus)
{
    if (QWidget *page = pageOf(focus))
        return page;
    return focus;
}

QList<QWidget *> chain(QWidget *surface)
{
    return surface ? walk(surface, nullptr).found : QList<QWidget *>();
}

void focusByKeyboard(QWidget *control, Qt::FocusReason reason)
{
    if (!control)
        return;
    KeyboardMode::set(true);
    g_parked = nullptr;
    ScrollView::bringIntoSight(control);
    control->setFocus(reason);
    updateRing();
}

bool focusFirstIn(QWidget *area)
{
    const QList<QWidget *> stops = chain(area);
    if (stops.isEmpty())
        return false;
    focusByKeyboard(stops.first(), Qt::TabFocusReason);
    return true;
}

bool moveFocus(bool forward)
{
    QWidget *top = DesktopInput::topSurface();
    if (!top)
        return false;
    QWidget *focus = focusNow();
    QWidget *at = focus && within(focus, top) ? stopOf(focus) : nullptr;
    QWidget *to = nextStop(top, at, forward);
    if (!to)
        return false;
    // A list runs on past what shows: its rows are stops one after another, the next one scrolled
    // into sight; coming into a list, Tab starts at its first row, Shift+Tab at its last.
    if (const std::optional<Onward> on = onwardInList(at, to, forward)) {
        on->table->scrollToRow(on->row, TableView::ScrollPosition::None, false);
        to = nextStop(top, at, forward);
        TableViewCell *cell = on->table->cellForRow(on->row);
        // The row scrolled into sight (unless it is no stop: a row of controls, which come on
        // their own), or the control of it next to where the focus was.
        if (cell && (cell->focusPolicy() & Qt::TabFocus) && !(to && (to == cell || cell->isAncestorOf(to))))
            to = cell;
    }
    if (!to)
        return false;
    focusByKeyboard(to, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool focusNextPrevChild(QWidget *window, bool next)
{
    QWidget *focus = focusNow();
    if (focus && focus != window && focus->window() == window) {
        // The focused control hides or turns disabled: the window keeps the focus (no field
        // takes it, raising the keyboard); a control disabled for a moment gets it back.
        if (!focus->isVisible() || !focus->isEnabled()) {
            g_parked = focus->isVisible() ? focus : nullptr;
            window->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    KeyboardMode::set(true);
    moveFocus(next);
    return true;
}

bool key(QKeyEvent *event, QWidget *top)
{
    const int k = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *focus = focusNow();
    const bool onTop = within(focus, top);
    const bool typing = onTop && isTextInput(focus);
    const bool inPage = onTop && pageOf(focus);
    const auto taken = [](bool done) {
        if (done)
            KeyboardMode::set(true);
        return done;
    };
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (inPage)
            return false; // the page moves through its links, then hands the focus on
        KeyboardMode::set(true);
        moveFocus(k == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    if ((k == Qt::Key_F5 && !mods) || (k == Qt::Key_R && mods == Qt::ControlModifier))
        return taken(refresh(top));
    if ((k == Qt::Key_F && mods == Qt::ControlModifier) || (k == Qt::Key_Slash && !typing && !(mods & ~Qt::ShiftModifier)))
        return taken(search(top));
    if (inPage && !mods && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && !event->isAutoRepeat())
        if (Marks *m = Marks::of(pageOf(focus), false); m && m->pagePressed)
            m->pagePressed(); // then the page's own
    if (!onTop || typing || inPage || mods)
        return false;
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return taken(activate(focus));
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return taken(moveInList(focus, k) || moveInStrip(focus, k));
    default:
        return false;
    }
}

bool keyboardMode() { return KeyboardMode::on(); }

void keyUsed() { KeyboardMode::set(true); }

QWidget *ring() { return g_ring && g_ring->isVisible() ? g_ring.data() : nullptr; }

void nameScreen(QWidget *screen, const QString &title)
{
    if (!screen)
        return;
    screen->setProperty(kScreen, true);
    if (title.isEmpty() || Accessible::nameOf(screen) == title)
        return;
    Accessible::setRole(screen, QAccessible::Pane);
    Accessible::setName(screen, title);
    // A screen that holds the focus itself as its title comes (a page's own title) says it as
    // any control renamed under the reader does (Accessible::tell).
}

void enterScreen(QWidget *screen, const QString &title)
{
    if (!screen)
        return;
    nameScreen(screen, title);
    if (!(KeyboardMode::on() || QAccessible::isActive()) || !screen->isVisible())
        return;
    QWidget *focus = focusNow();
    if (focus && focus != screen && screen->isAncestorOf(focus) && focus->isVisible())
        return; // the screen put it where it starts
    QWidget *top = DesktopInput::topSurface();
    if (!top || !within(screen, top))
        return; // something stands over it (an alert it raised)
    if (title.isEmpty() && !screen->property(kAwaitsTitle).toBool()) {
        const QList<QWidget *> stops = chain(screen);
        if (!stops.isEmpty())
            focusByKeyboard(stops.first(), Qt::OtherFocusReason);
        return;
    }
    screen->setFocus(Qt::OtherFocusReason);
    updateRing();
}

void awaitTitle(QWidget *screen)
{
    if (screen)
        screen->setProperty(kAwaitsTitle, true);
}

bool isScreen(const QWidget *widget) { return widget && widget->property(kScreen).toBool(); }

void setStart(QWidget *screen, QWidget *control)
{
    if (Marks *m = Marks::of(screen, true))
        m->start = control;
}

void setActivate(QWidget *control, std::function<void()> activate)
{
    KeyboardMode::setActivate(control, std::move(activate));
}

void markPage(QWidget *view, std::function<void()> pressed)
{
    if (Marks *m = Marks::of(view, true)) {
        view->setProperty(kPage, true);
        m->pagePressed = std::move(pressed);
    }
}

void setStrip(QWidget *strip)
{
    if (strip)
        strip->setProperty(kStrip, true);
}

void markBackdrop(QWidget *backdrop)
{
    if (!backdrop)
        return;
    backdrop->setProperty(kBackdrop, true);
    backdrop->setFocusPolicy(Qt::NoFocus);
}

void setRoundedBox(QWidget *box, qreal radius)
{
    if (box)
        box->setProperty(kRoundedBox, radius);
}

void markSearch(QAbstractButton *control)
{
    if (control)
        control->setProperty(kSearch, true);
}

void markRefresh(QAbstractButton *control)
{
    if (control)
        control->setProperty(kRefresh, true);
}

Memory remember(QWidget *screen)
{
    Memory m;
    QWidget *focus = focusNow();
    if (!focus || !screen || !screen->isAncestorOf(focus))
        return m;
    m.byKeyboard = KeyboardMode::on();
    m.control = stopOf(focus);
    if (TableViewCell *cell = cellHolding(m.control)) {
        TableView *table = tableOfCell(cell);
        if (const auto at = table ? table->indexPathForCell(cell) : std::nullopt) {
            m.table = table;
            m.section = at->section;
            m.row = at->row;
        }
    }
    return m;
}

bool letGo(const QWidget *leaving)
{
    QWidget *focus = focusNow();
    if (!focus || !leaving || focus->window() != leaving->window() || !OverlayFocus::isLeaving(focus))
        return false;
    focus->clearFocus();
    return true;
}

void giveBack(const Memory &memory, const QWidget *leaving)
{
    if (!memory.byKeyboard || !KeyboardMode::on())
        return;
    QWidget *window = appWindow();
    QWidget *focus = focusNow();
    // Something the reader sees holds it already (not an overlay on its way out).
    if (focus && focus != window && focus->isVisible() && !(leaving && (focus == leaving || leaving->isAncestorOf(focus)))
        && !OverlayFocus::isLeaving(focus))
        return;
    QWidget *to = memory.control;
    auto *table = qobject_cast<TableView *>(memory.table.data());
    if (table && memory.section >= 0 && memory.section < table->numberOfSections() && memory.row >= 0
        && memory.row < table->numberOfRows(memory.section)) {
        // The row, or the control within it while the row's cell still shows that row.
        to = table->controlToRefocus({memory.section, memory.row}, to);
    }
    if (!to || !to->isVisible() || !to->isEnabled() || to->window() != window)
        return;
    focusByKeyboard(to);
}

}
