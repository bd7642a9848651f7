#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QPainter>
#include <QStyle>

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
    const int width = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), m_elide, qMax(0, width));
}

void Label::paintEvent(QPaintEvent *event)
{
    if (m_elide == Qt::ElideNone || m_lines != 1 || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shownText(),
                          foregroundRole());
}
