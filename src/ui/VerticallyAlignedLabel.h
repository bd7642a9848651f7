#pragma once

#include "platform/widgets/FittedLabel.h"

// A label whose text sits at the top (0, the default), the middle (1 and any other value) or the
// bottom (2) of its frame. The lines are laid out as a fitted label lays them out (line limit,
// spacing, the last line that fits ending in "…" unless the line-break mode says otherwise).
class VerticallyAlignedLabel : public FittedLabel
{
    Q_OBJECT
public:
    explicit VerticallyAlignedLabel(QWidget *parent = nullptr);

    qint32 verticalAlignment() const { return m_alignment; }
    void setVerticalAlignment(qint32 alignment);
    // Where the text is drawn within `bounds` for at most `lines` lines (0 = no limit).
    QRect textRectForBounds(const QRect &bounds, int lines) const;

protected:
    qreal textTop(const QRectF &area, qreal textHeight) const override;

private:
    qint32 m_alignment = 0;
};
