/*
 * Specialises the shared drop-down bar through its hooks. It styles the section buttons by colour
 * name, adds the first section's arrow and each later section's icon and divider, builds the
 * dimmed backdrop and the plain list under the strip, and check-marks the row matching the open
 * section's remembered choice. initWithFrame fills m_currentIndexRows with one "0" per section
 * before build() runs. Choices are kept as decimal text and compared with QString::number(row).
 */
#include "ui/DropDownListView.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ViewTag.h"
#include "ui/UiPictures.h"
#include "ui/ViewCommon.h"

#include <QPainter>

namespace {
const QColor DividerColor(233, 233, 233);
const QColor RowLineColor(241, 241, 241);

// A plain coloured area: the dimmed backdrop, the dividers.
class ColorView : public QWidget
{
public:
    explicit ColorView(const QColor &color) : m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};
}

DropDownListView::DropDownListView(const QRect &frame, DropDownChooseDataSource *dataSource,
                                   DropDownChooseDelegate *delegate, const QString &colorName, QWidget *parent)
    : DropDownBar(frame, dataSource, delegate, parent)
    , m_colorName(colorName)
{
}

DropDownListView *DropDownListView::initWithFrame(const QRect &frame, DropDownChooseDataSource *dataSource,
                                                  DropDownChooseDelegate *delegate, const QString &colorName,
                                                  QWidget *parent)
{
    auto *bar = new DropDownListView(frame, dataSource, delegate, colorName, parent);
    // A null data source counts as zero sections, so the choice list stays empty.
    const int sections = dataSource ? dataSource->numberOfSections() : 0;
    for (int i = 0; i < sections; ++i)
        bar->m_currentIndexRows << QStringLiteral("0");
    // A bar whose build fails is deleted here, so the caller gets either a built bar or nullptr,
    // never a half-built one.
    if (!bar->build()) {
        delete bar;
        return nullptr;
    }
    return bar;
}

void DropDownListView::styleSectionButton(Button *button, int)
{
    button->setBackgroundColor(Qt::transparent);
    // Any other colour name keeps the button's own title colour and font; only the background is
    // cleared.
    if (m_colorName == QLatin1String("blackColor")) {
        button->setTitleColor(Qt::black);
        button->setTitleFont(Fonts::system(18));
    } else if (m_colorName == QLatin1String("lightGrayColor")) {
        button->setTitleColor(QColor(170, 170, 170));
        button->setTitleFont(Fonts::system(16));
    }
}

void DropDownListView::decorateSection(int section)
{
    // Each section is c wide, so the divider of section n sits at x = c * n; with c = 120 the
    // dividers stand at 120, 240 and so on.
    const qreal c = sectionWidth();
    const int h = height();
    if (section == 0) {
        auto *arrow = new ImageView(UiPictures::named(QStringLiteral("shangla.png")), this);
        // The arrow sits 40 in from the first section's right edge, centred for a 12-high picture
        // and moved down 2; a height of 44 gives y = 18.
        arrow->move(int(c - 40), (h - 12) / 2 + 2);
        ViewTag::set(arrow, IconTagBase);
        return;
    }
    // Every later section's icon stands at c + 30, next to the first divider.
    auto *icon = new ImageView(UiPictures::named(QStringLiteral("areaLoc.png")), this);
    // Centred for a 12-high picture and moved up 3; a height of 44 gives y = 13.
    icon->move(int(c + 30), (h - 12) / 2 - 3);
    // IconTagBase + section gives each later section's icon a tag of its own, apart from the first
    // section's arrow at IconTagBase.
    ViewTag::set(icon, IconTagBase + section);
    auto *divider = new ColorView(DividerColor);
    // ColorView's constructor takes no parent, so the divider is attached to the bar here.
    divider->setParent(this);
    divider->setGeometry(int(c * section), 0, 1, h);
}

QWidget *DropDownListView::makeBackdrop()
{
    // Half-transparent black laid over whatever is below the strip.
    auto *backdrop = new ColorView(QColor(0, 0, 0, 128));
    const QWidget *host = listHost();
    const int top = y() + height();
    // The backdrop starts at the strip's bottom edge and fills the rest of the list host; a strip
    // at y 64 of height 44 on a 600-high host gives top 108 and height 492.
    backdrop->setGeometry(0, top, host->width(), host->height() - top);
    return backdrop;
}

TableView *DropDownListView::makeList()
{
    auto *list = new TableView(TableView::Style::Plain);
    list->setSeparatorStyle(TableView::SeparatorStyle::None);
    // The list starts 5 above the strip's bottom edge, so it slightly overlaps the strip.
    list->setGeometry(0, y() + height() - 5, mTableBaseView()->width(), ListHeight);
    return list;
}

QRect DropDownListView::openingListFrame()
{
    QRect frame = mTableView()->geometry();
    // The opening frame keeps the list's position and width and takes the full ListHeight.
    frame.setHeight(ListHeight);
    return frame;
}

// Selects row choosedIndex in the list's only section, 0.
void DropDownListView::firstOpened(int choosedIndex) { mTableView()->selectRow({0, choosedIndex}); }

void DropDownListView::styleRow(TableViewCell *cell, int row)
{
    const int open = currentExtendSection();
    cell->textLabel()->setFont(Fonts::system(14));
    cell->textLabel()->setText(titleFor(open, row));
    // The line is looked up by object name so that a cell styled again gets no second line.
    if (!cell->findChild<QWidget *>(QStringLiteral("rowLine"), Qt::FindDirectChildrenOnly)) {
        // Placed at RowHeight - 1, the line is the cell's bottom pixel row.
        QWidget *line = ViewCommon::lineViewWithPointYY(RowHeight - 1, RowLineColor);
        line->setObjectName(QStringLiteral("rowLine"));
        line->setParent(cell);
        line->show();
    }
    // value() gives an empty string for a section with no entry, so no row is checked then.
    cell->setAccessoryType(m_currentIndexRows.value(open) == QString::number(row) ? TableViewCell::Accessory::Checkmark
                                                                                  : TableViewCell::Accessory::None);
}

void DropDownListView::rememberChoice(int section, int row)
{
    // A section outside the stored list is ignored rather than appended.
    if (section >= 0 && section < m_currentIndexRows.size())
        m_currentIndexRows[section] = QString::number(row);
}
