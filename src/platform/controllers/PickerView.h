#pragma once

#include "platform/widgets/ScrollView.h"

#include <QColor>
#include <QList>
#include <QStringList>

class Label;
class TapGestureRecognizer;

// The phone's one-column picker wheel: the rows move up and down under the finger (or the wheel,
// a row a notch) and settle with one row in the band across the middle, which is the chosen row.
// A tap on a row brings it into the band. The chosen row is drawn in the marking colour between
// two hairlines; the rows away from it fade. Row texts are plain text. The wheel takes no focus.
class PickerView : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;

    explicit PickerView(QWidget *parent = nullptr);

    void setRows(const QStringList &rows);
    QStringList rows() const { return m_rows; }
    // The row in the band; -1 without rows.
    int selectedRow() const { return m_rows.isEmpty() ? -1 : m_selected; }
    void selectRow(int row, bool animated);
    // The colour the chosen row and the band are marked in.
    void setMarkColor(const QColor &color);
    // The band across the middle, in the view's coordinates.
    QRect band() const;
    // The label of a row (for looking at it).
    Label *rowLabel(int row) const { return m_labels.value(row); }

signals:
    void selectedRowChanged(int row);

protected:
    void layoutContent() override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int rowAtOffset(int offsetY) const;
    int offsetForRow(int row) const { return row * RowHeight - bandTop(); }
    int bandTop() const { return (height() - RowHeight) / 2; }
    void settleOnRow();
    void tapped();

    QStringList m_rows;
    QList<Label *> m_labels;
    TapGestureRecognizer *m_tap;
    QColor m_mark{Qt::black};
    int m_selected = 0;
};
