/*
 * A QLabel that handles wrapping and eliding itself. m_lines == 1 keeps QLabel's one-line drawing,
 * or elides through shownText(). Any other value lays the text out with QTextLayout through
 * layOut(). Both heightForWidth() and paintEvent() use layOut() with the same wrapping(), so the
 * measured height matches the drawn one.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Fonts::system(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    setText(text);
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines;
    // Only "1" versus "not 1" matters in this code: 3 wraps exactly as 0 does.
    setWordWrap(lines != 1);
}

void Label::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor Label::textColor() const { return palette().color(QPalette::WindowText); }

void Label::setBackgroundColor(const QColor &color)
{
    setAutoFillBackground(color.alpha() != 0);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void Label::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

QString Label::shownText() const
{
    if (m_elide == Qt::ElideNone || m_lines != 1)
        return text();
    // Margin is taken off both sides, and a width below zero becomes zero.
    const int width = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), m_elide, qMax(0, width));
}

namespace {

// Lays `layout` out in lines `width` wide and answers the height they take.
qreal layOut(QTextLayout &layout, qreal width)
{
    qreal height = 0;
    layout.beginLayout();
    // Each line is placed directly under the one before, so the sum is the block's height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

}

QTextOption Label::wrapping() const
{
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    // Breaking anywhere is what splits a word longer than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int Label::heightForWidth(int width) const
{
    // One line, or no text, is QLabel's own measure.
    if (m_lines == 1 || text().isEmpty())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    QTextLayout layout(text(), font());
    layout.setTextOption(wrapping());
    // Width 100 with margin 4 and no contents margins gives 92-wide lines; their heights are
    // summed, rounded up, and 8 is added.
    const qreal height = layOut(layout, qMax(1, width - m.left() - m.right() - 2 * margin()));
    return int(std::ceil(height)) + m.top() + m.bottom() + 2 * margin();
}

void Label::paintEvent(QPaintEvent *event)
{
    // Only the plain one-line case goes to QLabel.
    if (m_lines == 1 && (m_elide == Qt::ElideNone || text().isEmpty())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (m_lines != 1) {
        // Qt's own wrapping leaves a word longer than the line running past the label's edge.
        QTextLayout layout(text(), font());
        layout.setTextOption(wrapping());
        const qreal height = layOut(layout, r.width());
        qreal top = r.top();
        // Text taller than the box gives a negative offset, and the clip cuts both ends.
        if (alignment() & Qt::AlignVCenter)
            top += (r.height() - height) / 2;
        else if (alignment() & Qt::AlignBottom)
            top += r.height() - height;
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        p.setClipRect(r);
        layout.draw(&p, QPointF(r.left(), top));
        return;
    }
    // The one-line elided case, drawn with shownText().
    style()->drawItemText(&p, r, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shownText(),
                          foregroundRole());
}
