#pragma once

#include "ui/DropDownBar.h"

// The filter bar of the public-affairs list and of the consultation form: a white strip whose
// first section carries an arrow that turns while it is open, a dimmed backdrop under the strip,
// and a check mark on each section's current choice.
class DropDownListView : public DropDownBar
{
    Q_OBJECT
public:
    // The bar, or nothing when the data source has no sections. The colour name styles the
    // section titles: "blackColor" (black, 18 pt), "lightGrayColor" (light grey, 16 pt), anything
    // else the button's own style.
    static DropDownListView *initWithFrame(const QRect &frame, DropDownChooseDataSource *dataSource,
                                           DropDownChooseDelegate *delegate, const QString &colorName,
                                           QWidget *parent = nullptr);

    // Each section's current choice as decimal text, "0" for every section at first.
    const QStringList &currentIndexRows() const { return m_currentIndexRows; }

protected:
    void styleSectionButton(Button *button, int section) override;
    void decorateSection(int section) override;
    bool arrowTurns(int section) const override { return section == 0; }
    QWidget *makeBackdrop() override;
    TableView *makeList() override;
    QRect openingListFrame() override;
    void firstOpened(int choosedIndex) override;
    void styleRow(TableViewCell *cell, int row) override;
    void rememberChoice(int section, int row) override;

private:
    DropDownListView(const QRect &frame, DropDownChooseDataSource *dataSource, DropDownChooseDelegate *delegate,
                     const QString &colorName, QWidget *parent);

    QString m_colorName;
    QStringList m_currentIndexRows;
};
