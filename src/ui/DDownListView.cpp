/*
 * Supplies the look and geometry hooks of the photo form's drop-down bar. Each section gets an
 * arrow and, from the second section on, a left divider. The list starts under the bar, one
 * section wide and zero high, and animates to ListHeight.
 */
#include "ui/DDownListView.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "ui/UiPictures.h"

#include <QPainter>

#include <cmath>

namespace {
class Divider : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(170, 170, 170)); }
};
}

DDownListView *DDownListView::initWithFrame(const QRect &frame, DDownChooseDataSource *dataSource,
                                            DDownChooseDelegate *delegate, QWidget *parent)
{
    auto *bar = new DDownListView(frame, dataSource, delegate, parent);
    // With no sections, the half-built bar is deleted and null is returned.
    if (!bar->build()) {
        delete bar;
        return nullptr;
    }
    return bar;
}

void DDownListView::styleSectionButton(Button *button, int)
{
    button->setTitleColor(Qt::black);
    button->setTitleFont(Fonts::boldSystem(14));
}

void DDownListView::decorateSection(int section)
{
    // For example, width 300 in 3 sections and height 40 put the section-1 arrow at x 184, y 14,
    // and its divider at x 100, y 10, 20 high.
    const qreal c = sectionWidth();
    const int h = height();
    auto *arrow = new ImageView(UiPictures::named(QStringLiteral("down_dark.png")), this);
    arrow->setGeometry(int(c * section + c - 16), (h - ArrowSide) / 2, ArrowSide, ArrowSide);
    // The tag lets sectionIcon find this arrow for turnArrow.
    ViewTag::set(arrow, IconTagBase + section);
    if (section >= 1) {
        auto *divider = new Divider(this);
        divider->setGeometry(int(c * section), h / 4, 1, h / 2);
    }
}

QWidget *DDownListView::makeBackdrop()
{
    auto *backdrop = new QWidget;
    // Covers the screen bounds, so taps outside the list reach the backdrop's tap recognizer.
    backdrop->setGeometry(Screen::bounds());
    return backdrop;
}

TableView *DDownListView::makeList()
{
    auto *list = new TableView(TableView::Style::Plain);
    // The bar's frame read as if it were in the bar's own coordinates, as the form expects.
    const int top = listHost()->mapFromGlobal(mapToGlobal(pos())).y() + height();
    list->setGeometry(x(), top, width(), ListHeight);
    return list;
}

QRect DDownListView::openingListFrame()
{
    QRect frame = mTableView()->geometry();
    // For example, 300 across 3 sections gives 100. The height is zeroed on the list itself, so
    // the animation grows it from 0 to ListHeight.
    frame.setWidth(int(std::floor(qreal(width()) / sectionCount())));
    frame.setHeight(0);
    mTableView()->setGeometry(frame);
    frame.setHeight(ListHeight);
    return frame;
}

void DDownListView::styleRow(TableViewCell *cell, int row)
{
    cell->textLabel()->setFont(Fonts::system(14));
    cell->textLabel()->setAlignment(Qt::AlignCenter);
    cell->textLabel()->setText(titleFor(currentExtendSection(), row));
}
