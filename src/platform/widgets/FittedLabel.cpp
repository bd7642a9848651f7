#include "platform/widgets/FittedLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>

FittedLabel::FittedLabel(QWidget *parent)
    : Label(parent)
{
}

void FittedLabel::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjusts = adjusts;
    update();
}

void FittedLabel::setMinimumScaleFactor(qreal factor)
{
    m_minimumScale = qBound<qreal>(0.05, factor, 1.0);
    update();
}

void FittedLabel::setLineSpacing(qreal spacing)
{
    m_lineSpacing = qMax<qreal>(0, spacing);
    update();
}

void FittedLabel::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = qMax<qreal>(0, width);
    m_borderColor = color;
    update();
}

qreal FittedLabel::lineHeight(const QFont &font) const
{
    // Rows are laid out for a Latin face's line pitch (about 1.2 em); the CJK fallback faces
    // report far more (Noto CJK: 1.45 em), which would leave room for one line where the layout
    // has two. Their glyphs fit the tighter pitch.
    const QFontMetricsF metrics(font);
    const qreal em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height() / 1.2;
    return qMin(metrics.height(), em * 1.2);
}

FittedLabel::TextLayout FittedLabel::layoutAt(const QFont &font) const
{
    TextLayout out;
    out.font = font;
    if (text().isEmpty())
        return out;
    const qreal width = qMax<qreal>(1, contentsRect().width());
    const qreal height = contentsRect().height();
    const qreal lineH = lineHeight(font);
    // Lines that fit the height, and no more than the label allows. A line may stick out by a
    // quarter of its pitch (it is mostly leading): rows sized for two lines with 2-pt spacing
    // still get both.
    int room = qMax(1, int(std::floor((height + m_lineSpacing + lineH / 4) / (lineH + m_lineSpacing))));
    if (numberOfLines() > 0)
        room = qMin(room, numberOfLines());

    const Lines laid = lines(font, width, room, std::numeric_limits<qreal>::max());
    out.lines = laid.texts;
    out.fits = laid.fits;
    return out;
}

FittedLabel::TextLayout FittedLabel::layoutText() const
{
    QFont font = this->font();
    TextLayout layout = layoutAt(font);
    if (!m_adjusts || layout.fits)
        return layout;
    const bool pixels = font.pixelSize() > 0;
    const qreal size = pixels ? font.pixelSize() : font.pointSizeF();
    const qreal smallest = size * m_minimumScale;
    const qreal step = pixels ? 1.0 : 0.5; // pixel sizes are whole numbers
    for (qreal s = size - step; s >= smallest - 1e-6; s -= step) {
        if (pixels)
            font.setPixelSize(int(s));
        else
            font.setPointSizeF(s);
        layout = layoutAt(font);
        if (layout.fits)
            return layout;
    }
    return layout;
}

QStringList FittedLabel::displayedLines() const
{
    return layoutText().lines;
}

qreal FittedLabel::displayedFontSize() const
{
    const QFont font = layoutText().font;
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

qreal FittedLabel::textTop(const QRectF &area, qreal textHeight) const
{
    return area.top() + (area.height() - textHeight) / 2;
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal half = m_borderWidth / 2;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
    const TextLayout layout = layoutText();
    if (layout.lines.isEmpty())
        return;
    painter.setFont(layout.font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRectF area = contentsRect();
    const qreal lineH = lineHeight(layout.font);
    const qreal total = layout.lines.size() * lineH + (layout.lines.size() - 1) * m_lineSpacing;
    qreal y = textTop(area, total);
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : layout.lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineH), int(horizontal | Qt::AlignVCenter), line);
        y += lineH + m_lineSpacing;
    }
}
