/*
 * Builds one button per data-source section and runs one shared choice list for them, with the bar
 * as the list's data source and delegate. A section tap turns arrows, dismisses the keyboard and
 * opens the list. Picking a row records it, retitles the button, tells the delegate and closes the
 * list. The subclass makes the backdrop and list at the first opening. They are moved onto the
 * host at each opening and hidden only when a closing animation finishes. m_open, the open section
 * or -1, is read by every path.
 */
#include "ui/DropDownBar.h"

#include "platform/controllers/Keyboard.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "platform/widgets/ViewTag.h"

#include <cmath>

DropDownBar::DropDownBar(const QRect &frame, DropDownChooseDataSource *dataSource, DropDownChooseDelegate *delegate,
                         QWidget *parent)
    : QWidget(parent)
    , m_dataSource(dataSource)
    , m_delegate(delegate)
{
    setGeometry(frame);
    fillBackground(this, Qt::white);
}

DropDownBar::~DropDownBar()
{
    // Detached first so that the list no longer refers to this bar while it is deleted.
    if (m_list) {
        m_list->setDataSource(nullptr);
        m_list->setDelegate(nullptr);
    }
    delete m_list.data();
    delete m_backdrop.data();
}

bool DropDownBar::build()
{
    // A missing data source or a negative count gives zero sections, and build fails.
    m_sections = m_dataSource ? qMax(0, m_dataSource->numberOfSections()) : 0;
    if (m_sections == 0)
        return false;
    const qreal c = sectionWidth();
    for (int i = 0; i < m_sections; ++i) {
        auto *button = new Button(this);
        // Edges are floored from the fractional width. For example, width 100 in 3 sections gives
        // buttons 33, 33 and 34 wide, with no gap at the end.
        const int left = int(std::floor(c * i));
        button->setGeometry(left, 1, int(std::floor(c * (i + 1))) - left, height() - 2);
        ViewTag::set(button, ButtonTagBase + i);
        button->setTitle(titleFor(i, m_dataSource->defaultShowSection(i)));
        styleSectionButton(button, i);
        connect(button, &Button::clicked, this, [this, i] { sectionBtnTouch(i); });
        // The strip is lower than a finger: the places reach a little past it.
        HitArea::extend(button, parentWidget());
        decorateSection(i);
    }
    return true;
}

// With no sections, the whole width counts as one.
qreal DropDownBar::sectionWidth() const { return m_sections ? qreal(width()) / m_sections : width(); }

QString DropDownBar::titleFor(int section, int row) const
{
    // A section or row without a title shows "--".
    return m_dataSource->titleInSection(section, row).value_or(QStringLiteral("--"));
}

Button *DropDownBar::sectionButton(int section) const
{
    return qobject_cast<Button *>(ViewTag::find(const_cast<DropDownBar *>(this), ButtonTagBase + section));
}

ImageView *DropDownBar::sectionIcon(int section) const
{
    return qobject_cast<ImageView *>(ViewTag::find(const_cast<DropDownBar *>(this), IconTagBase + section));
}

// Falls back to the parent widget when no super view is set, or when the set one has been deleted.
QWidget *DropDownBar::listHost() const { return m_superView ? m_superView.data() : parentWidget(); }

void DropDownBar::setTitle(const QString &title, int section)
{
    if (Button *button = sectionButton(section))
        button->setTitle(title);
}

void DropDownBar::setSelect(int row, int section)
{
    setTitle(titleFor(section, row), section);
    // Guarded because the delegate call may delete this bar.
    QPointer<DropDownBar> self(this);
    if (m_delegate)
        m_delegate->chooseAtSection(section, row);
    if (self)
        rememberChoice(section, row);
}

void DropDownBar::turnArrow()
{
    // Nothing turns when no section is open or the subclass keeps this arrow still.
    if (m_open < 0 || !arrowTurns(m_open))
        return;
    ImageView *icon = sectionIcon(m_open);
    if (!icon)
        return;
    // From where the arrow is heading, so that quick taps still end half a turn apart.
    auto it = m_arrowAngles.try_emplace(m_open, icon->rotation()).first;
    // For example, an arrow resting at 0 heads to 180. A second tap mid-turn heads to 360, even if
    // the icon shows 90.
    it->second += 180;
    Animator::animate(AnimationMs, icon, "rotation", it->second);
}

void DropDownBar::sectionBtnTouch(int section)
{
    // Turns the open section's arrow back first. Then the same section closes, or a new section
    // opens and its arrow turns.
    turnArrow();
    if (section == m_open) {
        hideExtendedChooseView();
        return;
    }
    m_open = section;
    turnArrow();
    // A keyboard left up would cover the lower choices.
    Keyboard::instance().dismiss();
    showChooseListViewInSection(section, m_dataSource->defaultShowSection(section));
}

void DropDownBar::bgTappedAction()
{
    turnArrow();
    hideExtendedChooseView();
}

void DropDownBar::showChooseListViewInSection(int section, int choosedIndex)
{
    Q_UNUSED(section);
    QWidget *host = listHost();
    if (!host)
        return;
    const bool first = !m_list;
    // Backdrop and list are made once and reused for every later opening.
    if (first) {
        m_backdrop = makeBackdrop();
        KeyFocus::markBackdrop(m_backdrop);
        auto *tap = new TapGestureRecognizer(m_backdrop);
        connect(tap, &TapGestureRecognizer::tapped, this, &DropDownBar::bgTappedAction);
        m_list = makeList();
        m_list->setRowHeight(RowHeight);
        m_list->setDataSource(this);
        m_list->setDelegate(this);
    }
    // Moved onto the host at every opening, because the super view can change between openings.
    m_backdrop->setParent(host);
    m_list->setParent(host);
    m_backdrop->show();
    m_list->show();
    m_backdrop->raise();
    m_list->raise();
    const QRect frame = openingListFrame();
    // Fades both back to full opacity and grows the list to the frame the subclass returned.
    Animator::animate(AnimationMs, {{m_backdrop, "opacity", 1.0}, {m_list, "opacity", 1.0}, {m_list, "geometry", frame}});
    m_list->reloadData();
    // firstOpened runs only after the first list exists and has loaded.
    if (first)
        firstOpened(choosedIndex);
}

void DropDownBar::hideExtendedChooseView()
{
    // A second close is a no-op.
    if (m_open == -1)
        return;
    m_open = -1;
    if (!m_list || !m_backdrop)
        return;
    QRect closed = m_list->geometry();
    closed.setHeight(0);
    // Captured as QPointers, so a finished animation skips anything deleted meanwhile.
    QPointer<QWidget> backdrop = m_backdrop.data();
    QPointer<TableView> list = m_list.data();
    Animator::animate(AnimationMs,
                      {{m_backdrop, "opacity", ClosedOpacity}, {m_list, "opacity", ClosedOpacity}, {m_list, "geometry", closed}},
                      [backdrop, list](bool finished) {
                          // An opening that took over meanwhile keeps them on screen.
                          if (!finished)
                              return;
                          if (backdrop)
                              backdrop->hide();
                          if (list)
                              list->hide();
                      });
}

int DropDownBar::numberOfRows(TableView *, int)
{
    // With no section open, the list has no rows.
    return m_open >= 0 ? qMax(0, m_dataSource->numberOfRowsInSection(m_open)) : 0;
}

TableViewCell *DropDownBar::cellForRow(TableView *table, const IndexPath &index)
{
    static const QString identifier = QStringLiteral("cellIdentifier");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier);
    styleRow(cell, index.row);
    return cell;
}

void DropDownBar::didSelectRow(TableView *table, const IndexPath &index)
{
    if (!m_delegate || m_open < 0)
        return;
    // Copied because hideExtendedChooseView later resets m_open to -1.
    const int open = m_open;
    const QString title = titleFor(open, index.row);
    table->deselectRow(index, true);
    rememberChoice(open, index.row);
    setTitle(title, open);
    // Turns the arrow back while m_open still names the section, before the close clears it.
    turnArrow();
    QPointer<DropDownBar> self(this);
    m_delegate->chooseAtSection(open, index.row);
    // Closes only if the delegate call did not delete this bar.
    if (self)
        hideExtendedChooseView();
}
