#pragma once

#include "platform/widgets/FittedLabel.h"

// The title of a column in the column editor: one centred line shrunk to fit, inside a rounded
// hairline border (the cells' labels and the label that flies from slot to slot).
class ColumnChipLabel : public FittedLabel
{
    Q_OBJECT
public:
    explicit ColumnChipLabel(QWidget *parent = nullptr);

    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_radius; }
    void setChipBorder(qreal width, const QColor &color);
    qreal chipBorderWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius = 0;
    qreal m_width = 0;
    QColor m_color;
};
