#pragma once

#include <QStringList>
#include <QWidget>

// The live room's page bar: equal segments with bold black titles on white; the selected title
// is underlined by a 2-point red stripe as wide as its text. A tap selects a segment and emits
// valueChanged; setSelectedSegmentIndex() selects without telling anyone.
class LiveSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TitleInset = 10;
    static constexpr int StripeHeight = 2;

    explicit LiveSegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    QStringList titles() const { return m_titles; }
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    // The segment's rectangle in the bar, and the stripe under its title.
    QRect segmentRect(int index) const;
    QRect stripeRect(int index) const;

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_titles;
    int m_selected = 0;
};
