#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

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
