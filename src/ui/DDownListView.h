#pragma once

#include "ui/DropDownBar.h"

// The plainer bar of the photo publish form: bold black titles, a down arrow in every section
// that turns while its section is open, a clear backdrop over the whole screen and a list as
// wide as one section with centred choices and no check marks.
class DDownListView : public DropDownBar
{
    Q_OBJECT
public:
    static constexpr int ArrowSide = 12;

    // The bar, or nothing when the data source has no sections.
    static DDownListView *initWithFrame(const QRect &frame, DDownChooseDataSource *dataSource,
                                        DDownChooseDelegate *delegate, QWidget *parent = nullptr);

protected:
    void styleSectionButton(Button *button, int section) override;
    void decorateSection(int section) override;
    bool arrowTurns(int) const override { return true; }
    QWidget *makeBackdrop() override;
    TableView *makeList() override;
    QRect openingListFrame() override;
    void styleRow(TableViewCell *cell, int row) override;

private:
    using DropDownBar::DropDownBar;
};
