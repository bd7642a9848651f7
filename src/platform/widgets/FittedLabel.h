#pragma once

#include "platform/widgets/Label.h"

#include <QColor>
#include <QFont>
#include <QStringList>

// A label that lays out its text itself, as list rows need it: at most numberOfLines() lines
// (0: as many as fit the height) at a fixed pitch, broken and cut as any label's (the last shown
// line ends in "…" unless the line-break mode says otherwise), the font shrunk step by step until
// the text fits, extra space between lines, and an optional hairline border. The text stays plain
// and is centred vertically (subclasses may place it otherwise through textTop()).
class FittedLabel : public Label
{
    Q_OBJECT
public:
    explicit FittedLabel(QWidget *parent = nullptr);

    // Shrinks the font, down to minimumScaleFactor() of its size, until the text fits.
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setMinimumScaleFactor(qreal factor);
    qreal minimumScaleFactor() const { return m_minimumScale; }
    // Extra space between two lines, in points.
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setBorder(qreal width, const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

    // What the label shows at its present size: its lines and the font size they are drawn in.
    QStringList displayedLines() const override;
    qreal displayedFontSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Where the first line starts when the shown lines take `textHeight` of `area`: centred here.
    virtual qreal textTop(const QRectF &area, qreal textHeight) const;

private:
    struct TextLayout
    {
        QFont font;
        QStringList lines;
        bool fits = true;
    };
    TextLayout layoutAt(const QFont &font) const;
    TextLayout layoutText() const;
    qreal lineHeight(const QFont &font) const;

    bool m_adjusts = false;
    qreal m_minimumScale = 0.5;
    qreal m_lineSpacing = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};
