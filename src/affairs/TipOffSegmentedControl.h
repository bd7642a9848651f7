#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

// A row of equal segments with one selected, as the reader's own items switch their lists:
// titles in the tint colour, the selected segment filled with it and its title in white, a
// border of the tint around the whole. A tap on another segment selects it and says so.
class TipOffSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    TipOffSegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    QStringList titles() const { return m_titles; }
    int selectedSegmentIndex() const { return m_selected; }
    // Selects without telling anyone.
    void setSelectedSegmentIndex(int index);
    void setTint(const QColor &tint);
    void setTitleFonts(const QFont &normal, const QFont &selected);
    QFont titleFont() const { return m_font; }
    QFont selectedTitleFont() const { return m_selectedFont; }
    // Segments as wide as the widest title with padding; the height stays.
    void sizeToFit();
    // The frame of a segment, in the control.
    QRect segmentRect(int index) const;

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_titles;
    int m_selected = 0;
    QColor m_tint = QColor(231, 0, 18);
    QColor m_background = QColor(249, 249, 249);
    QFont m_font;
    QFont m_selectedFont;
};
