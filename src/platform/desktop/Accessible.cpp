#include "platform/desktop/Accessible.h"

#include "platform/core/AccessibleHint.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/ReadingOrder.h"
#include "platform/widgets/AnyObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// The press a drawn control does (AccessibleHint::setPress), or null.
const std::function<void()> *pressOf(const QWidget *widget) { return AccessibleHint::pressOf(widget); }

// The control a wider place to tap belongs to (setPartOf), kept on the part.
class PartOf : public QObject
{
public:
    PartOf(QWidget *part, QWidget *control) : QObject(part), control(control)
    {
        setObjectName(QStringLiteral("qiyuAccessiblePartOf"));
    }
    QPointer<QWidget> control;
};

PartOf *partOfHolder(const QWidget *widget)
{
    return widget ? widget->findChild<PartOf *>(QStringLiteral("qiyuAccessiblePartOf"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool hasProperty(const QObject *o, const char *name) { return o && o->property(name).isValid(); }

void sendState(QWidget *widget, void (*mark)(QAccessible::State &))
{
    QAccessible::State changed;
    mark(changed);
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

// A widget laid wholly outside its window (the closed side menu waits beside it) shows nothing.
bool outsideWindow(const QWidget *w)
{
    const QWidget *window = w->window();
    if (window == w || !w->isVisible())
        return false;
    return !QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersects(window->rect());
}

// A widget wholly under an opaque one stacked over it (a screen under the screen pushed over it)
// shows nothing either.
bool covered(const QWidget *w)
{
    for (const QWidget *a = w; a && !a->isWindow(); a = a->parentWidget()) {
        const QWidget *parent = a->parentWidget();
        if (!parent)
            break;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(a)) + 1; i > 0 && i < siblings.size(); ++i) {
            auto *over = qobject_cast<const QWidget *>(siblings[i]);
            if (over && !over->isWindow() && over->isVisible() && over->autoFillBackground()
                && over->palette().color(over->backgroundRole()).alpha() == 255
                && over->geometry().contains(a->geometry()))
                return true;
        }
    }
    return false;
}

// The hinted states every interface of ours adds to Qt's own.
void addHintedStates(const QWidget *w, QAccessible::State &s)
{
    if (outsideWindow(w) || covered(w) || partOfHolder(w))
        s.invisible = true;
    if (hasProperty(w, AccessibleHint::CheckedProperty)) {
        s.checkable = true;
        s.checked = w->property(AccessibleHint::CheckedProperty).toBool();
    }
    if (hasProperty(w, AccessibleHint::SelectedProperty)) {
        s.selectable = true;
        s.selected = w->property(AccessibleHint::SelectedProperty).toBool();
    }
    if (w->property(AccessibleHint::BusyProperty).toBool())
        s.busy = true;
    if (hasProperty(w, AccessibleHint::ExpandedProperty)) {
        s.expandable = true;
        s.expanded = w->property(AccessibleHint::ExpandedProperty).toBool();
        s.collapsed = !s.expanded;
    }
}

// The children that show, in reading order.
QList<QWidget *> shownChildren(const QWidget *parent)
{
    QList<QWidget *> list = Reading::order(parent);
    list.removeIf([](const QWidget *w) { return w->isHidden(); });
    return list;
}

// The children a reader meets under `parent`, shown or hidden (a hidden one is read as
// invisible), in reading order as Tab goes. The toolkit's own helpers, the keyboard's focus ring,
// the parts of other controls (setPartOf) and buttons that show nothing are left out.
QList<QWidget *> readChildren(const QWidget *parent)
{
    QList<QWidget *> list = Reading::order(parent);
    list.removeIf([](const QWidget *w) {
        return w->inherits("QFocusFrame") || w->objectName() == QLatin1String("qiyuFocusRing") || w->inherits("QMenu")
               || w->objectName() == QLatin1String("qt_rubberband") || w->objectName() == QLatin1String("qt_spinbox_lineedit")
               || Accessible::partOf(w)
               || (qobject_cast<const Button *>(w) && static_cast<const Button *>(w)->drawsNothing());
    });
    return list;
}

// What a widget shows, as one text: its own given name, a label's or a button's text, else the
// texts of what it holds in reading order. Input fields say nothing of what is typed in them.
void collectShown(QWidget *w, QStringList &parts)
{
    if (!w->accessibleName().isEmpty()) {
        parts << w->accessibleName();
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString text = label->text().simplified();
        if (!text.isEmpty() && label->textFormat() != Qt::RichText)
            parts << text;
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (!button->text().simplified().isEmpty())
            parts << button->text().simplified();
        return;
    }
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        return;
    for (QWidget *child : shownChildren(w))
        collectShown(child, parts);
}

QString shownText(QWidget *w)
{
    QStringList parts;
    for (QWidget *child : shownChildren(w))
        collectShown(child, parts);
    parts.removeAll(QString());
    return ShownText::bounded(parts.join(QStringLiteral("，")));
}

TableView *tableOfContent(QObject *content)
{
    auto *table = qobject_cast<TableView *>(content ? content->parent() : nullptr);
    return table && table->contentWidget() == content ? table : nullptr;
}

// What a table's content holds beside its rows and section titles: its header and footer views
// and the pull-to-refresh and load-more controls. They stand beside the list, not in it.
bool besideTheRows(const QWidget *w, const TableView *table)
{
    return w == table->tableHeaderView() || w == table->tableFooterView() || w->inherits("RefreshControl");
}

class ViewAccessible : public QAccessibleWidget
{
public:
    explicit ViewAccessible(QWidget *w) : QAccessibleWidget(w) {}

    int childCount() const override { return int(readChildren(widget()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = readChildren(widget());
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(readChildren(widget()).indexOf(static_cast<QWidget *>(child->object())));
    }

    QAccessibleInterface *parent() const override
    {
        // A table's header, footer and refresh controls belong to the table beside its list.
        if (TableView *table = tableOfContent(widget()->parentWidget()); table && besideTheRows(widget(), table))
            return QAccessible::queryAccessibleInterface(table);
        return QAccessibleWidget::parent();
    }

    QAccessible::Role role() const override
    {
        const QAccessible::Role hinted = AccessibleHint::role(widget());
        return hinted != QAccessible::NoRole ? hinted : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget()))
                s = label->text().simplified();
            else if (pressOf(widget()))
                s = shownText(widget());
        }
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        addHintedStates(widget(), s);
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (pressOf(widget()) && widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            if (const std::function<void()> *p = pressOf(widget()); p && *p && widget()->isEnabled())
                (*p)();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A button of ours: named by its title, or by the name a picture-only one was given.
class ButtonAccessible : public ViewAccessible
{
public:
    explicit ButtonAccessible(Button *b) : ViewAccessible(b) {}
    Button *button() const { return static_cast<Button *>(widget()); }

    bool isToggle() const { return button()->property("qiyuAccessibleToggle").toBool(); }
    bool isTab() const
    {
        return AccessibleHint::role(button()) == QAccessible::PageTab
               || (AccessibleHint::role(button()) == QAccessible::NoRole
                   && AccessibleHint::role(button()->parentWidget()) == QAccessible::PageTabList);
    }

    QAccessible::Role role() const override
    {
        const QAccessible::Role hinted = AccessibleHint::role(button());
        if (hinted != QAccessible::NoRole)
            return hinted;
        if (isTab())
            return QAccessible::PageTab;
        return isToggle() || hasProperty(button(), AccessibleHint::CheckedProperty) ? QAccessible::CheckBox
                                                                                    : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            // What it shows now: a button whose title follows its state ("排序|删除", "完成").
            const QString title = button()->currentTitle().simplified();
            // A picture-only way back (the arrow at a bar's left) does what its name says.
            if (title.isEmpty() && DesktopInput::isMarkedBack(button()))
                return QStringLiteral("返回");
            // A picture whose name is a label laid inside the button.
            return title.isEmpty() ? shownText(button()) : title;
        }
        return ViewAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ViewAccessible::state();
        // A button that draws nothing and was given no name (a bar's empty slot, a clear place
        // beside a form's fields that puts the keyboard away) is nothing a reader can see; a clear
        // button over a drawn control is named where it is made.
        if (button()->drawsNothing())
            s.invisible = true;
        s.pressed = button()->isDown();
        if (isTab()) {
            s.selectable = true;
            s.selected = button()->isSelected();
        }
        if (isToggle()) {
            s.checkable = true;
            s.checked = button()->isSelected();
        }
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (AccessibleHint::role(button()) == QAccessible::Heading) // a title: nothing to press
            return names;
        if (button()->isEnabled())
            names << pressAction();
        if (isToggle() && button()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if ((action == pressAction() || action == toggleAction()) && button()->isEnabled()) {
            if (const std::function<void()> *p = pressOf(button()); p && *p)
                (*p)();
            else
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// An interface whose children are the widgets that children() lists, in that order.
template <class Base>
class ListedChildren : public Base
{
public:
    using Base::Base;

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget *>(child->object())));
    }

protected:
    virtual QList<QWidget *> children() const = 0;
};

int rowCount(const TableView *table)
{
    int n = 0;
    for (int s = 0; s < table->numberOfSections(); ++s)
        n += table->numberOfRows(s);
    return n;
}

// The rows of a table: a list (or a tab list) of the rows in view, among whatever else its
// content holds (a header, section titles, a footer), in reading order.
class RowsAccessible : public ListedChildren<QAccessibleWidget>
{
public:
    RowsAccessible(QWidget *content, TableView *table) : ListedChildren(content), m_table(table) {}

    QAccessible::Role role() const override
    {
        const QAccessible::Role hinted = AccessibleHint::role(m_table);
        if (hinted != QAccessible::NoRole)
            return hinted;
        return rowCount(m_table) > 0 && showsAnItem() ? QAccessible::List : QAccessible::Client;
    }
    // Some row in view is an item a reader meets (rows that show nothing are left out).
    bool showsAnItem() const
    {
        for (QWidget *w : children())
            if (qobject_cast<TableViewCell *>(w))
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w); iface && !iface->state().invisible)
                    return true;
        return false;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_table->accessibleName();
        if (t == QAccessible::Description && role() == QAccessible::List)
            return QStringLiteral("共 %1 条").arg(rowCount(m_table));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        addHintedStates(m_table, s);
        return s;
    }
private:
    QList<QWidget *> children() const override
    {
        QList<QWidget *> list = shownChildren(widget());
        list.removeIf([this](QWidget *w) { return besideTheRows(w, m_table); });
        return list;
    }
    TableView *m_table;
};

// The table itself: what stands before its rows (the pull-to-refresh control, the header view),
// the list of its rows, and what follows them (the footer view, the load-more control).
class TableAccessible : public ListedChildren<ViewAccessible>
{
public:
    explicit TableAccessible(TableView *table) : ListedChildren(table) {}
    TableView *table() const { return static_cast<TableView *>(widget()); }

    // The role and the name given to a table are its list's (see RowsAccessible).
    QAccessible::Role role() const override { return QAccessible::Client; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name || t == QAccessible::Description ? QString() : ViewAccessible::text(t);
    }

private:
    QList<QWidget *> children() const override
    {
        QWidget *content = table()->contentWidget();
        QList<QWidget *> before, after;
        QList<QWidget *> rows;
        for (QWidget *w : shownChildren(content))
            (besideTheRows(w, table()) ? (rows.isEmpty() ? before : after) : rows) << w;
        QList<QWidget *> list = shownChildren(table());
        const qsizetype at = list.indexOf(content);
        if (at < 0)
            return list;
        return list.mid(0, at) + before + list.mid(at, 1) + after + list.mid(at + 1);
    }
};

// One row: a list item (a tab in a tab list) named by what it shows, told its place.
class RowAccessible : public ViewAccessible
{
public:
    explicit RowAccessible(TableViewCell *cell) : ViewAccessible(cell) {}
    TableViewCell *cell() const { return static_cast<TableViewCell *>(widget()); }
    TableView *table() const { return tableOfContent(cell()->parentWidget()); }

    QAccessible::Role role() const override
    {
        const QAccessible::Role hinted = AccessibleHint::role(cell());
        if (hinted != QAccessible::NoRole)
            return hinted;
        TableView *t = table();
        if (!t)
            return QAccessible::Grouping; // a form's part made as a cell, outside any list
        const QAccessible::Role rows = AccessibleHint::role(t);
        if (rows == QAccessible::PageTabList)
            return QAccessible::PageTab;
        if (rows != QAccessible::NoRole && rows != QAccessible::List)
            return QAccessible::Pane; // a pager's pages
        return QAccessible::ListItem;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && (role() == QAccessible::ListItem || role() == QAccessible::PageTab)) {
            const QString given = cell()->accessibleName();
            return given.isEmpty() ? shownText(cell()) : given;
        }
        if (t == QAccessible::Description && cell()->accessibleDescription().isEmpty() && role() == QAccessible::ListItem) {
            const int place = placeInTable();
            if (place > 0)
                return QStringLiteral("第 %1 条，共 %2 条").arg(place).arg(rowCount(table()));
        }
        return ViewAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ViewAccessible::state();
        s.selectable = true;
        s.selected = s.selected || cell()->isSelected();
        // A row that shows nothing (no text, no control: a spacer, a part still empty) is no item.
        if (role() == QAccessible::ListItem && cell()->accessibleName().isEmpty() && shownText(cell()).isEmpty()
            && cell()->findChildren<QAbstractButton *>().isEmpty())
            s.invisible = true;
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (role() != QAccessible::Pane
            && (pressOf(cell()) || (table() && table()->allowsSelection() && placeInTable() > 0)))
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (const std::function<void()> *p = pressOf(cell()); p && *p) {
            (*p)();
            return;
        }
        TableView *t = table();
        if (!t)
            return;
        if (const auto ip = t->indexPathForCell(cell()))
            t->activateRow(*ip);
    }

private:
    // 1 for the table's first row, across its sections; 0 when the cell is not one of its rows.
    int placeInTable() const
    {
        TableView *t = table();
        const auto ip = t ? t->indexPathForCell(cell()) : std::nullopt;
        if (!ip)
            return 0;
        int before = 0;
        for (int s = 0; s < ip->section; ++s)
            before += t->numberOfRows(s);
        return before + ip->row + 1;
    }
};

// Widgets of Qt's own kinds keep Qt's interfaces (a label's text, a field's editing, a page
// view's tree); every other widget is ours, so that a role, a state or a press given to it after
// Qt first asked about it (as a widget is being made) still counts.
bool isQtKind(const QWidget *w)
{
    static const char *const kinds[] = {
        "QFrame",     "QAbstractButton",  "QLineEdit",         "QAbstractSlider", "QComboBox",
        "QAbstractSpinBox", "QProgressBar", "QTabBar",         "QMenu",           "QMenuBar",
        "QToolBar",   "QDialogButtonBox", "QRubberBand",       "QGroupBox",       "QStatusBar",
        "QWebEngineView", "QOpenGLWidget", "QCalendarWidget",  "QDockWidget",     "QMdiSubWindow",
        "QSizeGrip",  "QSplitterHandle",  "QWindowContainer",  "QFocusFrame",     "QVideoWidget",
    };
    for (const char *kind : kinds)
        if (w->inherits(kind))
            return true;
    return false;
}

// The label a form sets beside a field, on its row to its left ("旧密码："), or laid inside it as
// its hint.
QString labelOf(const QWidget *field)
{
    for (const QObject *child : field->children())
        if (auto *inside = qobject_cast<const QLabel *>(child); inside && !inside->text().trimmed().isEmpty())
            return inside->text();
    const QWidget *parent = field->parentWidget();
    if (!parent)
        return {};
    const QRect at = field->geometry();
    const QLabel *best = nullptr;
    for (const QObject *o : parent->children()) {
        auto *label = qobject_cast<const QLabel *>(o);
        if (!label || label->isHidden() || label->text().trimmed().isEmpty())
            continue;
        const QRect r = label->geometry();
        const int middle = r.center().y();
        if (r.right() <= at.left() && middle >= at.top() && middle <= at.bottom()
            && (!best || r.right() > best->geometry().right()))
            best = label;
    }
    return best ? best->text() : QString();
}

// A field without a name of its own is named by its hint ("请输入手机号"), as it shows it, or by
// the label beside it.
class FieldNames : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && AnyObject::isWidget(watched)) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->accessibleName().isEmpty())
                return false;
            QString hint;
            if (auto *line = qobject_cast<QLineEdit *>(w))
                hint = line->placeholderText();
            else if (auto *text = qobject_cast<QTextEdit *>(w))
                hint = text->placeholderText();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
                hint = plain->placeholderText();
            else
                return false;
            if (hint.trimmed().isEmpty())
                hint = labelOf(w);
            hint = hint.simplified();
            while (hint.endsWith(u'：') || hint.endsWith(u':'))
                hint.chop(1);
            if (!hint.isEmpty())
                w->setAccessibleName(ShownText::bounded(hint));
        }
        return false;
    }
};

// What the app tells the screen reader passes here on its way to the bus (QAccessible's update
// handler):
// - a field that hides what is typed (a password) sends its changes with its dots, never with the
//   characters: Qt's line edit sends what was typed in its text events, which the bus hands to the
//   reader as they are (GTK's password entries send nothing of them);
// - a text field that takes the focus moves its caret and selects its text as the focus comes,
//   before Qt says it has the focus: a reader then moves there without a word, or says only the
//   selected text. Those events are held until the focus has been told, and follow it.
namespace Guard {

QAccessible::UpdateHandler sink = nullptr; // where events go instead of the platform (tests)
QPointer<QObject> arriving;                // the field taking the focus now
QPointer<QObject> focusTold;               // what the reader was last told has the focus
QString focusToldName;                     // and the name it was told of it since
struct Held
{
    QAccessible::Event type;
    int cursor, start, end;
};
QList<Held> held;

void toBus(QAccessibleEvent *event)
{
    if (sink) {
        sink(event);
        return;
    }
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility *platform = integration->accessibility())
            platform->notifyAccessibilityUpdate(event);
}

QLineEdit *hiding(QObject *object)
{
    // Every event passes here, the page engine's objects' among them: no call on one that is no widget.
    auto *line = qobject_cast<QLineEdit *>(AnyObject::widget(object));
    return line && line->echoMode() != QLineEdit::Normal ? line : nullptr;
}

// The dots the field shows for `n` characters.
QString dots(QLineEdit *line, qsizetype n)
{
    const QChar dot(line->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, line));
    return line->echoMode() == QLineEdit::NoEcho ? QString() : QString(n, dot.isNull() ? QChar(u'\u25cf') : dot);
}

void release()
{
    QObject *field = arriving;
    arriving = nullptr;
    const QList<Held> events = std::exchange(held, {});
    if (!field)
        return;
    for (const Held &h : events) {
        if (h.type == QAccessible::TextCaretMoved) {
            QAccessibleTextCursorEvent e(field, h.cursor);
            toBus(&e);
        } else {
            QAccessibleTextSelectionEvent e(field, h.start, h.end);
            e.setCursorPosition(h.cursor);
            toBus(&e);
        }
    }
}

void update(QAccessibleEvent *event)
{
    QObject *object = event->object();
    if (object && object == arriving) {
        if (event->type() == QAccessible::TextCaretMoved) {
            held << Held{event->type(), static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition(), 0, 0};
            return;
        }
        if (event->type() == QAccessible::TextSelectionChanged) {
            auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
            held << Held{event->type(), selection->cursorPosition(), selection->selectionStart(), selection->selectionEnd()};
            return;
        }
    }
    if (QLineEdit *line = hiding(object)) {
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
            QAccessibleTextInsertEvent masked(line, e->changePosition(), dots(line, e->textInserted().size()));
            masked.setCursorPosition(e->cursorPosition());
            toBus(&masked);
            return;
        }
        case QAccessible::TextRemoved: {
            auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
            QAccessibleTextRemoveEvent masked(line, e->changePosition(), dots(line, e->textRemoved().size()));
            masked.setCursorPosition(e->cursorPosition());
            toBus(&masked);
            return;
        }
        case QAccessible::TextUpdated: {
            auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
            QAccessibleTextUpdateEvent masked(line, e->changePosition(), dots(line, e->textRemoved().size()),
                                              dots(line, e->textInserted().size()));
            masked.setCursorPosition(e->cursorPosition());
            toBus(&masked);
            return;
        }
        case QAccessible::ValueChanged: {
            QAccessibleValueChangeEvent masked(line, dots(line, line->text().size()));
            toBus(&masked);
            return;
        }
        default:
            break;
        }
    }
    toBus(event);
    if (event->type() == QAccessible::Focus) {
        focusTold = object;
        QWidget *widget = AnyObject::widget(object);
        focusToldName = widget ? Accessible::nameOf(widget) : QString();
        if (object && object == arriving)
            release();
    } else if (event->type() == QAccessible::NameChanged && object && object == focusTold) {
        // The control the reader is on took a new name: say it (a name set before the focus was
        // told is said with the focus; the same name set again is no news).
        QWidget *widget = AnyObject::widget(object);
        if (Accessible::readerIsOn(widget))
            if (const QString name = Accessible::nameOf(widget); !name.isEmpty() && name != focusToldName) {
                focusToldName = name;
                Accessible::tell(widget->window(), name);
            }
    }
}

// A text field is taking the focus: its caret and selection wait for the focus to be told.
class Arrivals : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && AnyObject::isWidget(watched)
            && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QTextEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched))) {
            release();
            arriving = watched;
            // Whatever happens, what was held goes once the focus has come (Qt tells it within the
            // same call).
            QMetaObject::invokeMethod(this, &release, Qt::QueuedConnection);
        }
        return false;
    }
};

}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Asked for each class from the object's own up; answer at its own class only, so that a
    // subclass of Qt's that we do not know keeps Qt's interface.
    if (!AnyObject::isWidget(object) || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (auto *b = qobject_cast<Button *>(w))
        return new ButtonAccessible(b);
    if (auto *cell = qobject_cast<TableViewCell *>(w))
        return new RowAccessible(cell);
    if (TableView *table = tableOfContent(w))
        return new RowsAccessible(w, table);
    if (auto *table = qobject_cast<TableView *>(w))
        return new TableAccessible(table);
    if (!isQtKind(w) || hasProperty(w, AccessibleHint::RoleProperty))
        return new ViewAccessible(w);
    return nullptr;
}

}

namespace Accessible {

namespace {
// What the accessibility bus said of a screen reader: written by the thread that asks, read when
// the page engine starts.
enum class ScreenReader { Unasked, Asked, None, Runs };
std::atomic<ScreenReader> g_screenReader{ScreenReader::Unasked};
}

void install()
{
    // Qt's own factory for its widgets comes at the end of the application object's making and is
    // asked before those installed earlier: ours goes after it, so that a plain widget given a
    // role is ours. The app's start and the window (AppWindow) install it before any control is
    // asked for its interface; a program with neither calls this itself.
    static bool installed = false;
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    installed = true;
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
    QCoreApplication::instance()->installEventFilter(new FieldNames(QCoreApplication::instance()));
    QCoreApplication::instance()->installEventFilter(new Guard::Arrivals(QCoreApplication::instance()));
    QAccessible::installUpdateHandler(Guard::update);
}

void sendUpdatesTo(QAccessible::UpdateHandler handler)
{
    install();
    Guard::sink = handler;
}

void preparePageEngine(std::function<bool()> askScreenReader)
{
    // The engine follows Qt's own side of the accessibility bus once this is set (read as it
    // starts): a screen reader that Qt hears of later still gets the pages' tree.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // Set now, before the program's workers run: the engine's start then changes its value in
    // place instead of growing the environment under threads that read it (libcurl does).
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray());
    // The engine sets this one for Mesa as it starts, with this value: set now, before the app's
    // workers run, so that its start adds no variable. To add one the C library moves the whole
    // environment and frees the old one, under threads that read it: a picture decoded on the
    // pool as the first page came (libjpeg asks the environment at each thread's first picture)
    // crashed the start.
    if (!qEnvironmentVariableIsSet("force_s3tc_enable"))
        qputenv("force_s3tc_enable", "true");
    if (!qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        g_screenReader = ScreenReader::Runs;
        pageEngineStarts();
        return;
    }
    if (!askScreenReader) {
        askScreenReader = [] {
            // The desktop's accessibility bus says whether a screen reader runs; asked once, on
            // this thread, however long the bus takes.
            const QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected())
                return false;
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            ask << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
            const QDBusMessage answer = bus.call(ask, QDBus::Block, 5000);
            return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                   && answer.arguments().first().value<QDBusVariant>().variant().toBool();
        };
    }
    g_screenReader = ScreenReader::Asked;
    std::thread([ask = std::move(askScreenReader)] {
        ScreenReader asked = ScreenReader::Asked;
        g_screenReader.compare_exchange_strong(asked, ask() ? ScreenReader::Runs : ScreenReader::None);
    }).detach();
}

std::optional<bool> screenReaderAnswer()
{
    switch (g_screenReader.load()) {
    case ScreenReader::Runs:
        return true;
    case ScreenReader::None:
        return false;
    default:
        return std::nullopt;
    }
}

void pageEngineStarts()
{
    if (g_screenReader != ScreenReader::Runs)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--force-renderer-accessibility"))
        return;
    flags += flags.isEmpty() ? "--force-renderer-accessibility" : " --force-renderer-accessibility";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    install();
    // A widget of Qt's kind already read by Qt's own interface gets ours, which says the role.
    AccessibleHint::assignRole(widget, role);
}

void setName(QWidget *widget, const QString &name) { AccessibleHint::setName(widget, name); }

void setDescription(QWidget *widget, const QString &description)
{
    if (widget)
        widget->setAccessibleDescription(ShownText::bounded(description));
}

void setToggle(QWidget *button)
{
    if (button)
        button->setProperty("qiyuAccessibleToggle", true);
}

void setChecked(QWidget *widget, bool checked)
{
    if (!widget)
        return;
    const QVariant before = widget->property(AccessibleHint::CheckedProperty);
    widget->setProperty(AccessibleHint::CheckedProperty, checked);
    if (before != QVariant(checked))
        sendState(widget, [](QAccessible::State &s) { s.checked = true; });
}

void setSelected(QWidget *widget, bool selected)
{
    if (!widget)
        return;
    const QVariant before = widget->property(AccessibleHint::SelectedProperty);
    widget->setProperty(AccessibleHint::SelectedProperty, selected);
    if (before != QVariant(selected)) {
        QAccessibleEvent event(widget, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&event);
    }
}

void setBusy(QWidget *widget, bool busy) { AccessibleHint::setBusy(widget, busy); }

void setExpanded(QWidget *widget, bool expanded)
{
    if (!widget)
        return;
    const QVariant before = widget->property(AccessibleHint::ExpandedProperty);
    widget->setProperty(AccessibleHint::ExpandedProperty, expanded);
    if (before != QVariant(expanded))
        sendState(widget, [](QAccessible::State &s) { s.expanded = true; });
}

void markTitle(QWidget *title)
{
    install();
    if (!title)
        return;
    AccessibleHint::setRole(title, QAccessible::Heading);
    title->setFocusPolicy(Qt::NoFocus);
}

void setPress(QWidget *widget, std::function<void()> press)
{
    install();
    AccessibleHint::setPress(widget, std::move(press));
}

void setPartOf(QWidget *part, QWidget *control)
{
    install();
    if (!part || !control || part == control)
        return;
    delete partOfHolder(part);
    new PartOf(part, control);
    part->setFocusPolicy(Qt::NoFocus);
}

QWidget *partOf(const QWidget *widget)
{
    PartOf *holder = partOfHolder(widget);
    return holder ? holder->control.data() : nullptr;
}

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool readerIsOn(const QWidget *widget)
{
    return widget && Guard::focusTold.data() == widget && QApplication::focusWidget() == widget && widget->isVisible();
}

void tell(QWidget *owner, const QString &words)
{
    if (!owner || words.isEmpty() || !QAccessible::isActive())
        return;
    constexpr QLatin1StringView kNotice("qiyuNotice");
    auto *notice = owner->findChild<QWidget *>(kNotice, Qt::FindDirectChildrenOnly);
    const bool shownBefore = notice && notice->isVisible();
    if (!notice) {
        notice = new QWidget(owner);
        notice->setObjectName(kNotice);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setGeometry(0, 0, 1, 1); // nothing drawn: it only speaks
    }
    setRole(notice, QAccessible::Notification);
    setName(notice, words);
    notice->show();
    AccessibleHint::announce(notice, shownBefore);
}

}
