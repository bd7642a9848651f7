#pragma once

#include "platform/ui/Label.h"

// A label whose text sits at the top (0, the default), the middle (1 and any other value) or the
// bottom (2) of its frame.
class VerticallyAlignedLabel : public Label
{
    Q_OBJECT
public:
    explicit VerticallyAlignedLabel(QWidget *parent = nullptr);

    qint32 verticalAlignment() const { return m_alignment; }
    void setVerticalAlignment(qint32 alignment);
    // Where the text is drawn within `bounds` for at most `lines` lines (0 = no limit).
    QRect textRectForBounds(const QRect &bounds, int lines) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint32 m_alignment = 0;
};
