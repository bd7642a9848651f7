#pragma once

#include "platform/widgets/TableView.h"
#include "ui/DropDownChoose.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>

class Button;
class ImageView;

// A strip of equal sections, one button each. Tapping a section drops the keyboard and opens a
// list of its choices under the strip, over the host's view (mSuperView); picking a choice names it on the button,
// tells the delegate and closes the list. Tapping the open section or the backdrop closes it too.
// The two bars of the app differ in look, in which arrows turn and in where the list opens;
// they say so through the hooks below.
class DropDownBar : public QWidget, private TableViewDataSource, private TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int AnimationMs = 300;
    static constexpr int ListHeight = 240;
    static constexpr int RowHeight = 40;
    static constexpr int ButtonTagBase = 1000;
    static constexpr int IconTagBase = 3000;
    // The list's opacity and the backdrop's when closed.
    static constexpr qreal ClosedOpacity = 0.2;

    ~DropDownBar() override;

    DropDownChooseDataSource *dropDownDataSource() const { return m_dataSource; }
    DropDownChooseDelegate *dropDownDelegate() const { return m_delegate; }
    QWidget *mSuperView() const { return m_superView; }
    void setMSuperView(QWidget *view) { m_superView = view; }
    // Made at the first opening and kept.
    QWidget *mTableBaseView() const { return m_backdrop; }
    TableView *mTableView() const { return m_list; }
    // The open section, -1 when none.
    int currentExtendSection() const { return m_open; }
    int sectionCount() const { return m_sections; }
    Button *sectionButton(int section) const;
    ImageView *sectionIcon(int section) const;

    // Presets a choice from code: the title on the section's button and the delegate told; no
    // list opens and no arrow turns.
    void setSelect(int row, int section);
    void setTitle(const QString &title, int section);
    bool isShow() const { return m_open != -1; }
    void hideExtendedChooseView();
    void mapAction() { hideExtendedChooseView(); }

    void sectionBtnTouch(int section);
    void bgTappedAction();
    void showChooseListViewInSection(int section, int choosedIndex);

protected:
    DropDownBar(const QRect &frame, DropDownChooseDataSource *dataSource, DropDownChooseDelegate *delegate,
                QWidget *parent);
    // Builds the sections; false when the data source has none.
    bool build();
    // The width of one section (fractional: the sections share the bar exactly).
    qreal sectionWidth() const;
    QString titleFor(int section, int row) const;
    QWidget *listHost() const;

    virtual void styleSectionButton(Button *button, int section) = 0;
    virtual void decorateSection(int section) = 0;
    virtual bool arrowTurns(int section) const = 0;
    virtual QWidget *makeBackdrop() = 0;
    virtual TableView *makeList() = 0;
    // Before every opening's animation; the list's frame to animate to.
    virtual QRect openingListFrame() = 0;
    virtual void firstOpened(int choosedIndex) { Q_UNUSED(choosedIndex); }
    virtual void styleRow(TableViewCell *cell, int row) = 0;
    virtual void rememberChoice(int section, int row) { Q_UNUSED(section); Q_UNUSED(row); }

private:
    void turnArrow();
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

    DropDownChooseDataSource *m_dataSource;
    DropDownChooseDelegate *m_delegate;
    QPointer<QWidget> m_superView;
    QPointer<QWidget> m_backdrop;
    QPointer<TableView> m_list;
    int m_open = -1;
    int m_sections = 0;
    // Where each arrow is turning to, in degrees; a turn adds half a turn to it.
    std::map<int, qreal> m_arrowAngles;
};
